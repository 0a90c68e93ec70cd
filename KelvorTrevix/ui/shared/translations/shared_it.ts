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
    <name>ConnectionEditor</name>
    <message>
        <source>Format</source>
        <translation>Formato</translation>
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
    <name>ResponseSections</name>
    <message>
        <source>Key</source>
        <translation>Chiave</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valore</translation>
    </message>
    <message>
        <source>Session</source>
        <translation>Sessione</translation>
    </message>
    <message>
        <source>true</source>
        <translation>vero</translation>
    </message>
    <message>
        <source>false</source>
        <translation>falso</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Domain</source>
        <translation>Dominio</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Percorso</translation>
    </message>
    <message>
        <source>Expires</source>
        <translation>Scadenza</translation>
    </message>
    <message>
        <source>HttpOnly</source>
        <translation>HttpOnly</translation>
    </message>
    <message>
        <source>Secure</source>
        <translation>Secure</translation>
    </message>
    <message>
        <source>Request headers as sent (%1)</source>
        <translation>Intestazioni inviate con la richiesta (%1)</translation>
    </message>
    <message>
        <source>No cookies</source>
        <translation>Nessun cookie</translation>
    </message>
    <message>
        <source>The response didn’t set any cookies.</source>
        <translation>La risposta non ha impostato alcun cookie.</translation>
    </message>
    <message>
        <source>No tests</source>
        <translation>Nessun test</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tutti</translation>
    </message>
    <message>
        <source>Passed</source>
        <translation>Superati</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Saltati</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Falliti</translation>
    </message>
    <message>
        <source>message %1</source>
        <translation>messaggio %1</translation>
    </message>
</context>
<context>
    <name>ScriptsEditor</name>
    <message>
        <source>Snippets</source>
        <translation>Frammenti</translation>
    </message>
</context>
</TS>
