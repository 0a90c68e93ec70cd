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
        <source>Saved in the file as written. Use a secret variable, such as {{mqtt_password}}.</source>
        <translation>Salvata nel file così come è scritta. Usa una variabile segreta, come {{mqtt_password}}.</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>Esad.</translation>
    </message>
    <message>
        <source>Hexadecimal</source>
        <translation>Esadecimale</translation>
    </message>
    <message>
        <source>{ &quot;command&quot;: &quot;pause&quot; }</source>
        <translation>{ &quot;command&quot;: &quot;pause&quot; }</translation>
    </message>
    <message>
        <source>SGVsbG8=</source>
        <translation>SGVsbG8=</translation>
    </message>
    <message>
        <source>48 65 6c 6c 6f</source>
        <translation>48 65 6c 6c 6f</translation>
    </message>
    <message>
        <source>Write a message · empty sends an empty payload</source>
        <translation>Scrivi un messaggio · vuoto invia un payload vuoto</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Proprietà</translation>
    </message>
    <message>
        <source>Hide MQTT 5 Properties</source>
        <translation>Nascondi proprietà MQTT 5</translation>
    </message>
    <message>
        <source>Show MQTT 5 Properties</source>
        <translation>Mostra proprietà MQTT 5</translation>
    </message>
    <message>
        <source>Hide the MQTT 5 properties</source>
        <translation>Nascondi le proprietà MQTT 5</translation>
    </message>
    <message>
        <source>Show the MQTT 5 properties</source>
        <translation>Mostra le proprietà MQTT 5</translation>
    </message>
    <message>
        <source>Publish the message (Ctrl+Return)</source>
        <translation>Pubblica il messaggio (Ctrl+Invio)</translation>
    </message>
    <message>
        <source>Connect first (Ctrl+Return)</source>
        <translation>Prima connettiti (Ctrl+Invio)</translation>
    </message>
    <message>
        <source>Saved in the file as written. Use a secret variable, such as {{token}}.</source>
        <translation>Salvato nel file così come è scritto. Usa una variabile segreta, come {{token}}.</translation>
    </message>
    <message>
        <source>Argument %1 · %2</source>
        <translation>Argomento %1 · %2</translation>
    </message>
    <message>
        <source>1 argument</source>
        <translation>1 argomento</translation>
    </message>
    <message>
        <source>%1 arguments</source>
        <translation>%1 argomenti</translation>
    </message>
    <message>
        <source>{ &quot;room&quot;: &quot;orders&quot; } · empty: not sent</source>
        <translation>{ &quot;room&quot;: &quot;orders&quot; } · vuoto: non inviato</translation>
    </message>
    <message>
        <source>A text, sent as a string · empty: not sent</source>
        <translation>Un testo, inviato come stringa · vuoto: non inviato</translation>
    </message>
    <message>
        <source>No arguments: the event goes alone. Add one with +.</source>
        <translation>Nessun argomento: l’evento parte da solo. Aggiungine uno con +.</translation>
    </message>
    <message>
        <source>Emit the event (Ctrl+Return)</source>
        <translation>Emetti l’evento (Ctrl+Invio)</translation>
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
        <source>Click Invoke (Ctrl+Return). The messages of the call appear here, newest first.</source>
        <translation>Fai clic su Invoca (Ctrl+Invio). I messaggi della chiamata compaiono qui, dal più recente.</translation>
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
<context>
    <name>MQTTViews</name>
    <message>
        <source>Subscribe</source>
        <translation>Iscriviti</translation>
    </message>
    <message>
        <source>Remove this topic</source>
        <translation>Rimuovi questo topic</translation>
    </message>
    <message>
        <source>Topic filter</source>
        <translation>Filtro topic</translation>
    </message>
    <message>
        <source>QoS</source>
        <translation>QoS</translation>
    </message>
    <message>
        <source>Received</source>
        <translation>Ricevuti</translation>
    </message>
    <message>
        <source>Add a topic and press Return</source>
        <translation>Aggiungi un topic e premi Invio</translation>
    </message>
    <message>
        <source>+ matches one level, # matches everything below, as in sensors/+/temperature or sensors/#. Switching a topic on or off while connected subscribes or unsubscribes at once.</source>
        <translation>+ corrisponde a un livello, # a tutto ciò che sta sotto, come in sensors/+/temperature o sensors/#. Attivare o disattivare un topic durante la connessione iscrive o annulla l’iscrizione subito.</translation>
    </message>
    <message>
        <source>Topic</source>
        <translation>Topic</translation>
    </message>
    <message>
        <source>Show the messages of one topic filter</source>
        <translation>Mostra i messaggi di un filtro topic</translation>
    </message>
    <message>
        <source>All topics</source>
        <translation>Tutti i topic</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Nome utente</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Sent in CONNECT. Use a secret variable for the password: its value stays in the keyring, and a password written here stops the commit. MQTT connections don’t take the auth of their folder or collection.</source>
        <translation>Inviati in CONNECT. Usa una variabile segreta per la password: il suo valore resta nel portachiavi, e una password scritta qui blocca il commit. Le connessioni MQTT non prendono l’autorizzazione della cartella o della collezione.</translation>
    </message>
    <message>
        <source>Payload</source>
        <translation>Payload</translation>
    </message>
    <message>
        <source>Retain</source>
        <translation>Conserva</translation>
    </message>
    <message>
        <source>The broker publishes it for you if the connection drops without a goodbye. Disconnect says goodbye, so it isn’t sent then. Leave the topic empty for none.</source>
        <translation>Il broker lo pubblica per te se la connessione cade senza un congedo. Disconnetti si congeda, quindi in quel caso non viene inviato. Lascia vuoto il topic se non vuoi un ultimo messaggio.</translation>
    </message>
    <message>
        <source>MQTT version</source>
        <translation>Versione MQTT</translation>
    </message>
    <message>
        <source>Client ID</source>
        <translation>ID client</translation>
    </message>
    <message>
        <source>{{$randomUUID}} gives a new one at each Connect; tries after a lost connection keep it. To resume a session, use a fixed one.</source>
        <translation>{{$randomUUID}} ne dà uno nuovo a ogni Connetti; i tentativi dopo una connessione persa lo mantengono. Per riprendere una sessione, usane uno fisso.</translation>
    </message>
    <message>
        <source>Clean start</source>
        <translation>Avvio pulito</translation>
    </message>
    <message>
        <source>Off: the broker keeps the subscriptions and the messages missed while away.</source>
        <translation>Disattivato: il broker conserva le iscrizioni e i messaggi persi durante l’assenza.</translation>
    </message>
    <message>
        <source>Session expires after</source>
        <translation>La sessione scade dopo</translation>
    </message>
    <message>
        <source>How long the broker keeps the session once the connection ends. 0 ends it with the connection.</source>
        <translation>Quanto a lungo il broker conserva la sessione dopo la fine della connessione. 0 la chiude con la connessione.</translation>
    </message>
    <message>
        <source>Keep alive</source>
        <translation>Keep alive</translation>
    </message>
    <message>
        <source>A ping after this long without messages; no answer within the same time means the connection is lost. 0 turns it off.</source>
        <translation>Un ping dopo questo tempo senza messaggi; nessuna risposta entro lo stesso tempo significa connessione persa. 0 lo disattiva.</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Encoding</source>
        <translation>Codifica</translation>
    </message>
    <message>
        <source>Content type</source>
        <translation>Tipo di contenuto</translation>
    </message>
    <message>
        <source>Response topic</source>
        <translation>Topic di risposta</translation>
    </message>
    <message>
        <source>Correlation data</source>
        <translation>Dati di correlazione</translation>
    </message>
    <message>
        <source>Expires after</source>
        <translation>Scade dopo</translation>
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
        <source>User properties</source>
        <translation>Proprietà utente</translation>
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
        <source>Publish</source>
        <translation>Pubblica</translation>
    </message>
    <message>
        <source>never</source>
        <translation>mai</translation>
    </message>
</context>
<context>
    <name>ProtocolPanes</name>
    <message>
        <source>QoS 0: at most once. QoS 1: at least once. QoS 2: exactly once.</source>
        <translation>QoS 0: al massimo una volta. QoS 1: almeno una volta. QoS 2: esattamente una volta.</translation>
    </message>
    <message>
        <source>QoS</source>
        <translation>QoS</translation>
    </message>
</context>
<context>
    <name>SocketIOViews</name>
    <message>
        <source>Remove Argument</source>
        <translation>Rimuovi argomento</translation>
    </message>
    <message>
        <source>Listen</source>
        <translation>Ascolta</translation>
    </message>
    <message>
        <source>Remove this event from the list</source>
        <translation>Rimuovi questo evento dalla lista</translation>
    </message>
    <message>
        <source>Listen to</source>
        <translation>Ascolta</translation>
    </message>
    <message>
        <source>Received</source>
        <translation>Ricevuti</translation>
    </message>
    <message>
        <source>Add an event and press Return</source>
        <translation>Aggiungi un evento e premi Invio</translation>
    </message>
    <message>
        <source>Also show events not in this list</source>
        <translation>Mostra anche gli eventi non in questa lista</translation>
    </message>
    <message>
        <source>The list only decides what the log shows: the server sends every event anyway. Changes count at once, also while connected.</source>
        <translation>La lista decide solo cosa mostra il registro: il server invia comunque ogni evento. Le modifiche valgono subito, anche durante la connessione.</translation>
    </message>
    <message>
        <source>Handshake payload</source>
        <translation>Payload dell’handshake</translation>
    </message>
    <message>
        <source>Sent as auth in the Socket.IO connect packet, as a JSON object. Some servers read the token here instead of the header.</source>
        <translation>Inviato come auth nel pacchetto di connessione Socket.IO, come oggetto JSON. Alcuni server leggono qui il token invece che nell’header.</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Evento</translation>
    </message>
    <message>
        <source>Wait for Ack</source>
        <translation>Attendi l’Ack</translation>
    </message>
    <message>
        <source>Time-out</source>
        <translation>Timeout</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Add an argument</source>
        <translation>Aggiungi un argomento</translation>
    </message>
    <message>
        <source>Remove this argument</source>
        <translation>Rimuovi questo argomento</translation>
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
        <source>Beautify</source>
        <translation>Formatta</translation>
    </message>
    <message>
        <source>Indent the JSON</source>
        <translation>Indenta il JSON</translation>
    </message>
    <message>
        <source>Emit</source>
        <translation>Emetti</translation>
    </message>
</context>
</TS>
