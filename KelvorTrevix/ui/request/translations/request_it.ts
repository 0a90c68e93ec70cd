<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>AuthEditor</name>
    <message>
        <source>Hide</source>
        <translation>Nascondi</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Mostra</translation>
    </message>
    <message>
        <source>Auth Type</source>
        <translation>Tipo di autenticazione</translation>
    </message>
    <message>
        <source>Add to</source>
        <translation>Aggiungi a</translation>
    </message>
    <message>
        <source>Header</source>
        <translation>Intestazione</translation>
    </message>
    <message>
        <source>Query Params</source>
        <translation>Parametri della query</translation>
    </message>
</context>
<context>
    <name>BodyEditor</name>
    <message>
        <source>Body</source>
        <translation>Corpo</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Linguaggio</translation>
    </message>
    <message>
        <source>Beautify</source>
        <translation>Formatta</translation>
    </message>
    <message>
        <source>Indent the JSON</source>
        <translation>Indenta il JSON</translation>
    </message>
    <message>
        <source>This request has no body</source>
        <translation>Questa richiesta non ha corpo</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Chiave</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valore</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Rimuovi</translation>
    </message>
    <message>
        <source>Query</source>
        <translation>Query</translation>
    </message>
    <message>
        <source>GraphQL Variables</source>
        <translation>Variabili GraphQL</translation>
    </message>
    <message>
        <source>Select File</source>
        <translation>Scegli file</translation>
    </message>
</context>
<context>
    <name>CodeTextView</name>
    <message>
        <source>Find</source>
        <translation>Trova</translation>
    </message>
    <message>
        <source>Previous match</source>
        <translation>Risultato precedente</translation>
    </message>
    <message>
        <source>Next match</source>
        <translation>Risultato successivo</translation>
    </message>
    <message>
        <source>Close the find bar</source>
        <translation>Chiudi la barra di ricerca</translation>
    </message>
    <message>
        <source>No matches</source>
        <translation>Nessun risultato</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 di %2</translation>
    </message>
</context>
<context>
    <name>KeyValueEditor</name>
    <message>
        <source>Default</source>
        <translation>Predefinito</translation>
    </message>
    <message>
        <source>Secret</source>
        <translation>Segreto</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descrizione</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Testo</translation>
    </message>
    <message>
        <source>Select File</source>
        <translation>Scegli file</translation>
    </message>
    <message>
        <source>Include this row when sending</source>
        <translation>Includi questa riga nell’invio</translation>
    </message>
    <message>
        <source>Delete this row</source>
        <translation>Elimina questa riga</translation>
    </message>
    <message>
        <source>This file can’t be read. Choose it again.</source>
        <translation>Impossibile leggere questo file. Sceglilo di nuovo.</translation>
    </message>
    <message>
        <source>Hide the value</source>
        <translation>Nascondi il valore</translation>
    </message>
    <message>
        <source>Show the value</source>
        <translation>Mostra il valore</translation>
    </message>
    <message>
        <source>Send this field as text or as a file</source>
        <translation>Invia questo campo come testo o come file</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Choose a File</source>
        <translation>Scegli un file</translation>
    </message>
</context>
<context>
    <name>OnThisMacMark</name>
    <message>
        <source>A Collection v3 file has no place for this setting: it stays on this computer, and teammates don’t get it.</source>
        <translation>Un file Collection v3 non ha posto per questa impostazione: resta su questo computer e i colleghi non la ricevono.</translation>
    </message>
    <message>
        <source>On this computer</source>
        <translation>Su questo computer</translation>
    </message>
</context>
<context>
    <name>RequestEditorView</name>
    <message>
        <source>Request name</source>
        <translation>Nome della richiesta</translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <translation>Modifiche non salvate</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Save the request (Ctrl+S)</source>
        <translation>Salva la richiesta (Ctrl+S)</translation>
    </message>
    <message>
        <source>Show the code for this request</source>
        <translation>Mostra il codice di questa richiesta</translation>
    </message>
    <message>
        <source>HTTP method</source>
        <translation>Metodo HTTP</translation>
    </message>
    <message>
        <source>Enter a URL or paste a cURL command</source>
        <translation>Inserisci un URL o incolla un comando cURL</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Send the request (Ctrl+Return)</source>
        <translation>Invia la richiesta (Ctrl+Invio)</translation>
    </message>
    <message>
        <source>Query Params</source>
        <translation>Parametri della query</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Chiave</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valore</translation>
    </message>
    <message>
        <source>Path Variables</source>
        <translation>Variabili del percorso</translation>
    </message>
    <message>
        <source>User-Agent and Accept are added when they’re missing; Content-Type follows the body.</source>
        <translation>User-Agent e Accept vengono aggiunti quando mancano; Content-Type segue il corpo.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Invia</translation>
    </message>
    <message>
        <source>No response yet</source>
        <translation>Ancora nessuna risposta</translation>
    </message>
</context>
<context>
    <name>ScriptsEditor</name>
    <message>
        <source>Snippets</source>
        <translation>Frammenti</translation>
    </message>
</context>
<context>
    <name>VariableTextField</name>
    <message>
        <source>Enter a URL or paste a cURL command</source>
        <translation>Inserisci un URL o incolla un comando cURL</translation>
    </message>
</context>
</TS>
