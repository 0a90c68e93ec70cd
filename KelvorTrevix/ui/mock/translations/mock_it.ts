<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>Mock</name>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Mostra nel file manager</translation>
    </message>
    <message>
        <source>Read Again</source>
        <translation>Rileggi</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copia</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Svuota</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filtra</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Porta</translation>
    </message>
    <message>
        <source>Waited before each answer, to try a slow server</source>
        <translation>Attesa prima di ogni risposta, per provare un server lento</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>Ritardo</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>Different data on every call</source>
        <translation>Dati diversi a ogni chiamata</translation>
    </message>
    <message>
        <source>Bodies built from the schema get new values on every call. The file’s examples stay as written.</source>
        <translation>I corpi costruiti dallo schema ricevono valori nuovi a ogni chiamata. Gli esempi del file restano come sono scritti.</translation>
    </message>
    <message>
        <source>Check requests against the file</source>
        <translation>Verifica le richieste con il file</translation>
    </message>
    <message>
        <source>A request that doesn’t match the file gets 422, with what is wrong</source>
        <translation>Una richiesta che non corrisponde al file riceve 422, con ciò che non va</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Ferma</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Avvia</translation>
    </message>
    <message>
        <source>Off. Start it to answer on %1</source>
        <translation>Spento. Avvialo per rispondere su %1</translation>
    </message>
    <message>
        <source>Stop the mock to change its port</source>
        <translation>Ferma il mock per cambiarne la porta</translation>
    </message>
    <message>
        <source>The port on 127.0.0.1</source>
        <translation>La porta su 127.0.0.1</translation>
    </message>
    <message>
        <source>Operations · %1</source>
        <translation>Operazioni · %1</translation>
    </message>
    <message>
        <source>Log · %1</source>
        <translation>Registro · %1</translation>
    </message>
    <message>
        <source>Method</source>
        <translation>Metodo</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Percorso</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Riepilogo</translation>
    </message>
    <message>
        <source>Answers with</source>
        <translation>Risponde con</translation>
    </message>
    <message>
        <source>Calls</source>
        <translation>Chiamate</translation>
    </message>
    <message>
        <source>Automatic: the response asked for with Prefer: code=…, example=…, else the lowest 2xx, with its first example or a body built from the schema. A forced answer stays until you change it or quit.</source>
        <translation>Automatica: la risposta chiesta con Prefer: code=…, example=…, altrimenti il 2xx più basso, con il suo primo esempio o un corpo costruito dallo schema. Una risposta forzata resta finché non la cambi o esci.</translation>
    </message>
    <message>
        <source>Reading %1…</source>
        <translation>Lettura di %1…</translation>
    </message>
    <message>
        <source>The file has no paths the mock can answer.</source>
        <translation>Il file non ha percorsi a cui il mock possa rispondere.</translation>
    </message>
    <message>
        <source>No operations</source>
        <translation>Nessuna operazione</translation>
    </message>
    <message>
        <source>Always %1 with</source>
        <translation>Sempre %1 con</translation>
    </message>
    <message>
        <source>no response</source>
        <translation>nessuna risposta</translation>
    </message>
    <message>
        <source>Automatic (%1)</source>
        <translation>Automatica (%1)</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Ora</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Stato</translation>
    </message>
    <message>
        <source>Answer</source>
        <translation>Risposta</translation>
    </message>
    <message>
        <source>Took</source>
        <translation>Durata</translation>
    </message>
    <message>
        <source>Why this answer</source>
        <translation>Perché questa risposta</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>Inviata</translation>
    </message>
    <message>
        <source>No calls yet</source>
        <translation>Ancora nessuna chiamata</translation>
    </message>
    <message>
        <source>Call %1 from your app, from curl or with a request of this space.</source>
        <translation>Chiama %1 dalla tua app, da curl o con una richiesta di questo spazio.</translation>
    </message>
    <message>
        <source>Received · %1</source>
        <translation>Ricevuta · %1</translation>
    </message>
    <message>
        <source>Received</source>
        <comment>mock.received</comment>
        <translation>Ricevuta</translation>
    </message>
    <message>
        <source>Swagger 2.0, read as OpenAPI 3</source>
        <translation>Swagger 2.0, letto come OpenAPI 3</translation>
    </message>
    <message>
        <source>OpenAPI %1</source>
        <translation>OpenAPI %1</translation>
    </message>
    <message>
        <source>read at %1</source>
        <translation>letto alle %1</translation>
    </message>
    <message>
        <source>reading…</source>
        <translation>lettura…</translation>
    </message>
    <message>
        <source>in %1 </source>
        <translation>in %1 </translation>
    </message>
    <message>
        <source>at line %1</source>
        <translation>alla riga %1</translation>
    </message>
    <message>
        <source>%1 changed and has an error, %2. The mock still answers with the version read at %3.</source>
        <translation>%1 è cambiato e ha un errore, %2. Il mock risponde ancora con la versione letta alle %3.</translation>
    </message>
    <message>
        <source>%1 can’t be read, %2.</source>
        <translation>%1 non può essere letto, %2.</translation>
    </message>
    <message>
        <source>1 part of the file was left out.</source>
        <translation>1 parte del file è stata tralasciata.</translation>
    </message>
    <message>
        <source>%1 parts of the file were left out.</source>
        <translation>%1 parti del file sono state tralasciate.</translation>
    </message>
    <message>
        <source>Always %1</source>
        <translation>Sempre %1</translation>
    </message>
    <message>
        <source>Automatic · %1</source>
        <translation>Automatica · %1</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatica</translation>
    </message>
    <message>
        <source>Off</source>
        <comment>mock.off</comment>
        <translation>Spento</translation>
    </message>
    <message>
        <source>Running · %1</source>
        <translation>In esecuzione · %1</translation>
    </message>
    <message>
        <source>Off · %1</source>
        <translation>Spento · %1</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>In esecuzione</translation>
    </message>
    <message>
        <source>Mocks</source>
        <translation>Mock</translation>
    </message>
    <message>
        <source>A mock answers like the API an OpenAPI file describes, on this computer only.</source>
        <translation>Un mock risponde come l’API descritta da un file OpenAPI, solo su questo computer.</translation>
    </message>
    <message>
        <source>New Mock…</source>
        <translation>Nuovo mock…</translation>
    </message>
    <message>
        <source>Copy Address</source>
        <translation>Copia indirizzo</translation>
    </message>
    <message>
        <source>Show File in File Manager</source>
        <translation>Mostra il file nel file manager</translation>
    </message>
    <message>
        <source>Rename…</source>
        <translation>Rinomina…</translation>
    </message>
    <message>
        <source>Delete…</source>
        <translation>Elimina…</translation>
    </message>
    <message>
        <source>Reading…</source>
        <translation>Lettura…</translation>
    </message>
    <message>
        <source>Can’t be read: %1</source>
        <translation>Non leggibile: %1</translation>
    </message>
    <message>
        <source>read as OpenAPI 3</source>
        <translation>letto come OpenAPI 3</translation>
    </message>
    <message>
        <source>already used by %1</source>
        <translation>già usato da %1</translation>
    </message>
    <message>
        <source>New Mock</source>
        <translation>Nuovo mock</translation>
    </message>
    <message>
        <source>KelvorTrevix answers like the API described in the file, on this computer only.</source>
        <translation>KelvorTrevix risponde come l’API descritta nel file, solo su questo computer.</translation>
    </message>
    <message>
        <source>OpenAPI files in this repository</source>
        <translation>File OpenAPI in questo repository</translation>
    </message>
    <message>
        <source>Looking for OpenAPI files…</source>
        <translation>Ricerca dei file OpenAPI…</translation>
    </message>
    <message>
        <source>Git tracks no OpenAPI or Swagger file in this repository. Choose one on the disk.</source>
        <translation>Git non traccia alcun file OpenAPI o Swagger in questo repository. Scegline uno sul disco.</translation>
    </message>
    <message>
        <source>Choose an OpenAPI or Swagger file, in YAML or JSON.</source>
        <translation>Scegli un file OpenAPI o Swagger, in YAML o JSON.</translation>
    </message>
    <message>
        <source>Choose Another File…</source>
        <translation>Scegli un altro file…</translation>
    </message>
    <message>
        <source>Choose a File…</source>
        <translation>Scegli un file…</translation>
    </message>
    <message>
        <source>Also import it as a collection</source>
        <translation>Importalo anche come collezione</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Crea</translation>
    </message>
    <message>
        <source>«%1» uses this port too: only one of them can run at a time.</source>
        <translation>Anche «%1» usa questa porta: solo uno dei due può essere in esecuzione alla volta.</translation>
    </message>
    <message>
        <source>Mock · %1</source>
        <translation>Mock · %1</translation>
    </message>
    <message>
        <source>One request per operation, in a folder per tag, with {{baseUrl}}. Adds the environment «%1», where {{baseUrl}} is the mock’s address.</source>
        <translation>Una richiesta per operazione, in una cartella per tag, con {{baseUrl}}. Aggiunge l’ambiente «%1», dove {{baseUrl}} è l’indirizzo del mock.</translation>
    </message>
    <message>
        <source>This space already has a collection «%1»: the import adds another.</source>
        <translation>Questo spazio ha già una collezione «%1»: l’importazione ne aggiunge un’altra.</translation>
    </message>
    <message>
        <source>YAML (*.yaml *.yml)</source>
        <translation>YAML (*.yaml *.yml)</translation>
    </message>
    <message>
        <source>JSON (*.json)</source>
        <translation>JSON (*.json)</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Scegli</translation>
    </message>
</context>
</TS>
