<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>GRPCViews</name>
    <message>
        <source>Server Reflection</source>
        <translation>Reflection del server</translation>
    </message>
    <message>
        <source>.proto Files</source>
        <translation>File .proto</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Origine</translation>
    </message>
    <message>
        <source>The files are copied into the space’s proto/ folder, so your team gets them with git. Imports start from proto/; Google’s own .proto files are built in.</source>
        <translation>I file vengono copiati nella cartella proto/ dello spazio, così il tuo team li riceve con git. Le importazioni partono da proto/; i file .proto di Google sono già inclusi.</translation>
    </message>
    <message>
        <source>The app asks the server for its services (server reflection). If the server only knows the older v1alpha, the app uses that.</source>
        <translation>L’app chiede al server i suoi servizi (server reflection). Se il server conosce solo la vecchia v1alpha, l’app usa quella.</translation>
    </message>
    <message>
        <source>This connection uses its .proto files. Remove them all to ask the server instead.</source>
        <translation>Questa connessione usa i suoi file .proto. Rimuovili tutti per chiedere invece al server.</translation>
    </message>
    <message>
        <source>Asking the server for its services…</source>
        <translation>Richiesta dei servizi al server…</translation>
    </message>
    <message>
        <source>No services yet</source>
        <translation>Ancora nessun servizio</translation>
    </message>
    <message>
        <source>Enter the address, then Refresh: the app asks the server for its services.</source>
        <translation>Inserisci l’indirizzo, poi Aggiorna: l’app chiede al server i suoi servizi.</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aggiorna</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Ricarica</translation>
    </message>
    <message>
        <source>Stop using this file (it stays in the space)</source>
        <translation>Smetti di usare questo file (resta nello spazio)</translation>
    </message>
    <message>
        <source>No .proto files yet</source>
        <translation>Ancora nessun file .proto</translation>
    </message>
    <message>
        <source>Import the service’s .proto files, or the folder their imports start from.</source>
        <translation>Importa i file .proto del servizio, o la cartella da cui partono le loro importazioni.</translation>
    </message>
    <message>
        <source>Import .proto Files…</source>
        <translation>Importa file .proto…</translation>
    </message>
    <message>
        <source>Import Folder…</source>
        <translation>Importa cartella…</translation>
    </message>
    <message>
        <source>Method</source>
        <translation>Metodo</translation>
    </message>
    <message>
        <source>Use Example Message</source>
        <translation>Usa messaggio di esempio</translation>
    </message>
    <message>
        <source>{ &quot;id&quot;: &quot;…&quot; }</source>
        <translation>{ &quot;id&quot;: &quot;…&quot; }</translation>
    </message>
    <message>
        <source>JSON, turned into protobuf with the service definition</source>
        <translation>JSON, convertito in protobuf con la definizione del servizio</translation>
    </message>
    <message>
        <source>Beautify</source>
        <translation>Formatta</translation>
    </message>
    <message>
        <source>End Stream</source>
        <translation>Termina stream</translation>
    </message>
    <message>
        <source>No more messages: the server can answer</source>
        <translation>Nessun altro messaggio: il server può rispondere</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Invia</translation>
    </message>
    <message>
        <source>Load the service definition first</source>
        <translation>Carica prima la definizione del servizio</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Caricamento…</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Carica</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nessuno</translation>
    </message>
    <message>
        <source>Couldn’t call</source>
        <translation>Impossibile chiamare</translation>
    </message>
    <message>
        <source>No response yet</source>
        <translation>Ancora nessuna risposta</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Messaggio</translation>
    </message>
    <message>
        <source>Part</source>
        <translation>Parte</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copia</translation>
    </message>
    <message>
        <source>Trailers</source>
        <translation>Trailer</translation>
    </message>
    <message>
        <source>No message</source>
        <translation>Nessun messaggio</translation>
    </message>
    <message>
        <source>The call ended without a message.</source>
        <translation>La chiamata è terminata senza un messaggio.</translation>
    </message>
    <message>
        <source>Deadline</source>
        <translation>Scadenza</translation>
    </message>
    <message>
        <source>The whole call must end within it. 0 waits as long as it takes.</source>
        <translation>L’intera chiamata deve terminare entro questo tempo. 0 attende tutto il necessario.</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>From the address</source>
        <translation>Dall’indirizzo</translation>
    </message>
    <message>
        <source>Server name</source>
        <translation>Nome del server</translation>
    </message>
    <message>
        <source>For TLS and the :authority header, when the address is an IP or a proxy.</source>
        <translation>Per TLS e l’intestazione :authority, quando l’indirizzo è un IP o un proxy.</translation>
    </message>
    <message>
        <source>Client certificate</source>
        <translation>Certificato client</translation>
    </message>
    <message>
        <source>From the keyring: choose Add from File… for a .p12 or PEM file. Kept on this computer only.</source>
        <translation>Dal portachiavi: scegli Aggiungi da file… per un file .p12 o PEM. Conservato solo su questo computer.</translation>
    </message>
    <message>
        <source>Largest message</source>
        <translation>Messaggio più grande</translation>
    </message>
    <message>
        <source>Add from File…</source>
        <translation>Aggiungi da file…</translation>
    </message>
    <message>
        <source>Add a Client Certificate</source>
        <translation>Aggiungi un certificato client</translation>
    </message>
    <message>
        <source>Certificates (*.p12 *.pfx *.pem *.crt)</source>
        <translation>Certificati (*.p12 *.pfx *.pem *.crt)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Tutti i file (*)</translation>
    </message>
    <message>
        <source>Certificate Password</source>
        <translation>Password del certificato</translation>
    </message>
    <message>
        <source>The password of “%1”:</source>
        <translation>La password di “%1”:</translation>
    </message>
</context>
<context>
    <name>KelvorTrevix</name>
    <message>
        <source>1 service</source>
        <translation>1 servizio</translation>
    </message>
    <message>
        <source>%1 services</source>
        <translation>%1 servizi</translation>
    </message>
    <message>
        <source>1 file in this space</source>
        <translation>1 file in questo spazio</translation>
    </message>
    <message>
        <source>%1 files in this space</source>
        <translation>%1 file in questo spazio</translation>
    </message>
    <message>
        <source>1 method</source>
        <translation>1 metodo</translation>
    </message>
    <message>
        <source>%1 methods</source>
        <translation>%1 metodi</translation>
    </message>
    <message>
        <source>Choose a method</source>
        <translation>Scegli un metodo</translation>
    </message>
    <message>
        <source>Send the message on the stream (Ctrl+Return)</source>
        <translation>Invia il messaggio sullo stream (Ctrl+Invio)</translation>
    </message>
    <message>
        <source>You ended the stream: the server is answering</source>
        <translation>Hai terminato lo stream: il server sta rispondendo</translation>
    </message>
    <message>
        <source>Click Start first (Ctrl+Return)</source>
        <translation>Fai clic prima su Avvia (Ctrl+Invio)</translation>
    </message>
    <message>
        <source>Calling %1…</source>
        <translation>Chiamata di %1…</translation>
    </message>
    <message>
        <source>Click Invoke (Ctrl+Return) to call %1. The response, its metadata and trailers appear here.</source>
        <translation>Fai clic su Invoca (Ctrl+Invio) per chiamare %1. La risposta, i suoi metadati e i trailer compaiono qui.</translation>
    </message>
    <message>
        <source>the method</source>
        <translation>il metodo</translation>
    </message>
    <message>
        <source>The server gave no message.</source>
        <translation>Il server non ha dato alcun messaggio.</translation>
    </message>
    <message>
        <source>Metadata %1</source>
        <translation>Metadati %1</translation>
    </message>
    <message>
        <source>Trailers %1</source>
        <translation>Trailer %1</translation>
    </message>
    <message>
        <source>Tests</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Tests %1/%2</source>
        <translation>Test %1/%2</translation>
    </message>
    <message>
        <source>Write tests with pm.test in the On message or After response script of the call.</source>
        <translation>Scrivi i test con pm.test nello script Al messaggio o Dopo la risposta della chiamata.</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nessuno</translation>
    </message>
</context>
</TS>
