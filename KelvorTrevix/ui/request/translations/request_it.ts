<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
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
        <source>Request</source>
        <translation>Richiesta</translation>
    </message>
</context>
<context>
    <name>ResponseBodyView</name>
    <message>
        <source>Pretty</source>
        <translation>Formattato</translation>
    </message>
    <message>
        <source>Raw</source>
        <translation>Grezzo</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Anteprima</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Immagine</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Testo</translation>
    </message>
    <message>
        <source>Binary</source>
        <translation>Binario</translation>
    </message>
    <message>
        <source>Wrap lines</source>
        <translation>A capo automatico</translation>
    </message>
    <message>
        <source>Copy the response body</source>
        <translation>Copia il corpo della risposta</translation>
    </message>
    <message>
        <source>Save the response to a file</source>
        <translation>Salva la risposta in un file</translation>
    </message>
    <message>
        <source>The web preview isn’t available. Showing the document’s text.</source>
        <translation>L’anteprima web non è disponibile. Viene mostrato il testo del documento.</translation>
    </message>
    <message>
        <source>No preview for this content</source>
        <translation>Nessuna anteprima per questo contenuto</translation>
    </message>
    <message>
        <source>Preparing the response…</source>
        <translation>Preparazione della risposta…</translation>
    </message>
</context>
<context>
    <name>ResponseView</name>
    <message>
        <source>Body</source>
        <translation>Corpo</translation>
    </message>
    <message>
        <source>Cookies</source>
        <translation>Cookie</translation>
    </message>
    <message>
        <source>Headers</source>
        <translation>Intestazioni</translation>
    </message>
    <message>
        <source>Test Results</source>
        <translation>Risultati dei test</translation>
    </message>
    <message>
        <source>Response Time</source>
        <translation>Tempo di risposta</translation>
    </message>
    <message>
        <source>Show where the time went</source>
        <translation>Mostra dove è andato il tempo</translation>
    </message>
    <message>
        <source>Show the response size</source>
        <translation>Mostra la dimensione della risposta</translation>
    </message>
    <message>
        <source>Request skipped</source>
        <translation>Richiesta saltata</translation>
    </message>
    <message>
        <source>No response yet</source>
        <translation>Ancora nessuna risposta</translation>
    </message>
    <message>
        <source>A pre-request script called pm.execution.skipRequest().</source>
        <translation>Uno script pre-richiesta ha chiamato pm.execution.skipRequest().</translation>
    </message>
    <message>
        <source>Enter a URL and click Send to see the response here.</source>
        <translation>Inserisci un URL e fai clic su Invia per vedere qui la risposta.</translation>
    </message>
    <message>
        <source>Write tests with pm.test in the Post-response script of the request.</source>
        <translation>Scrivi i test con pm.test nello script post-risposta della richiesta.</translation>
    </message>
    <message>
        <source>Sending request…</source>
        <translation>Invio della richiesta…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Turn Off SSL Verification and Retry</source>
        <translation>Disattiva la verifica SSL e riprova</translation>
    </message>
</context>
<context>
    <name>VariableTextField</name>
    <message>
        <source>Enter a URL or paste a cURL command</source>
        <translation>Inserisci un URL o incolla un comando cURL</translation>
    </message>
</context>
<context>
    <name>ConnectionEditor</name>
    <message>
        <source>Ping every</source>
        <translation>Ping ogni</translation>
    </message>
</context>
</TS>
