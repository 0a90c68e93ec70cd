<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>ConnectionEditor</name>
    <message>
        <source>This connection</source>
        <translation>Questa connessione</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connetti</translation>
    </message>
    <message>
        <source>Connect (Ctrl+Return)</source>
        <translation>Connetti (Ctrl+Invio)</translation>
    </message>
    <message>
        <source>Connect Again</source>
        <translation>Connetti di nuovo</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Stop (Ctrl+.)</source>
        <translation>Ferma (Ctrl+.)</translation>
    </message>
    <message>
        <source>Stop Trying</source>
        <translation>Smetti di riprovare</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnetti</translation>
    </message>
    <message>
        <source>Disconnect (Ctrl+.)</source>
        <translation>Disconnetti (Ctrl+.)</translation>
    </message>
    <message>
        <source>Invoke</source>
        <translation>Invoca</translation>
    </message>
    <message>
        <source>Invoke (Ctrl+Return)</source>
        <translation>Invoca (Ctrl+Invio)</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Avvia</translation>
    </message>
    <message>
        <source>Start (Ctrl+Return)</source>
        <translation>Avvia (Ctrl+Invio)</translation>
    </message>
    <message>
        <source>Cancel the call (Ctrl+.)</source>
        <translation>Annulla la chiamata (Ctrl+.)</translation>
    </message>
    <message>
        <source>Cancel Call</source>
        <translation>Annulla chiamata</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Formato</translation>
    </message>
    <message>
        <source>Put this message in the editor</source>
        <translation>Metti questo messaggio nell’editor</translation>
    </message>
    <message>
        <source>Saved Messages</source>
        <translation>Messaggi salvati</translation>
    </message>
    <message>
        <source>Put a saved message in the editor, or save this one. A wider window shows the list, to rename and delete.</source>
        <translation>Metti nell’editor un messaggio salvato, o salva questo. Una finestra più larga mostra l’elenco, per rinominare ed eliminare.</translation>
    </message>
    <message>
        <source>Save Current…</source>
        <translation>Salva quello attuale…</translation>
    </message>
    <message>
        <source>Encoding</source>
        <translation>Codifica</translation>
    </message>
    <message>
        <source>Hexadecimal</source>
        <translation>Esadecimale</translation>
    </message>
    <message>
        <source>Base64</source>
        <translation>Base64</translation>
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
        <source>Send</source>
        <translation>Invia</translation>
    </message>
    <message>
        <source>None yet.</source>
        <translation>Ancora nessuno.</translation>
    </message>
    <message>
        <source>Send the message (Ctrl+Return)</source>
        <translation>Invia il messaggio (Ctrl+Invio)</translation>
    </message>
    <message>
        <source>Connect first (Ctrl+Return)</source>
        <translation>Prima connettiti (Ctrl+Invio)</translation>
    </message>
    <message>
        <source>Rename…</source>
        <translation>Rinomina…</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Elimina</translation>
    </message>
    <message>
        <source>Rename Message</source>
        <translation>Rinomina messaggio</translation>
    </message>
    <message>
        <source>Save Message</source>
        <translation>Salva messaggio</translation>
    </message>
    <message>
        <source>Saved messages are in the connection’s file, so your team gets them with git.</source>
        <translation>I messaggi salvati sono nel file della connessione, così il tuo team li riceve con git.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rinomina</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <translation>Modifiche non salvate</translation>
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
        <source>Connection name</source>
        <translation>Nome della connessione</translation>
    </message>
    <message>
        <source>Save the connection (Ctrl+S)</source>
        <translation>Salva la connessione (Ctrl+S)</translation>
    </message>
    <message>
        <source>Show the code for this connection</source>
        <translation>Mostra il codice di questa connessione</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Indirizzo</translation>
    </message>
    <message>
        <source>Added to the address of the handshake.</source>
        <translation>Aggiunti all’indirizzo dell’handshake.</translation>
    </message>
    <message>
        <source>Sent with every call. Keys are lowercase; keys ending in -bin take Base64 values.</source>
        <translation>Inviati a ogni chiamata. Le chiavi sono in minuscolo; le chiavi che finiscono in -bin hanno valori Base64.</translation>
    </message>
    <message>
        <source>Sent in the handshake. The handshake’s own headers, such as Sec-WebSocket-Key, are added by the app.</source>
        <translation>Inviate nell’handshake. Le intestazioni proprie dell’handshake, come Sec-WebSocket-Key, le aggiunge l’app.</translation>
    </message>
    <message>
        <source>Sent as metadata with every call.</source>
        <translation>Inviata come metadati a ogni chiamata.</translation>
    </message>
    <message>
        <source>Sent in the handshake.</source>
        <translation>Inviata nell’handshake.</translation>
    </message>
    <message>
        <source>This section</source>
        <translation>Questa sezione</translation>
    </message>
    <message>
        <source>Handshake path</source>
        <translation>Percorso dell’handshake</translation>
    </message>
    <message>
        <source>Where the server listens. The address’s own path is the namespace.</source>
        <translation>Dove il server è in ascolto. Il percorso dell’indirizzo è il namespace.</translation>
    </message>
    <message>
        <source>Socket.IO 3 and 4 (Engine.IO 4)</source>
        <translation>Socket.IO 3 e 4 (Engine.IO 4)</translation>
    </message>
    <message>
        <source>Server version</source>
        <translation>Versione del server</translation>
    </message>
    <message>
        <source>Subprotocols</source>
        <translation>Sottoprotocolli</translation>
    </message>
    <message>
        <source>Offered to the server, separated by commas. A Sec-WebSocket-Protocol header in Headers wins.</source>
        <translation>Offerti al server, separati da virgole. Un’intestazione Sec-WebSocket-Protocol in Intestazioni ha la precedenza.</translation>
    </message>
    <message>
        <source>Connect timeout</source>
        <translation>Timeout di connessione</translation>
    </message>
    <message>
        <source>Handshake timeout</source>
        <translation>Timeout dell’handshake</translation>
    </message>
    <message>
        <source>0 waits as long as it takes.</source>
        <translation>0 attende tutto il tempo necessario.</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Riconnetti</translation>
    </message>
    <message>
        <source>Try again when the connection is lost, not when it’s closed on purpose.</source>
        <translation>Riprova quando la connessione si perde, non quando viene chiusa di proposito.</translation>
    </message>
    <message>
        <source>Tries</source>
        <translation>Tentativi</translation>
    </message>
    <message>
        <source>Every</source>
        <translation>Ogni</translation>
    </message>
    <message>
        <source>Ping every</source>
        <translation>Ping ogni</translation>
    </message>
    <message>
        <source>No answer before the next ping means the connection is lost. 0 never pings.</source>
        <translation>Nessuna risposta prima del ping successivo significa connessione persa. 0 non invia mai ping.</translation>
    </message>
    <message>
        <source>Largest message</source>
        <translation>Messaggio più grande</translation>
    </message>
    <message>
        <source>Verify the server’s certificate</source>
        <translation>Verifica il certificato del server</translation>
    </message>
    <message>
        <source>Refuse servers whose certificate can’t be verified.</source>
        <translation>Rifiuta i server il cui certificato non può essere verificato.</translation>
    </message>
    <message>
        <source>Saved in the connection’s file only when you change them. The ones marked On this computer have no place in a Collection v3 file: they stay on this computer.</source>
        <translation>Salvate nel file della connessione solo quando le modifichi. Quelle segnate Su questo computer non hanno posto in un file Collection v3: restano su questo computer.</translation>
    </message>
    <message>
        <source>Saved in the connection’s file only when you change them.</source>
        <translation>Salvate nel file della connessione solo quando le modifichi.</translation>
    </message>
</context>
<context>
    <name>ConnectionLogView</name>
    <message>
        <source>Copy</source>
        <translation>Copia</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>Mostra tutto</translation>
    </message>
    <message>
        <source>Messages</source>
        <translation>Messaggi</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Mostra</translation>
    </message>
    <message>
        <source>Search messages</source>
        <translation>Cerca nei messaggi</translation>
    </message>
    <message>
        <source>Clear the log</source>
        <translation>Svuota il registro</translation>
    </message>
</context>
<context>
    <name>KelvorTrevix</name>
    <message>
        <source>Not connected</source>
        <translation>Non connesso</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Connessione…</translation>
    </message>
    <message>
        <source>Connected · %1</source>
        <translation>Connesso · %1</translation>
    </message>
    <message>
        <source>Reconnecting · try %1/%2 in %3 s</source>
        <translation>Riconnessione · tentativo %1/%2 tra %3 s</translation>
    </message>
    <message>
        <source>Reconnecting · try %1/%2…</source>
        <translation>Riconnessione · tentativo %1/%2…</translation>
    </message>
    <message>
        <source>Loading the service…</source>
        <translation>Caricamento del servizio…</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Pronto</translation>
    </message>
    <message>
        <source>Calling…</source>
        <translation>Chiamata in corso…</translation>
    </message>
    <message>
        <source>Streaming · %1</source>
        <translation>Streaming · %1</translation>
    </message>
    <message>
        <source>Closed</source>
        <translation>Chiusa</translation>
    </message>
    <message>
        <source>Closed · %1</source>
        <translation>Chiusa · %1</translation>
    </message>
    <message>
        <source>Couldn’t connect</source>
        <translation>Impossibile connettersi</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Annullata</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Messaggio</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Eventi</translation>
    </message>
    <message>
        <source>Topics</source>
        <translation>Topic</translation>
    </message>
    <message>
        <source>Params</source>
        <translation>Parametri</translation>
    </message>
    <message>
        <source>Metadata</source>
        <translation>Metadati</translation>
    </message>
    <message>
        <source>Headers</source>
        <translation>Intestazioni</translation>
    </message>
    <message>
        <source>Authorization</source>
        <translation>Autorizzazione</translation>
    </message>
    <message>
        <source>Last Will</source>
        <translation>Ultime volontà</translation>
    </message>
    <message>
        <source>Service Definition</source>
        <translation>Definizione del servizio</translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation>Script</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Impostazioni</translation>
    </message>
    <message>
        <source>Write a message</source>
        <translation>Scrivi un messaggio</translation>
    </message>
    <message>
        <source>New Message</source>
        <translation>Nuovo messaggio</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Senza titolo</translation>
    </message>
    <message>
        <source>%1 of %2 shown</source>
        <translation>%1 di %2 mostrati</translation>
    </message>
    <message>
        <source>1 message</source>
        <translation>1 messaggio</translation>
    </message>
    <message>
        <source>%1 messages</source>
        <translation>%1 messaggi</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tutti</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>Inviati</translation>
    </message>
    <message>
        <source>Received</source>
        <translation>Ricevuti</translation>
    </message>
    <message>
        <source>Binary, shown as hexadecimal</source>
        <translation>Binario, mostrato in esadecimale</translation>
    </message>
    <message>
        <source>Its tests passed</source>
        <translation>I suoi test sono riusciti</translation>
    </message>
    <message>
        <source>Failed: </source>
        <translation>Non riusciti: </translation>
    </message>
    <message>
        <source>Connection lost. Trying again, %1 of %2.</source>
        <translation>Connessione persa. Nuovo tentativo, %1 di %2.</translation>
    </message>
    <message>
        <source>Settings › Reconnect sets the tries.</source>
        <translation>Impostazioni › Riconnessione stabilisce i tentativi.</translation>
    </message>
    <message>
        <source>Closed by the server</source>
        <translation>Chiusa dal server</translation>
    </message>
    <message>
        <source>Reason from the server: “%1”</source>
        <translation>Motivo dal server: “%1”</translation>
    </message>
    <message>
        <source>Check Authorization and the variables it uses.</source>
        <translation>Controlla l’autorizzazione e le variabili che usa.</translation>
    </message>
    <message>
        <source>Connection lost</source>
        <translation>Connessione persa</translation>
    </message>
    <message>
        <source>Nothing matches.</source>
        <translation>Nessun risultato.</translation>
    </message>
    <message>
        <source>No call yet</source>
        <translation>Ancora nessuna chiamata</translation>
    </message>
    <message>
        <source>Click Start (Ctrl+Return). The messages of the stream appear here, newest first.</source>
        <translation>Fai clic su Avvia (Ctrl+Invio). I messaggi dello stream compaiono qui, dal più recente.</translation>
    </message>
    <message>
        <source>Click Connect (Ctrl+Return). Messages and connection events appear here, newest first.</source>
        <translation>Fai clic su Connetti (Ctrl+Invio). I messaggi e gli eventi della connessione compaiono qui, dal più recente.</translation>
    </message>
    <message>
        <source>Keeps the last 10,000 messages while the tab is open.</source>
        <translation>Conserva gli ultimi 10.000 messaggi finché la scheda è aperta.</translation>
    </message>
    <message>
        <source>Click a line to open it</source>
        <translation>Fai clic su una riga per aprirla</translation>
    </message>
    <message>
        <source>Show Messages</source>
        <translation>Mostra i messaggi</translation>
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
        <translation>Scrivi i test con pm.test nello script On message o After response della chiamata.</translation>
    </message>
</context>
</TS>
