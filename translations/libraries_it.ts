<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
    <context>
        <name>KelvorTrevix</name>
        <message>
            <source># must be a whole level at the end, as in sensors/#.</source>
            <translation># deve essere un livello intero alla fine, come in sensors/#.</translation>
        </message>
        <message>
            <source>%1 (QoS %2, asked %3)</source>
            <translation>%1 (QoS %2, richiesta %3)</translation>
        </message>
        <message>
            <source>%1 .proto files</source>
            <translation>%1 file .proto</translation>
        </message>
        <message>
            <source>%1 Copy</source>
            <translation>%1 copia</translation>
        </message>
        <message>
            <source>%1 Help</source>
            <translation>Aiuto di %1</translation>
        </message>
        <message>
            <source>%1 Kafka, MCP, AI or Data requests aren’t included: KelvorTrevix doesn’t have those kinds.</source>
            <translation>%1 richieste Kafka, MCP, AI o Data non sono incluse: KelvorTrevix non ha questi tipi.</translation>
        </message>
        <message>
            <source>%1 added</source>
            <translation>%1 aggiunto</translation>
        </message>
        <message>
            <source>%1 after %2</source>
            <translation>%1 dopo %2</translation>
        </message>
        <message>
            <source>%1 and %2</source>
            <translation>%1 e %2</translation>
        </message>
        <message>
            <source>%1 are of kinds KelvorTrevix can’t open: their files go too.</source>
            <translation>%1 sono di tipi che KelvorTrevix non sa aprire: anche i loro file vengono tolti.</translation>
        </message>
        <message>
            <source>%1 arguments</source>
            <translation>%1 argomenti</translation>
        </message>
        <message>
            <source>%1 asked for %2.</source>
            <translation>%1 ha chiesto %2.</translation>
        </message>
        <message>
            <source>%1 both changed this. KelvorTrevix combined what doesn’t overlap. Choose a version for the %2 fields you both changed.</source>
            <translation>%1 avete modificato questo elemento. KelvorTrevix ha unito ciò che non si sovrappone. Scegli una versione per i %2 campi modificati da entrambi.</translation>
        </message>
        <message>
            <source>%1 both changed this. KelvorTrevix combined what doesn’t overlap. Choose a version for the field you both changed.</source>
            <translation>%1 avete modificato questo elemento. KelvorTrevix ha unito ciò che non si sovrappone. Scegli una versione per il campo modificato da entrambi.</translation>
        </message>
        <message>
            <source>%1 byte</source>
            <translation>%1 byte</translation>
        </message>
        <message>
            <source>%1 bytes</source>
            <translation>%1 byte</translation>
        </message>
        <message>
            <source>%1 bytes, not text</source>
            <translation>%1 byte, non testo</translation>
        </message>
        <message>
            <source>%1 cancelled “%2”.</source>
            <translation>%1 ha annullato “%2”.</translation>
        </message>
        <message>
            <source>%1 can’t use “%2://”. Use %3.</source>
            <translation>%1 non può usare “%2://”. Usa %3.</translation>
        </message>
        <message>
            <source>%1 changes left here</source>
            <translation>%1 modifiche lasciate qui</translation>
        </message>
        <message>
            <source>%1 changes you left on it</source>
            <translation>%1 modifiche che hai lasciato</translation>
        </message>
        <message>
            <source>%1 code commits not shown</source>
            <translation>%1 commit del codice non mostrati</translation>
        </message>
        <message>
            <source>%1 commits changed it. The list follows renames; commits that close a pull are left out.</source>
            <translation>%1 commit l’hanno cambiato. L’elenco segue le rinomine; i commit che chiudono un pull sono esclusi.</translation>
        </message>
        <message>
            <source>%1 commits that aren’t on %2</source>
            <translation>%1 commit che non sono su %2</translation>
        </message>
        <message>
            <source>%1 commits to pull</source>
            <translation>%1 commit da ricevere</translation>
        </message>
        <message>
            <source>%1 commits to push</source>
            <translation>%1 commit da inviare</translation>
        </message>
        <message>
            <source>%1 connections aren’t included: Collection v2.1 has no place for connections.</source>
            <translation>%1 connessioni non sono incluse: Collection v2.1 non ha posto per le connessioni.</translation>
        </message>
        <message>
            <source>%1 days ago</source>
            <translation>%1 giorni fa</translation>
        </message>
        <message>
            <source>%1 didn’t accept the user name and token. Nothing was sent or received.</source>
            <translation>%1 non ha accettato il nome utente e il token. Nulla è stato inviato o ricevuto.</translation>
        </message>
        <message>
            <source>%1 didn’t accept this token. Check it and try again.</source>
            <translation>%1 non ha accettato questo token. Controllalo e riprova.</translation>
        </message>
        <message>
            <source>%1 doesn’t accept pushes to %2</source>
            <translation>%1 non accetta push su %2</translation>
        </message>
        <message>
            <source>%1 errors</source>
            <translation>%1 errori</translation>
        </message>
        <message>
            <source>%1 files couldn’t be read.</source>
            <translation>Non si sono potuti leggere %1 file.</translation>
        </message>
        <message>
            <source>%1 files in this space</source>
            <translation>%1 file in questo spazio</translation>
        </message>
        <message>
            <source>%1 h %2 min</source>
            <translation>%1 h %2 min</translation>
        </message>
        <message>
            <source>%1 has no field “%2”</source>
            <translation>%1 non ha il campo “%2”</translation>
        </message>
        <message>
            <source>%1 has no field “%2”: did you mean “%3”?</source>
            <translation>%1 non ha il campo “%2”: intendevi “%3”?</translation>
        </message>
        <message>
            <source>%1 hours ago</source>
            <translation>%1 ore fa</translation>
        </message>
        <message>
            <source>%1 is in the file only for %2. The answer says so in its Allow header.</source>
            <translation>Nel file %1 c’è solo per %2. La risposta lo dice nella sua intestazione Allow.</translation>
        </message>
        <message>
            <source>%1 is longer than 65,535 bytes, the most MQTT allows.</source>
            <translation>%1 è più lungo di 65.535 byte, il massimo che MQTT consente.</translation>
        </message>
        <message>
            <source>%1 is out of range (%2…%3)</source>
            <translation>%1 è fuori intervallo (%2…%3)</translation>
        </message>
        <message>
            <source>%1 is out of range (0…%2)</source>
            <translation>%1 è fuori intervallo (0…%2)</translation>
        </message>
        <message>
            <source>%1 is too large</source>
            <translation>%1 è troppo grande</translation>
        </message>
        <message>
            <source>%1 isn’t a port: use 1 to 65535.</source>
            <translation>%1 non è una porta: usa un numero da 1 a 65535.</translation>
        </message>
        <message>
            <source>%1 isn’t a value of %2</source>
            <translation>%1 non è un valore di %2</translation>
        </message>
        <message>
            <source>%1 isn’t answering</source>
            <translation>%1 non risponde</translation>
        </message>
        <message>
            <source>%1 isn’t on %2 yet. Push publishes it.</source>
            <translation>%1 non è ancora su %2. Il push lo pubblica.</translation>
        </message>
        <message>
            <source>%1 isn’t who it says it is</source>
            <translation>%1 non è chi dice di essere</translation>
        </message>
        <message>
            <source>%1 items</source>
            <translation>%1 elementi</translation>
        </message>
        <message>
            <source>%1 messages</source>
            <translation>%1 messaggi</translation>
        </message>
        <message>
            <source>%1 methods</source>
            <translation>%1 metodi</translation>
        </message>
        <message>
            <source>%1 min %2 s</source>
            <translation>%1 min %2 s</translation>
        </message>
        <message>
            <source>%1 minutes</source>
            <translation>%1 minuti</translation>
        </message>
        <message>
            <source>%1 minutes ago</source>
            <translation>%1 minuti fa</translation>
        </message>
        <message>
            <source>%1 months ago</source>
            <translation>%1 mesi fa</translation>
        </message>
        <message>
            <source>%1 more</source>
            <translation>altri %1</translation>
        </message>
        <message>
            <source>%1 ms</source>
            <translation>%1 ms</translation>
        </message>
        <message>
            <source>%1 new collections and environments in this repository</source>
            <translation>%1 nuove collezioni e ambienti in questo repository</translation>
        </message>
        <message>
            <source>%1 new collections in this repository</source>
            <translation>%1 nuove collezioni in questo repository</translation>
        </message>
        <message>
            <source>%1 new environments in this repository</source>
            <translation>%1 nuovi ambienti in questo repository</translation>
        </message>
        <message>
            <source>%1 of %2 included</source>
            <translation>%1 di %2 inclusi</translation>
        </message>
        <message>
            <source>%1 of %2 shown</source>
            <translation>%1 di %2 mostrati</translation>
        </message>
        <message>
            <source>%1 of %2. Save it to a file to open it.</source>
            <translation>%1 di %2. Salvalo in un file per aprirlo.</translation>
        </message>
        <message>
            <source>%1 operations</source>
            <translation>%1 operazioni</translation>
        </message>
        <message>
            <source>%1 other files changed in this repository. They’re not part of the space: not shown here and not included in the commit.</source>
            <translation>Altri %1 file sono cambiati in questo repository. Non fanno parte dello spazio: non sono mostrati qui e non sono inclusi nel commit.</translation>
        </message>
        <message>
            <source>%1 removed</source>
            <translation>%1 rimosso</translation>
        </message>
        <message>
            <source>%1 requests</source>
            <translation>%1 richieste</translation>
        </message>
        <message>
            <source>%1 requests aren’t supported. The file stays as it is: it moves or goes away only with its folder.</source>
            <translation>Le richieste %1 non sono supportate. Il file resta com’è: si sposta o sparisce solo con la sua cartella.</translation>
        </message>
        <message>
            <source>%1 resolved. Commit the merge in your editor to finish it.</source>
            <translation>%1 risolto. Fai il commit del merge nel tuo editor per completarlo.</translation>
        </message>
        <message>
            <source>%1 s</source>
            <translation>%1 s</translation>
        </message>
        <message>
            <source>%1 script</source>
            <translation>script %1</translation>
        </message>
        <message>
            <source>%1 seconds</source>
            <translation>%1 secondi</translation>
        </message>
        <message>
            <source>%1 secret values are empty on this computer. Requests that use them won’t work until you enter them.</source>
            <translation>%1 valori segreti sono vuoti su questo computer. Le richieste che li usano non funzioneranno finché non li inserisci.</translation>
        </message>
        <message>
            <source>%1 secret values are empty on this computer: the sidebar reminds you until you enter them.</source>
            <translation>%1 valori segreti sono vuoti su questo computer: la barra laterale te lo ricorda finché non li inserisci.</translation>
        </message>
        <message>
            <source>%1 secret values to enter</source>
            <translation>%1 valori segreti da inserire</translation>
        </message>
        <message>
            <source>%1 sent nothing for %2, so KelvorTrevix stopped waiting. Nothing on this computer was changed.</source>
            <translation>%1 non ha inviato nulla per %2, quindi KelvorTrevix ha smesso di aspettare. Su questo computer non è cambiato nulla.</translation>
        </message>
        <message>
            <source>%1 sent nothing for %2, so the clone was stopped.</source>
            <translation>%1 non ha inviato nulla per %2, quindi la clonazione è stata interrotta.</translation>
        </message>
        <message>
            <source>%1 services</source>
            <translation>%1 servizi</translation>
        </message>
        <message>
            <source>%1 still has it.</source>
            <translation>%1 ce l’ha ancora.</translation>
        </message>
        <message>
            <source>%1 switched-off scripts</source>
            <translation>%1 script disattivati</translation>
        </message>
        <message>
            <source>%1 tabs have changes that aren’t saved.</source>
            <translation>%1 schede hanno modifiche non salvate.</translation>
        </message>
        <message>
            <source>%1 to pull · %2 to push</source>
            <translation>%1 da ricevere · %2 da inviare</translation>
        </message>
        <message>
            <source>%1 wants to send a request</source>
            <translation>%1 vuole inviare una richiesta</translation>
        </message>
        <message>
            <source>%1 weeks ago</source>
            <translation>%1 settimane fa</translation>
        </message>
        <message>
            <source>%1 will be lost.</source>
            <translation>Perderai %1.</translation>
        </message>
        <message>
            <source>%1 years ago</source>
            <translation>%1 anni fa</translation>
        </message>
        <message>
            <source>%1 “%2” connected again to %3</source>
            <translation>%1 “%2” di nuovo connesso a %3</translation>
        </message>
        <message>
            <source>%1 “%2” connected to %3</source>
            <translation>%1 “%2” connesso a %3</translation>
        </message>
        <message>
            <source>%1. Press for the details.</source>
            <translation>%1. Premi per i dettagli.</translation>
        </message>
        <message>
            <source>%1: Only files and folders on this computer can be imported.</source>
            <translation>%1: si possono importare solo file e cartelle di questo computer.</translation>
        </message>
        <message>
            <source>%1: not sent. %2</source>
            <translation>%1: non inviato. %2</translation>
        </message>
        <message>
            <source>%1: “%2” not sent. %3</source>
            <translation>%1: “%2” non inviato. %3</translation>
        </message>
        <message>
            <source>%1: “%2” sent without asking: you allowed it until you quit.</source>
            <translation>%1: “%2” inviato senza chiedere: l’hai consentito fino all’uscita.</translation>
        </message>
        <message>
            <source>(%1, not text)</source>
            <translation>(%1, non testo)</translation>
        </message>
        <message>
            <source>(empty)</source>
            <translation>(vuoto)</translation>
        </message>
        <message>
            <source>(off)</source>
            <translation>(spento)</translation>
        </message>
        <message>
            <source>+ must be a whole level, as in sensors/+/temperature.</source>
            <translation>+ deve essere un livello intero, come in sensors/+/temperature.</translation>
        </message>
        <message>
            <source>, </source>
            <translation>, </translation>
        </message>
        <message>
            <source>, line %1</source>
            <translation>, riga %1</translation>
        </message>
        <message>
            <source>, line %1, column %2</source>
            <translation>, riga %1, colonna %2</translation>
        </message>
        <message>
            <source>, new values</source>
            <translation>, nuovi valori</translation>
        </message>
        <message>
            <source>--insecure skips only the server name: mosquitto still checks the certificate (add --cafile with the server's CA).</source>
            <translation>--insecure salta solo il nome del server: mosquitto controlla comunque il certificato (aggiungi --cafile con la CA del server).</translation>
        </message>
        <message>
            <source>.proto files</source>
            <translation>File .proto</translation>
        </message>
        <message>
            <source>0 waits for as long as the server takes.</source>
            <translation>Con 0 si attende quanto serve al server.</translation>
        </message>
        <message>
            <source>1 .proto file</source>
            <translation>1 file .proto</translation>
        </message>
        <message>
            <source>1 Kafka, MCP, AI or Data request isn’t included: KelvorTrevix doesn’t have that kind.</source>
            <translation>1 richiesta Kafka, MCP, AI o Data non è inclusa: KelvorTrevix non ha quel tipo.</translation>
        </message>
        <message>
            <source>1 argument</source>
            <translation>1 argomento</translation>
        </message>
        <message>
            <source>1 change left here</source>
            <translation>1 modifica lasciata qui</translation>
        </message>
        <message>
            <source>1 change you left on it</source>
            <translation>1 modifica che hai lasciato</translation>
        </message>
        <message>
            <source>1 code commit not shown</source>
            <translation>1 commit del codice non mostrato</translation>
        </message>
        <message>
            <source>1 commit changed it. The list follows renames; commits that close a pull are left out.</source>
            <translation>1 commit l’ha cambiato. L’elenco segue le rinomine; i commit che chiudono un pull sono esclusi.</translation>
        </message>
        <message>
            <source>1 commit that isn’t on %1</source>
            <translation>1 commit che non è su %1</translation>
        </message>
        <message>
            <source>1 commit to pull</source>
            <translation>1 commit da ricevere</translation>
        </message>
        <message>
            <source>1 commit to push</source>
            <translation>1 commit da inviare</translation>
        </message>
        <message>
            <source>1 connection isn’t included: Collection v2.1 has no place for connections.</source>
            <translation>1 connessione non è inclusa: Collection v2.1 non ha posto per le connessioni.</translation>
        </message>
        <message>
            <source>1 error</source>
            <translation>1 errore</translation>
        </message>
        <message>
            <source>1 file couldn’t be read.</source>
            <translation>Non si è potuto leggere 1 file.</translation>
        </message>
        <message>
            <source>1 file in this space</source>
            <translation>1 file in questo spazio</translation>
        </message>
        <message>
            <source>1 hour ago</source>
            <translation>1 ora fa</translation>
        </message>
        <message>
            <source>1 item</source>
            <translation>1 elemento</translation>
        </message>
        <message>
            <source>1 message</source>
            <translation>1 messaggio</translation>
        </message>
        <message>
            <source>1 method</source>
            <translation>1 metodo</translation>
        </message>
        <message>
            <source>1 minute</source>
            <translation>1 minuto</translation>
        </message>
        <message>
            <source>1 minute ago</source>
            <translation>1 minuto fa</translation>
        </message>
        <message>
            <source>1 new collection in this repository</source>
            <translation>1 nuova collezione in questo repository</translation>
        </message>
        <message>
            <source>1 new environment in this repository</source>
            <translation>1 nuovo ambiente in questo repository</translation>
        </message>
        <message>
            <source>1 operation</source>
            <translation>1 operazione</translation>
        </message>
        <message>
            <source>1 other file changed in this repository. It’s not part of the space: not shown here and not included in the commit.</source>
            <translation>Un altro file è cambiato in questo repository. Non fa parte dello spazio: non è mostrato qui e non è incluso nel commit.</translation>
        </message>
        <message>
            <source>1 request</source>
            <translation>1 richiesta</translation>
        </message>
        <message>
            <source>1 second</source>
            <translation>1 secondo</translation>
        </message>
        <message>
            <source>1 secret value is empty on this computer. Requests that use it won’t work until you enter it.</source>
            <translation>1 valore segreto è vuoto su questo computer. Le richieste che lo usano non funzioneranno finché non lo inserisci.</translation>
        </message>
        <message>
            <source>1 secret value is empty on this computer: the sidebar reminds you until you enter it.</source>
            <translation>1 valore segreto è vuoto su questo computer: la barra laterale te lo ricorda finché non lo inserisci.</translation>
        </message>
        <message>
            <source>1 secret value to enter</source>
            <translation>1 valore segreto da inserire</translation>
        </message>
        <message>
            <source>1 service</source>
            <translation>1 servizio</translation>
        </message>
        <message>
            <source>1 switched-off script</source>
            <translation>1 script disattivato</translation>
        </message>
        <message>
            <source>1,000</source>
            <translation>1.000</translation>
        </message>
        <message>
            <source>48 65 6c 6c 6f</source>
            <translation>48 65 6c 6c 6f</translation>
        </message>
        <message>
            <source>&lt;1 ms</source>
            <translation>&lt;1 ms</translation>
        </message>
        <message>
            <source>A Collection v2.1 file can’t hold connections.</source>
            <translation>Un file Collection v2.1 non può contenere connessioni.</translation>
        </message>
        <message>
            <source>A branch with this name already exists.</source>
            <translation>Esiste già un branch con questo nome.</translation>
        </message>
        <message>
            <source>A browser asked whether a page may call the mock. CORS lets every page do so, and this answer doesn’t wait for the delay.</source>
            <translation>Un browser ha chiesto se una pagina può chiamare il mock. CORS lo consente a ogni pagina, e questa risposta non attende il ritardo.</translation>
        </message>
        <message>
            <source>A cryptographic operation failed: %1.</source>
            <translation>Un’operazione crittografica non è riuscita: %1.</translation>
        </message>
        <message>
            <source>A gRPC call sends protobuf messages.</source>
            <translation>Una chiamata gRPC invia messaggi protobuf.</translation>
        </message>
        <message>
            <source>A merge in your editor stopped on %1. Choose which version to keep here, then commit the merge in your editor.</source>
            <translation>Un merge nel tuo editor si è fermato su %1. Scegli qui quale versione tenere, poi fai il commit del merge nel tuo editor.</translation>
        </message>
        <message>
            <source>A merge in your editor stopped on a conflict</source>
            <translation>Un merge nel tuo editor si è fermato su un conflitto</translation>
        </message>
        <message>
            <source>A merge in your editor stopped on a conflict.</source>
            <translation>Un merge nel tuo editor si è fermato su un conflitto.</translation>
        </message>
        <message>
            <source>A merge is still open</source>
            <translation>Un merge è ancora aperto</translation>
        </message>
        <message>
            <source>A merge is still open: commit it in your editor or in a terminal first.</source>
            <translation>Un merge è ancora aperto: prima fanne il commit nel tuo editor o in un terminale.</translation>
        </message>
        <message>
            <source>A message has a field</source>
            <translation>Un messaggio ha un campo</translation>
        </message>
        <message>
            <source>A message was larger than %1 MB, the largest set in Settings.</source>
            <translation>Un messaggio superava %1 MB, il massimo impostato nelle Impostazioni.</translation>
        </message>
        <message>
            <source>A number that JSON can’t hold (not a number or infinite) can’t be written.</source>
            <translation>Un numero che JSON non può contenere (non un numero o infinito) non si può scrivere.</translation>
        </message>
        <message>
            <source>A pre-request script called pm.execution.skipRequest().</source>
            <translation>Uno script pre-richiesta ha chiamato pm.execution.skipRequest().</translation>
        </message>
        <message>
            <source>A pull or merge started in your editor or in a terminal stopped here. Choose a version for each field: KelvorTrevix writes the file and marks it resolved. The commit stays with your editor.</source>
            <translation>Un pull o un merge avviato nel tuo editor o in un terminale si è fermato qui. Scegli una versione per ogni campo: KelvorTrevix scrive il file e lo segna come risolto. Il commit resta al tuo editor.</translation>
        </message>
        <message>
            <source>A pull: it combines the commits that came from %1 with the ones on this computer.</source>
            <translation>Un pull: unisce i commit arrivati da %1 con quelli su questo computer.</translation>
        </message>
        <message>
            <source>A quote in the cURL command isn’t closed.</source>
            <translation>Una virgoletta nel comando cURL non è chiusa.</translation>
        </message>
        <message>
            <source>A request can change this in its Settings tab.</source>
            <translation>Una richiesta può cambiarlo nella sua scheda Impostazioni.</translation>
        </message>
        <message>
            <source>A script of this collection can’t be read, so its scripts can’t change here. Fix the file in a text editor.</source>
            <translation>Uno script di questa collezione non si può leggere, quindi i suoi script non possono cambiare qui. Correggi il file in un editor di testo.</translation>
        </message>
        <message>
            <source>A script of “%1” can’t be read, so its scripts can’t change here. Fix the file in a text editor.</source>
            <translation>Uno script di “%1” non si può leggere, quindi i suoi script non possono cambiare qui. Correggi il file in un editor di testo.</translation>
        </message>
        <message>
            <source>A stream from the client: put the next messages after this one in -d.</source>
            <translation>Uno stream dal client: metti i messaggi successivi dopo questo in -d.</translation>
        </message>
        <message>
            <source>A teammate added a request with the same name: yours is now %1.</source>
            <translation>Un collega ha aggiunto una richiesta con lo stesso nome: la tua ora è %1.</translation>
        </message>
        <message>
            <source>A text, sent as a string · empty: not sent</source>
            <translation>Un testo, inviato come stringa · vuoto: non inviato</translation>
        </message>
        <message>
            <source>A topic can’t contain a null character.</source>
            <translation>Un topic non può contenere un carattere nullo.</translation>
        </message>
        <message>
            <source>A topic filter can’t contain a null character.</source>
            <translation>Un filtro di topic non può contenere un carattere nullo.</translation>
        </message>
        <message>
            <source>A topic to publish to can’t contain + or #: those are only for subscribing.</source>
            <translation>Un topic su cui pubblicare non può contenere + o #: servono solo per iscriversi.</translation>
        </message>
        <message>
            <source>A variable name can’t have { or }.</source>
            <translation>Il nome di una variabile non può contenere { o }.</translation>
        </message>
        <message>
            <source>A variable of this collection can’t be read, so its variables can’t change here. Fix the file in a text editor.</source>
            <translation>Una variabile di questa collezione non si può leggere, quindi le sue variabili non possono cambiare qui. Correggi il file in un editor di testo.</translation>
        </message>
        <message>
            <source>A variable of “%1” can’t be read, so its variables can’t change here. Fix the file in a text editor.</source>
            <translation>Una variabile di “%1” non si può leggere, quindi le sue variabili non possono cambiare qui. Correggi il file in un editor di testo.</translation>
        </message>
        <message>
            <source>AI</source>
            <translation>IA</translation>
        </message>
        <message>
            <source>API Key</source>
            <translation>Chiave API</translation>
        </message>
        <message>
            <source>About %1</source>
            <translation>Informazioni su %1</translation>
        </message>
        <message>
            <source>Accept</source>
            <translation>Accetta</translation>
        </message>
        <message>
            <source>Accept rules out every type of the answer</source>
            <translation>Accept esclude ogni tipo della risposta</translation>
        </message>
        <message>
            <source>Ack after %1 ms</source>
            <translation>Conferma dopo %1 ms</translation>
        </message>
        <message>
            <source>Ack requested · </source>
            <translation>Conferma richiesta · </translation>
        </message>
        <message>
            <source>Ack timeout</source>
            <translation>Timeout dell’Ack</translation>
        </message>
        <message>
            <source>Ack · </source>
            <translation>Conferma · </translation>
        </message>
        <message>
            <source>Add Connection</source>
            <translation>Aggiungi connessione</translation>
        </message>
        <message>
            <source>Add Folder</source>
            <translation>Aggiungi cartella</translation>
        </message>
        <message>
            <source>Add Request</source>
            <translation>Aggiungi richiesta</translation>
        </message>
        <message>
            <source>Add Team Space…</source>
            <translation>Aggiungi spazio di team…</translation>
        </message>
        <message>
            <source>Add a header</source>
            <translation>Aggiungi un’intestazione</translation>
        </message>
        <message>
            <source>Add a remote in a terminal (git remote add origin &lt;address&gt;) to push.</source>
            <translation>Aggiungi un remote in un terminale (git remote add origin &lt;indirizzo&gt;) per fare il push.</translation>
        </message>
        <message>
            <source>Add to Claude Desktop</source>
            <translation>Aggiungi a Claude Desktop</translation>
        </message>
        <message>
            <source>Add to Codex</source>
            <translation>Aggiungi a Codex</translation>
        </message>
        <message>
            <source>Added KelvorTrevix to Claude Desktop’s settings.</source>
            <translation>KelvorTrevix aggiunto alle impostazioni di Claude Desktop.</translation>
        </message>
        <message>
            <source>Added KelvorTrevix to Codex’s settings.</source>
            <translation>KelvorTrevix aggiunto alle impostazioni di Codex.</translation>
        </message>
        <message>
            <source>Added to %1. The Codex app, CLI and editor extension all read it.</source>
            <translation>Aggiunto a %1. L’app Codex, la CLI e l’estensione dell’editor lo leggono tutte.</translation>
        </message>
        <message>
            <source>Added to its settings file. Quit and reopen Claude Desktop to use it.</source>
            <translation>Aggiunto al suo file di impostazioni. Esci e riapri Claude Desktop per usarlo.</translation>
        </message>
        <message>
            <source>Added to the address of the handshake.</source>
            <translation>Aggiunti all’indirizzo dell’handshake.</translation>
        </message>
        <message>
            <source>Added “%1”.</source>
            <translation>“%1” aggiunto.</translation>
        </message>
        <message>
            <source>Adds KelvorTrevix to Claude Desktop’s settings file and keeps your other servers and settings.</source>
            <translation>Aggiunge KelvorTrevix al file di impostazioni di Claude Desktop e mantiene gli altri server e impostazioni.</translation>
        </message>
        <message>
            <source>Administrative action</source>
            <translation>Azione amministrativa</translation>
        </message>
        <message>
            <source>After response</source>
            <translation>Dopo la risposta</translation>
        </message>
        <message>
            <source>After response saw the first %1 messages; %2 more came after.</source>
            <translation>Dopo la risposta ha visto i primi %1 messaggi; altri %2 sono arrivati dopo.</translation>
        </message>
        <message>
            <source>After response script</source>
            <translation>Script Dopo la risposta</translation>
        </message>
        <message>
            <source>All</source>
            <translation>Tutti</translation>
        </message>
        <message>
            <source>An entry of “%1” in “%2” can’t be read, so that list can’t change here. Fix the file in a text editor.</source>
            <translation>Una voce di “%1” in “%2” non si può leggere, quindi quell’elenco non può cambiare qui. Correggi il file in un editor di testo.</translation>
        </message>
        <message>
            <source>An unknown error occurred.</source>
            <translation>Si è verificato un errore sconosciuto.</translation>
        </message>
        <message>
            <source>Another copy of KelvorTrevix already answers the AI apps. Quit it, then turn this off and on again.</source>
            <translation>Un’altra copia di KelvorTrevix risponde già alle app AI. Chiudila, poi disattiva e riattiva questa opzione.</translation>
        </message>
        <message>
            <source>Answer the question about %1 first.</source>
            <translation>Prima rispondi alla domanda su %1.</translation>
        </message>
        <message>
            <source>App setting (%1)</source>
            <translation>Impostazione dell’app (%1)</translation>
        </message>
        <message>
            <source>Application</source>
            <translation>Applicazione</translation>
        </message>
        <message>
            <source>Argument %1 isn’t valid JSON. Choose Text to send it as a string.</source>
            <translation>L’argomento %1 non è JSON valido. Scegli Testo per inviarlo come stringa.</translation>
        </message>
        <message>
            <source>Argument %1 · %2</source>
            <translation>Argomento %1 · %2</translation>
        </message>
        <message>
            <source>Argument %1: %2</source>
            <translation>Argomento %1: %2</translation>
        </message>
        <message>
            <source>Arguments</source>
            <translation>Argomenti</translation>
        </message>
        <message>
            <source>Arrived after the wait ended</source>
            <translation>Arrivato dopo la fine dell’attesa</translation>
        </message>
        <message>
            <source>Asked for: %1</source>
            <translation>Richiesto: %1</translation>
        </message>
        <message>
            <source>Authorization</source>
            <translation>Autorizzazione</translation>
        </message>
        <message>
            <source>Authorization added</source>
            <translation>Autorizzazione aggiunta</translation>
        </message>
        <message>
            <source>Authorization removed</source>
            <translation>Autorizzazione rimossa</translation>
        </message>
        <message>
            <source>Authorization type</source>
            <translation>Tipo di autorizzazione</translation>
        </message>
        <message>
            <source>Automatic: %1 has no 2xx response in the file, so %2 stood in.</source>
            <translation>Automatica: %1 non ha una risposta 2xx nel file, quindi è stato usato %2.</translation>
        </message>
        <message>
            <source>Automatic: the lowest 2xx response of %1, %2.</source>
            <translation>Automatica: la risposta 2xx più bassa di %1, %2.</translation>
        </message>
        <message>
            <source>Automatically follow redirects</source>
            <translation>Segui automaticamente i reindirizzamenti</translation>
        </message>
        <message>
            <source>Bad authentication method</source>
            <translation>Metodo di autenticazione non valido</translation>
        </message>
        <message>
            <source>Bad username or password</source>
            <translation>Nome utente o password errati</translation>
        </message>
        <message>
            <source>Banned</source>
            <translation>Bandito</translation>
        </message>
        <message>
            <source>Basic Auth</source>
            <translation>Basic Auth</translation>
        </message>
        <message>
            <source>Bearer Token</source>
            <translation>Bearer Token</translation>
        </message>
        <message>
            <source>Before invoke</source>
            <translation>Prima della chiamata</translation>
        </message>
        <message>
            <source>Before invoke script</source>
            <translation>Script Prima della chiamata</translation>
        </message>
        <message>
            <source>Bidirectional</source>
            <translation>Bidirezionale</translation>
        </message>
        <message>
            <source>Binary</source>
            <translation>Binario</translation>
        </message>
        <message>
            <source>Binary response</source>
            <translation>Risposta binaria</translation>
        </message>
        <message>
            <source>Binary, shown as hexadecimal</source>
            <translation>Binario, mostrato in esadecimale</translation>
        </message>
        <message>
            <source>Body</source>
            <translation>Corpo</translation>
        </message>
        <message>
            <source>Body file</source>
            <translation>File del corpo</translation>
        </message>
        <message>
            <source>Body language</source>
            <translation>Linguaggio del corpo</translation>
        </message>
        <message>
            <source>Body over %1 MB</source>
            <translation>Corpo oltre %1 MB</translation>
        </message>
        <message>
            <source>Body type</source>
            <translation>Tipo di corpo</translation>
        </message>
        <message>
            <source>Body, decompressed</source>
            <translation>Corpo, decompresso</translation>
        </message>
        <message>
            <source>Branch Change Failed</source>
            <translation>Cambio di branch non riuscito</translation>
        </message>
        <message>
            <source>Bring my changes to %1</source>
            <translation>Porta le mie modifiche su %1</translation>
        </message>
        <message>
            <source>Buy Me a Coffee</source>
            <translation>Offrimi un caffè</translation>
        </message>
        <message>
            <source>Buy me a coffee: leave a tip on %1</source>
            <translation>Offrimi un caffè: lascia una mancia su %1</translation>
        </message>
        <message>
            <source>CORS preflight: allowed</source>
            <translation>Preflight CORS: consentito</translation>
        </message>
        <message>
            <source>Call ended · </source>
            <translation>Chiamata terminata · </translation>
        </message>
        <message>
            <source>Call started · </source>
            <translation>Chiamata iniziata · </translation>
        </message>
        <message>
            <source>Calling %1…</source>
            <translation>Chiamata di %1…</translation>
        </message>
        <message>
            <source>Calling…</source>
            <translation>Chiamata in corso…</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annulla</translation>
        </message>
        <message>
            <source>Cancelled</source>
            <translation>Annullata</translation>
        </message>
        <message>
            <source>Cancelled by you</source>
            <translation>Annullato da te</translation>
        </message>
        <message>
            <source>Cancelled by you · 1 CANCELLED</source>
            <translation>Annullato da te · 1 CANCELLED</translation>
        </message>
        <message>
            <source>Can’t be read</source>
            <translation>Non si può leggere</translation>
        </message>
        <message>
            <source>Certificate</source>
            <translation>Certificato</translation>
        </message>
        <message>
            <source>Changed</source>
            <translation>Modificato</translation>
        </message>
        <message>
            <source>Changed by the AI: %1</source>
            <translation>Modificato dall’AI: %1</translation>
        </message>
        <message>
            <source>Changed on this computer, not committed yet.</source>
            <translation>Modificato su questo computer, non ancora nel commit.</translation>
        </message>
        <message>
            <source>Changed, not committed</source>
            <translation>Modificato, non nel commit</translation>
        </message>
        <message>
            <source>Changes</source>
            <translation>Modifiche</translation>
        </message>
        <message>
            <source>Changes of %1</source>
            <translation>Modifiche di %1</translation>
        </message>
        <message>
            <source>Changes · %1 not committed</source>
            <translation>Modifiche · %1 non nel commit</translation>
        </message>
        <message>
            <source>Check Authorization and the variables it uses.</source>
            <translation>Controlla l’autorizzazione e le variabili che usa.</translation>
        </message>
        <message>
            <source>Check Failed</source>
            <translation>Controllo non riuscito</translation>
        </message>
        <message>
            <source>Check Now</source>
            <translation>Controlla ora</translation>
        </message>
        <message>
            <source>Check for Updates</source>
            <translation>Cerca aggiornamenti</translation>
        </message>
        <message>
            <source>Check for Updates…</source>
            <translation>Cerca aggiornamenti…</translation>
        </message>
        <message>
            <source>Check for updates automatically</source>
            <translation>Controlla automaticamente gli aggiornamenti</translation>
        </message>
        <message>
            <source>Check the connection and try again.</source>
            <translation>Controlla la connessione e riprova.</translation>
        </message>
        <message>
            <source>Checking…</source>
            <translation>Controllo…</translation>
        </message>
        <message>
            <source>Choose</source>
            <translation>Scegli</translation>
        </message>
        <message>
            <source>Choose .proto files: they are copied into the space.</source>
            <translation>Scegli i file .proto: vengono copiati nello spazio.</translation>
        </message>
        <message>
            <source>Choose Collections…</source>
            <translation>Scegli collezioni…</translation>
        </message>
        <message>
            <source>Choose Files…</source>
            <translation>Scegli file…</translation>
        </message>
        <message>
            <source>Choose a file inside “%1”.</source>
            <translation>Scegli un file dentro “%1”.</translation>
        </message>
        <message>
            <source>Choose a method</source>
            <translation>Scegli un metodo</translation>
        </message>
        <message>
            <source>Choose a method first.</source>
            <translation>Prima scegli un metodo.</translation>
        </message>
        <message>
            <source>Choose a method to see the command.</source>
            <translation>Scegli un metodo per vedere il comando.</translation>
        </message>
        <message>
            <source>Choose a method.</source>
            <translation>Scegli un metodo.</translation>
        </message>
        <message>
            <source>Choose an empty folder, or a folder with KelvorTrevix files. Your team can share it with git.</source>
            <translation>Scegli una cartella vuota o una cartella con file di KelvorTrevix. Il tuo team può condividerla con git.</translation>
        </message>
        <message>
            <source>Choose the .proto files of the service.</source>
            <translation>Scegli i file .proto del servizio.</translation>
        </message>
        <message>
            <source>Choose the collection and environment files to show; your choice stays on this computer.</source>
            <translation>Scegli i file di collezione e di ambiente da mostrare; la tua scelta resta su questo computer.</translation>
        </message>
        <message>
            <source>Choose the folder imports start from: its .proto files are copied into the space.</source>
            <translation>Scegli la cartella da cui partono gli import: i suoi file .proto vengono copiati nello spazio.</translation>
        </message>
        <message>
            <source>Choose the folder of a Collection v3, such as postman/collections/Orders in a repository.</source>
            <translation>Scegli la cartella di una Collection v3, come postman/collections/Orders in un repository.</translation>
        </message>
        <message>
            <source>Choose the folder of a Collection v3, such as postman/collections/Orders. A folder from outside this repository is copied into it.</source>
            <translation>Scegli la cartella di una Collection v3, come postman/collections/Orders. Una cartella esterna a questo repository viene copiata al suo interno.</translation>
        </message>
        <message>
            <source>Claude Desktop isn’t installed on this computer.</source>
            <translation>Claude Desktop non è installato su questo computer.</translation>
        </message>
        <message>
            <source>Clear</source>
            <translation>Svuota</translation>
        </message>
        <message>
            <source>Clear History</source>
            <translation>Svuota cronologia</translation>
        </message>
        <message>
            <source>Click Connect (Ctrl+Return). Messages and connection events appear here, newest first.</source>
            <translation>Fai clic su Connetti (Ctrl+Invio). I messaggi e gli eventi della connessione compaiono qui, dal più recente.</translation>
        </message>
        <message>
            <source>Click Invoke (Ctrl+Return) to call %1. The response, its metadata and trailers appear here.</source>
            <translation>Fai clic su Invoca (Ctrl+Invio) per chiamare %1. La risposta, i suoi metadati e i trailer compaiono qui.</translation>
        </message>
        <message>
            <source>Click Invoke (Ctrl+Return). The messages of the call appear here, newest first.</source>
            <translation>Fai clic su Invoca (Ctrl+Invio). I messaggi della chiamata compaiono qui, dal più recente.</translation>
        </message>
        <message>
            <source>Click Start (Ctrl+Return). The messages of the stream appear here, newest first.</source>
            <translation>Fai clic su Avvia (Ctrl+Invio). I messaggi dello stream compaiono qui, dal più recente.</translation>
        </message>
        <message>
            <source>Click Start first (Ctrl+Return)</source>
            <translation>Fai clic prima su Avvia (Ctrl+Invio)</translation>
        </message>
        <message>
            <source>Click a line to open it</source>
            <translation>Fai clic su una riga per aprirla</translation>
        </message>
        <message>
            <source>Client ID %1</source>
            <translation>ID client %1</translation>
        </message>
        <message>
            <source>Client ID %1, given by the broker</source>
            <translation>ID client %1, dato dal broker</translation>
        </message>
        <message>
            <source>Client ID not valid</source>
            <translation>ID client non valido</translation>
        </message>
        <message>
            <source>Client ID rejected</source>
            <translation>ID client rifiutato</translation>
        </message>
        <message>
            <source>Client streaming</source>
            <translation>Streaming dal client</translation>
        </message>
        <message>
            <source>Cloned. The repository has code too: choose the collection files to show.</source>
            <translation>Clonato. Il repository contiene anche codice: scegli i file delle collezioni da mostrare.</translation>
        </message>
        <message>
            <source>Cloned. The repository has no collection or environment files yet: choose one, or create a folder for the team space in it.</source>
            <translation>Clonato. Il repository non ha ancora file di collezione o di ambiente: scegline uno, oppure crea al suo interno una cartella per lo spazio del team.</translation>
        </message>
        <message>
            <source>Cloned. The repository holds collection files: choose the ones to show.</source>
            <translation>Clonato. Il repository contiene file di collezione: scegli quelli da mostrare.</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Chiudi</translation>
        </message>
        <message>
            <source>Close Other Tabs</source>
            <translation>Chiudi le altre schede</translation>
        </message>
        <message>
            <source>Close Tab</source>
            <translation>Chiudi scheda</translation>
        </message>
        <message>
            <source>Close tab (Ctrl+W)</source>
            <translation>Chiudi la scheda (Ctrl+W)</translation>
        </message>
        <message>
            <source>Closed</source>
            <translation>Chiusa</translation>
        </message>
        <message>
            <source>Closed by the server</source>
            <translation>Chiusa dal server</translation>
        </message>
        <message>
            <source>Closed by you</source>
            <translation>Chiuso da te</translation>
        </message>
        <message>
            <source>Closed by you after %1</source>
            <translation>Chiuso da te dopo %1</translation>
        </message>
        <message>
            <source>Closed · %1</source>
            <translation>Chiusa · %1</translation>
        </message>
        <message>
            <source>Code</source>
            <translation>Codice</translation>
        </message>
        <message>
            <source>Collection</source>
            <translation>Collezione</translation>
        </message>
        <message>
            <source>Collection files in a code repository can’t hold connections.</source>
            <translation>I file di collezione in un repository di codice non possono contenere connessioni.</translation>
        </message>
        <message>
            <source>Collection files in a code repository can’t hold connections. Add them in a team space or in Personal.</source>
            <translation>I file di collezione in un repository di codice non possono contenere connessioni. Aggiungile in uno spazio di team o in Personale.</translation>
        </message>
        <message>
            <source>Collection name</source>
            <translation>Nome della collezione</translation>
        </message>
        <message>
            <source>Collection settings</source>
            <translation>Impostazioni della collezione</translation>
        </message>
        <message>
            <source>Collection v2.1 files in a code repository can’t hold connections. Add them to a Collection v3, in a team space or in Personal.</source>
            <translation>I file Collection v2.1 in un repository di codice non possono contenere connessioni. Aggiungile a una Collection v3, in uno spazio di team o in Personale.</translation>
        </message>
        <message>
            <source>Collection variables are available to every request in this collection. An environment variable with the same name wins.</source>
            <translation>Le variabili di collezione sono disponibili per ogni richiesta di questa collezione. Una variabile d’ambiente con lo stesso nome ha la precedenza.</translation>
        </message>
        <message>
            <source>Collection variables are available to every request in this collection. An environment variable with the same name wins. Secret values are kept in your keyring, not in the collection’s files.</source>
            <translation>Le variabili di collezione sono disponibili per ogni richiesta di questa collezione. Una variabile d’ambiente con lo stesso nome ha la precedenza. I valori segreti sono conservati nel tuo portachiavi, non nei file della collezione.</translation>
        </message>
        <message>
            <source>Collections</source>
            <translation>Collezioni</translation>
        </message>
        <message>
            <source>Commit Anyway</source>
            <translation>Fai il commit comunque</translation>
        </message>
        <message>
            <source>Commit Failed</source>
            <translation>Commit non riuscito</translation>
        </message>
        <message>
            <source>Commit Only</source>
            <translation>Solo commit</translation>
        </message>
        <message>
            <source>Commit and Publish</source>
            <translation>Commit e pubblica</translation>
        </message>
        <message>
            <source>Commit and Push</source>
            <translation>Commit e push</translation>
        </message>
        <message>
            <source>Commit the password in “%1”?</source>
            <translation>Includere nel commit la password di “%1”?</translation>
        </message>
        <message>
            <source>Commit the token in “%1”?</source>
            <translation>Includere nel commit il token di “%1”?</translation>
        </message>
        <message>
            <source>Commits on %1</source>
            <translation>Commit su %1</translation>
        </message>
        <message>
            <source>Committed on %1.</source>
            <translation>Commit fatto su %1.</translation>
        </message>
        <message>
            <source>Committing…</source>
            <translation>Commit in corso…</translation>
        </message>
        <message>
            <source>Conflicts</source>
            <translation>Conflitti</translation>
        </message>
        <message>
            <source>Connect</source>
            <translation>Connetti</translation>
        </message>
        <message>
            <source>Connect first (Ctrl+Return)</source>
            <translation>Prima connettiti (Ctrl+Invio)</translation>
        </message>
        <message>
            <source>Connected</source>
            <translation>Connesso</translation>
        </message>
        <message>
            <source>Connected again on try %1 of %2</source>
            <translation>Riconnesso al tentativo %1 di %2</translation>
        </message>
        <message>
            <source>Connected to %1</source>
            <translation>Connesso a %1</translation>
        </message>
        <message>
            <source>Connected · %1</source>
            <translation>Connesso · %1</translation>
        </message>
        <message>
            <source>Connecting to %1…</source>
            <translation>Connessione a %1…</translation>
        </message>
        <message>
            <source>Connecting…</source>
            <translation>Connessione…</translation>
        </message>
        <message>
            <source>Connection</source>
            <translation>Connessione</translation>
        </message>
        <message>
            <source>Connection accepted</source>
            <translation>Connessione accettata</translation>
        </message>
        <message>
            <source>Connection lost</source>
            <translation>Connessione persa</translation>
        </message>
        <message>
            <source>Connection lost. Trying again, %1 of %2.</source>
            <translation>Connessione persa. Nuovo tentativo, %1 di %2.</translation>
        </message>
        <message>
            <source>Connection name</source>
            <translation>Nome della connessione</translation>
        </message>
        <message>
            <source>Connection rate exceeded</source>
            <translation>Frequenza di connessione superata</translation>
        </message>
        <message>
            <source>Console</source>
            <translation>Console</translation>
        </message>
        <message>
            <source>Contains changes not committed yet</source>
            <translation>Contiene modifiche non ancora nel commit</translation>
        </message>
        <message>
            <source>Content type</source>
            <translation>Tipo di contenuto</translation>
        </message>
        <message>
            <source>Content type %1</source>
            <translation>Tipo di contenuto %1</translation>
        </message>
        <message>
            <source>Content-Type header is present</source>
            <translation>L’intestazione Content-Type è presente</translation>
        </message>
        <message>
            <source>Cookies</source>
            <translation>Cookie</translation>
        </message>
        <message>
            <source>Cookies set by responses are kept for this session and sent back to their domain.</source>
            <translation>I cookie impostati dalle risposte restano per questa sessione e vengono rimandati al loro dominio.</translation>
        </message>
        <message>
            <source>Copied %1 .proto files into proto/ of the space</source>
            <translation>Copiati %1 file .proto in proto/ dello spazio</translation>
        </message>
        <message>
            <source>Copied “%1” to %2.</source>
            <translation>“%1” copiato in %2.</translation>
        </message>
        <message>
            <source>Copy</source>
            <translation>Copia</translation>
        </message>
        <message>
            <source>Copy Address</source>
            <translation>Copia indirizzo</translation>
        </message>
        <message>
            <source>Copy as cURL</source>
            <translation>Copia come cURL</translation>
        </message>
        <message>
            <source>Correlation data %1</source>
            <translation>Dati di correlazione %1</translation>
        </message>
        <message>
            <source>Could not connect to the server: the connection was refused.</source>
            <translation>Impossibile connettersi al server: la connessione è stata rifiutata.</translation>
        </message>
        <message>
            <source>Could not resolve the host. Check the URL and your connection.</source>
            <translation>Impossibile risolvere l’host. Controlla l’URL e la connessione.</translation>
        </message>
        <message>
            <source>Couldn’t check %1 for new commits: %2</source>
            <translation>Non è stato possibile controllare se %1 ha nuovi commit: %2</translation>
        </message>
        <message>
            <source>Couldn’t check %1: %2</source>
            <translation>Non è stato possibile controllare %1: %2</translation>
        </message>
        <message>
            <source>Couldn’t connect</source>
            <translation>Impossibile connettersi</translation>
        </message>
        <message>
            <source>Couldn’t connect to %1</source>
            <translation>Non è stato possibile connettersi a %1</translation>
        </message>
        <message>
            <source>Couldn’t find “%1”. Check the address.</source>
            <translation>Non si trova “%1”. Controlla l’indirizzo.</translation>
        </message>
        <message>
            <source>Couldn’t find “%host”. Check the address.</source>
            <translation>Non si trova “%host”. Controlla l’indirizzo.</translation>
        </message>
        <message>
            <source>Couldn’t keep your edits while Git works: %1</source>
            <translation>Non è stato possibile conservare le tue modifiche mentre Git lavora: %1</translation>
        </message>
        <message>
            <source>Couldn’t make the folder “%1”: %2</source>
            <translation>Impossibile creare la cartella “%1”: %2</translation>
        </message>
        <message>
            <source>Couldn’t reach %1</source>
            <translation>Non è stato possibile raggiungere %1</translation>
        </message>
        <message>
            <source>Couldn’t reach %1. Check the connection and try again.</source>
            <translation>Non è stato possibile raggiungere %1. Controlla la connessione e riprova.</translation>
        </message>
        <message>
            <source>Couldn’t reach the server. Check the address and the connection. Git said: %1</source>
            <translation>Impossibile raggiungere il server. Controlla l’indirizzo e la connessione. Git ha detto: %1</translation>
        </message>
        <message>
            <source>Couldn’t save the mocks: %1</source>
            <translation>Non è stato possibile salvare i mock: %1</translation>
        </message>
        <message>
            <source>Couldn’t save the values scripts set: %1</source>
            <translation>Non è stato possibile salvare i valori impostati dagli script: %1</translation>
        </message>
        <message>
            <source>Couldn’t send CONNECT: </source>
            <translation>Non è stato possibile inviare CONNECT: </translation>
        </message>
        <message>
            <source>Couldn’t send the request</source>
            <translation>Non è stato possibile inviare la richiesta</translation>
        </message>
        <message>
            <source>Couldn’t send: </source>
            <translation>Non è stato possibile inviare: </translation>
        </message>
        <message>
            <source>Couldn’t sign in to %1</source>
            <translation>Non è stato possibile accedere a %1</translation>
        </message>
        <message>
            <source>Couldn’t store secret values while Git works: %1</source>
            <translation>Non è stato possibile conservare i valori segreti mentre Git lavora: %1</translation>
        </message>
        <message>
            <source>Create a collection to save the request in.</source>
            <translation>Crea una collezione in cui salvare la richiesta.</translation>
        </message>
        <message>
            <source>Create a request, connection, collection or environment</source>
            <translation>Crea una richiesta, una connessione, una collezione o un ambiente</translation>
        </message>
        <message>
            <source>Create a request, group requests in a collection, or import a collection, an environment or a cURL command.</source>
            <translation>Crea una richiesta, raggruppa le richieste in una collezione, oppure importa una collezione, un ambiente o un comando cURL.</translation>
        </message>
        <message>
            <source>Created %1. It stays on this computer until you publish it.</source>
            <translation>%1 creato. Resta su questo computer finché non lo pubblichi.</translation>
        </message>
        <message>
            <source>Creating…</source>
            <translation>Creazione…</translation>
        </message>
        <message>
            <source>DNS Lookup</source>
            <translation>Risoluzione DNS</translation>
        </message>
        <message>
            <source>Data</source>
            <translation>Dati</translation>
        </message>
        <message>
            <source>Data file</source>
            <translation>File di dati</translation>
        </message>
        <message>
            <source>Deactivate</source>
            <translation>Disattiva</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Elimina</translation>
        </message>
        <message>
            <source>Delete %1?</source>
            <translation>Eliminare %1?</translation>
        </message>
        <message>
            <source>Delete All</source>
            <translation>Elimina tutti</translation>
        </message>
        <message>
            <source>Delete Anyway</source>
            <translation>Elimina comunque</translation>
        </message>
        <message>
            <source>Delete Request</source>
            <translation>Elimina richiesta</translation>
        </message>
        <message>
            <source>Delete this cookie</source>
            <translation>Elimina questo cookie</translation>
        </message>
        <message>
            <source>Delete “%1”?</source>
            <translation>Eliminare “%1”?</translation>
        </message>
        <message>
            <source>Deleted</source>
            <translation>Eliminato</translation>
        </message>
        <message>
            <source>Deleted %1 on this computer.</source>
            <translation>%1 eliminato su questo computer.</translation>
        </message>
        <message>
            <source>Deleted in the pull</source>
            <translation>Eliminato nel pull</translation>
        </message>
        <message>
            <source>Deleted on this computer</source>
            <translation>Eliminato su questo computer</translation>
        </message>
        <message>
            <source>Deleted, not committed</source>
            <translation>Eliminato, non nel commit</translation>
        </message>
        <message>
            <source>Delete…</source>
            <translation>Elimina…</translation>
        </message>
        <message>
            <source>Deleting…</source>
            <translation>Eliminazione…</translation>
        </message>
        <message>
            <source>Description</source>
            <translation>Descrizione</translation>
        </message>
        <message>
            <source>Discard Changes</source>
            <translation>Scarta modifiche</translation>
        </message>
        <message>
            <source>Discard Changes…</source>
            <translation>Scarta modifiche…</translation>
        </message>
        <message>
            <source>Discard Failed</source>
            <translation>Scarto non riuscito</translation>
        </message>
        <message>
            <source>Discard your changes to “%1”?</source>
            <translation>Scartare le modifiche a “%1”?</translation>
        </message>
        <message>
            <source>Discarding…</source>
            <translation>Scarto in corso…</translation>
        </message>
        <message>
            <source>Discard…</source>
            <translation>Scarta…</translation>
        </message>
        <message>
            <source>Disconnect</source>
            <translation>Disconnetti</translation>
        </message>
        <message>
            <source>Disconnect with Will message</source>
            <translation>Disconnessione con messaggio Will</translation>
        </message>
        <message>
            <source>Do you want to save the changes to “%1”?</source>
            <translation>Vuoi salvare le modifiche a “%1”?</translation>
        </message>
        <message>
            <source>Domain</source>
            <translation>Dominio</translation>
        </message>
        <message>
            <source>Done</source>
            <translation>Fine</translation>
        </message>
        <message>
            <source>Don’t Commit the Password</source>
            <translation>Non fare il commit della password</translation>
        </message>
        <message>
            <source>Don’t Commit the Token</source>
            <translation>Non fare il commit del token</translation>
        </message>
        <message>
            <source>Don’t Save</source>
            <translation>Non salvare</translation>
        </message>
        <message>
            <source>Download</source>
            <translation>Scaricamento</translation>
        </message>
        <message>
            <source>Drop Collection v2.1, OpenAPI or environment files, or a Collection v3 folder, here</source>
            <translation>Trascina qui file Collection v2.1, OpenAPI o di ambiente, oppure una cartella Collection v3</translation>
        </message>
        <message>
            <source>Duplicate</source>
            <translation>Duplica</translation>
        </message>
        <message>
            <source>Duplicate Tab</source>
            <translation>Duplica scheda</translation>
        </message>
        <message>
            <source>Duplicating…</source>
            <translation>Duplicazione…</translation>
        </message>
        <message>
            <source>Dynamic</source>
            <translation>Dinamico</translation>
        </message>
        <message>
            <source>Each request and the globals are files in the space folder, so a team can share them with git. History stays on this computer, and secret values stay in your keyring. Export makes a Collection v2.1 file.</source>
            <translation>Ogni richiesta e le variabili globali sono file nella cartella dello spazio, così un team può condividerli con git. La cronologia resta su questo computer e i valori segreti restano nel tuo portachiavi. L’esportazione crea un file Collection v2.1.</translation>
        </message>
        <message>
            <source>Each request is a file of its own in the space folder, so a team can share it with git. Globals and history stay on this computer, and secret values stay in your keyring. Export makes a Collection v2.1 file.</source>
            <translation>Ogni richiesta è un file a sé nella cartella dello spazio, così un team può condividerla con git. Le variabili globali e la cronologia restano su questo computer e i valori segreti restano nel tuo portachiavi. L’esportazione crea un file Collection v2.1.</translation>
        </message>
        <message>
            <source>Each value needs a name of its own.</source>
            <translation>Ogni valore ha bisogno di un nome tutto suo.</translation>
        </message>
        <message>
            <source>Edit Collection</source>
            <translation>Modifica collezione</translation>
        </message>
        <message>
            <source>Edit Folder</source>
            <translation>Modifica cartella</translation>
        </message>
        <message>
            <source>Edits kept while Git was working couldn’t be read, so none of them were restored: %1. The file is kept as “%2”.</source>
            <translation>Le modifiche conservate mentre Git lavorava non si sono potute leggere, quindi nessuna è stata ripristinata: %1. Il file è conservato come “%2”.</translation>
        </message>
        <message>
            <source>Email %1 and tell us what happened and what you were doing just before. If you paste something from the console, first remove tokens and other people’s data: the console shows requests and responses as they are.</source>
            <translation>Scrivi a %1 e raccontaci che cosa è successo e che cosa stavi facendo poco prima. Se incolli qualcosa dalla console, togli prima i token e i dati di altre persone: la console mostra richieste e risposte così come sono.</translation>
        </message>
        <message>
            <source>Emit the event (Ctrl+Return)</source>
            <translation>Emetti l’evento (Ctrl+Invio)</translation>
        </message>
        <message>
            <source>Empty</source>
            <translation>Vuoto</translation>
        </message>
        <message>
            <source>Enable SSL certificate verification</source>
            <translation>Attiva la verifica dei certificati SSL</translation>
        </message>
        <message>
            <source>Enabled</source>
            <translation>Attivo</translation>
        </message>
        <message>
            <source>Encoding</source>
            <translation>Codifica</translation>
        </message>
        <message>
            <source>Engine.IO 4 over WebSocket</source>
            <translation>Engine.IO 4 su WebSocket</translation>
        </message>
        <message>
            <source>Enter a URL and click Send to see the response here.</source>
            <translation>Inserisci un URL e fai clic su Invia per vedere qui la risposta.</translation>
        </message>
        <message>
            <source>Enter a URL to send the request.</source>
            <translation>Inserisci un URL per inviare la richiesta.</translation>
        </message>
        <message>
            <source>Enter a topic filter.</source>
            <translation>Inserisci un filtro di topic.</translation>
        </message>
        <message>
            <source>Enter a topic to publish to.</source>
            <translation>Inserisci un topic su cui pubblicare.</translation>
        </message>
        <message>
            <source>Enter an address to connect to.</source>
            <translation>Inserisci un indirizzo a cui connetterti.</translation>
        </message>
        <message>
            <source>Enter the event’s name.</source>
            <translation>Inserisci il nome dell’evento.</translation>
        </message>
        <message>
            <source>Environment</source>
            <translation>Ambiente</translation>
        </message>
        <message>
            <source>Environment “%1”</source>
            <translation>Ambiente “%1”</translation>
        </message>
        <message>
            <source>Environments</source>
            <translation>Ambienti</translation>
        </message>
        <message>
            <source>Environments · %1 secret values to enter</source>
            <translation>Ambienti · %1 valori segreti da inserire</translation>
        </message>
        <message>
            <source>Environments · 1 secret value to enter</source>
            <translation>Ambienti · 1 valore segreto da inserire</translation>
        </message>
        <message>
            <source>Environments · shared</source>
            <translation>Ambienti · condivisi</translation>
        </message>
        <message>
            <source>Event</source>
            <translation>Evento</translation>
        </message>
        <message>
            <source>Event added</source>
            <translation>Evento aggiunto</translation>
        </message>
        <message>
            <source>Event removed</source>
            <translation>Evento rimosso</translation>
        </message>
        <message>
            <source>Events</source>
            <translation>Eventi</translation>
        </message>
        <message>
            <source>Every value needs a variable name.</source>
            <translation>Ogni valore ha bisogno di un nome di variabile.</translation>
        </message>
        <message>
            <source>Everyone who can open the repository will be able to read it, also in the history after you change it.</source>
            <translation>Chiunque possa aprire il repository potrà leggerne il valore, anche nella cronologia dopo che lo avrai cambiato.</translation>
        </message>
        <message>
            <source>Expires</source>
            <translation>Scadenza</translation>
        </message>
        <message>
            <source>Expires after %1 s</source>
            <translation>Scade dopo %1 s</translation>
        </message>
        <message>
            <source>Export</source>
            <translation>Esporta</translation>
        </message>
        <message>
            <source>Export as Collection v3 Folder…</source>
            <translation>Esporta come cartella Collection v3…</translation>
        </message>
        <message>
            <source>Exported to %1.</source>
            <translation>Esportato in %1.</translation>
        </message>
        <message>
            <source>Export…</source>
            <translation>Esporta…</translation>
        </message>
        <message>
            <source>FAIL</source>
            <translation>FALLITO</translation>
        </message>
        <message>
            <source>Failed</source>
            <translation>Non riuscito</translation>
        </message>
        <message>
            <source>Failed: </source>
            <translation>Non riusciti: </translation>
        </message>
        <message>
            <source>File</source>
            <translation>File</translation>
        </message>
        <message>
            <source>Filter</source>
            <translation>Filtra</translation>
        </message>
        <message>
            <source>Finish Pull</source>
            <translation>Completa il pull</translation>
        </message>
        <message>
            <source>Finish Switching</source>
            <translation>Completa il cambio</translation>
        </message>
        <message>
            <source>Finish or cancel the pull first.</source>
            <translation>Prima completa o annulla il pull.</translation>
        </message>
        <message>
            <source>Finish the merge started in your editor first.</source>
            <translation>Prima completa il merge avviato nel tuo editor.</translation>
        </message>
        <message>
            <source>First connection to %1</source>
            <translation>Prima connessione a %1</translation>
        </message>
        <message>
            <source>First message: </source>
            <translation>Primo messaggio: </translation>
        </message>
        <message>
            <source>Folder</source>
            <translation>Cartella</translation>
        </message>
        <message>
            <source>Folder:</source>
            <translation>Cartella:</translation>
        </message>
        <message>
            <source>Follow 3xx responses to their new location.</source>
            <translation>Segui le risposte 3xx verso la loro nuova posizione.</translation>
        </message>
        <message>
            <source>Follow redirects</source>
            <translation>Segui i reindirizzamenti</translation>
        </message>
        <message>
            <source>For the Codex app, CLI and editor extension. The longer wait leaves time for your OK.</source>
            <translation>Per l’app Codex, la CLI e l’estensione dell’editor. L’attesa più lunga lascia tempo per il tuo OK.</translation>
        </message>
        <message>
            <source>Forced: %1</source>
            <translation>Forzato: %1</translation>
        </message>
        <message>
            <source>Form data: 1 field</source>
            <translation>Dati del modulo: 1 campo</translation>
        </message>
        <message>
            <source>Form data: %1 fields</source>
            <translation>Dati del modulo: %1 campi</translation>
        </message>
        <message>
            <source>Form field</source>
            <translation>Campo del modulo</translation>
        </message>
        <message>
            <source>Form field added</source>
            <translation>Campo del modulo aggiunto</translation>
        </message>
        <message>
            <source>Form field removed</source>
            <translation>Campo del modulo rimosso</translation>
        </message>
        <message>
            <source>Format</source>
            <translation>Formato</translation>
        </message>
        <message>
            <source>Found %1 collections and %2 environments.</source>
            <translation>Trovati: %1 collezioni e %2 ambienti.</translation>
        </message>
        <message>
            <source>Found %1 collections and 1 environment.</source>
            <translation>Trovati: %1 collezioni e 1 ambiente.</translation>
        </message>
        <message>
            <source>Found 1 collection and %1 environments.</source>
            <translation>Trovati: 1 collezione e %1 ambienti.</translation>
        </message>
        <message>
            <source>Found 1 collection and 1 environment.</source>
            <translation>Trovati: 1 collezione e 1 ambiente.</translation>
        </message>
        <message>
            <source>General</source>
            <translation>Generali</translation>
        </message>
        <message>
            <source>Generated when the request is sent</source>
            <translation>Generato quando la richiesta viene inviata</translation>
        </message>
        <message>
            <source>Get an environment variable</source>
            <translation>Leggi una variabile d’ambiente</translation>
        </message>
        <message>
            <source>Git</source>
            <translation>Git</translation>
        </message>
        <message>
            <source>Git conflict</source>
            <translation>Conflitto git</translation>
        </message>
        <message>
            <source>Git couldn’t finish</source>
            <translation>Git non è riuscito a finire</translation>
        </message>
        <message>
            <source>Git doesn’t accept this name. Use letters, numbers, - and /, without spaces.</source>
            <translation>Git non accetta questo nome. Usa lettere, numeri, - e /, senza spazi.</translation>
        </message>
        <message>
            <source>Git is still working in this space. Switch when it has finished.</source>
            <translation>Git sta ancora lavorando in questo spazio. Cambia quando ha finito.</translation>
        </message>
        <message>
            <source>Git is still working. Quit again when it has finished.</source>
            <translation>Git sta ancora lavorando. Esci di nuovo quando avrà finito.</translation>
        </message>
        <message>
            <source>Git is still working. Stopping it puts everything back as it was before this step; your changes stay on this computer.</source>
            <translation>Git sta ancora lavorando. Interromperlo rimette tutto com’era prima di questo passo; le tue modifiche restano su questo computer.</translation>
        </message>
        <message>
            <source>Git needs a password for %1. </source>
            <translation>Git ha bisogno di una password per %1. </translation>
        </message>
        <message>
            <source>Git needs a user name and a password or token for %1.</source>
            <translation>Git ha bisogno di un nome utente e di una password o un token per %1.</translation>
        </message>
        <message>
            <source>Git needs the passphrase of %1 to connect.</source>
            <translation>Git ha bisogno della passphrase di %1 per connettersi.</translation>
        </message>
        <message>
            <source>Git needs the passphrase of your SSH key to connect.</source>
            <translation>Git ha bisogno della passphrase della tua chiave SSH per connettersi.</translation>
        </message>
        <message>
            <source>GitHub doesn’t accept your account password here: use a personal access token.</source>
            <translation>GitHub qui non accetta la password del tuo account: usa un token di accesso personale.</translation>
        </message>
        <message>
            <source>Global variables are available to every request of this space, whatever the environment. They are in the repository’s %1, so your team shares them; secret values are kept in your keyring, not in the file.</source>
            <translation>Le variabili globali sono disponibili per ogni richiesta di questo spazio, qualunque sia l’ambiente. Sono nel file %1 del repository, quindi il tuo team le condivide; i valori segreti sono conservati nel tuo portachiavi, non nel file.</translation>
        </message>
        <message>
            <source>Global variables are available to every request of this space, whatever the environment. They stay on this computer.</source>
            <translation>Le variabili globali sono disponibili per ogni richiesta di questo spazio, qualunque sia l’ambiente. Restano su questo computer.</translation>
        </message>
        <message>
            <source>Globals</source>
            <translation>Globali</translation>
        </message>
        <message>
            <source>Globals · shared</source>
            <translation>Globali · condivise</translation>
        </message>
        <message>
            <source>Granted QoS 1</source>
            <translation>QoS 1 concessa</translation>
        </message>
        <message>
            <source>Granted QoS 2</source>
            <translation>QoS 2 concessa</translation>
        </message>
        <message>
            <source>GraphQL</source>
            <translation>GraphQL</translation>
        </message>
        <message>
            <source>GraphQL query</source>
            <translation>Query GraphQL</translation>
        </message>
        <message>
            <source>GraphQL variables</source>
            <translation>Variabili GraphQL</translation>
        </message>
        <message>
            <source>Group your requests in collections to save and share them.</source>
            <translation>Raggruppa le richieste in collezioni per salvarle e condividerle.</translation>
        </message>
        <message>
            <source>HTML</source>
            <translation>HTML</translation>
        </message>
        <message>
            <source>HTTP</source>
            <translation>HTTP</translation>
        </message>
        <message>
            <source>Handshake payload</source>
            <translation>Payload dell’handshake</translation>
        </message>
        <message>
            <source>Handshake · %1</source>
            <translation>Handshake · %1</translation>
        </message>
        <message>
            <source>Has conflict markers from git. Fix it in a text editor.</source>
            <translation>Contiene marcatori di conflitto di git. Correggilo in un editor di testo.</translation>
        </message>
        <message>
            <source>Header</source>
            <translation>Intestazione</translation>
        </message>
        <message>
            <source>Header added</source>
            <translation>Intestazione aggiunta</translation>
        </message>
        <message>
            <source>Header removed</source>
            <translation>Intestazione rimossa</translation>
        </message>
        <message>
            <source>Header · %1</source>
            <translation>Intestazione · %1</translation>
        </message>
        <message>
            <source>Headers</source>
            <translation>Intestazioni</translation>
        </message>
        <message>
            <source>Help</source>
            <translation>Aiuto</translation>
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
            <source>Hide Git Output</source>
            <translation>Nascondi l’output di Git</translation>
        </message>
        <message>
            <source>Hide MQTT 5 Properties</source>
            <translation>Nascondi proprietà MQTT 5</translation>
        </message>
        <message>
            <source>Hide the MQTT 5 properties</source>
            <translation>Nascondi le proprietà MQTT 5</translation>
        </message>
        <message>
            <source>History</source>
            <translation>Cronologia</translation>
        </message>
        <message>
            <source>History of %1</source>
            <translation>Cronologia di %1</translation>
        </message>
        <message>
            <source>How to create a token on %1</source>
            <translation>Come creare un token su %1</translation>
        </message>
        <message>
            <source>HttpOnly</source>
            <translation>HttpOnly</translation>
        </message>
        <message>
            <source>I have read and accept the terms of use.</source>
            <translation>Ho letto e accetto le condizioni d’uso.</translation>
        </message>
        <message>
            <source>I specifically approve the Warranty and Liability section (articles 1341 and 1342 of the Italian Civil Code).</source>
            <translation>Approvo specificamente la sezione Garanzia e responsabilità (articoli 1341 e 1342 del Codice civile).</translation>
        </message>
        <message>
            <source>Id</source>
            <translation>Id</translation>
        </message>
        <message>
            <source>Image</source>
            <translation>Immagine</translation>
        </message>
        <message>
            <source>Implementation specific error</source>
            <translation>Errore specifico dell’implementazione</translation>
        </message>
        <message>
            <source>Import</source>
            <translation>Importa</translation>
        </message>
        <message>
            <source>Import Collection v3 Folder…</source>
            <translation>Importa cartella Collection v3…</translation>
        </message>
        <message>
            <source>Import a collection, environment or cURL command (Ctrl+O)</source>
            <translation>Importa una collezione, un ambiente o un comando cURL (Ctrl+O)</translation>
        </message>
        <message>
            <source>Imported API</source>
            <translation>API importata</translation>
        </message>
        <message>
            <source>Imported “%1”.</source>
            <translation>“%1” importato.</translation>
        </message>
        <message>
            <source>Imported, not on disk yet: KelvorTrevix writes it at the next save.</source>
            <translation>Importato, non ancora sul disco: KelvorTrevix lo scrive al prossimo salvataggio.</translation>
        </message>
        <message>
            <source>Imported, not on disk yet: KelvorTrevix writes it once Git is done.</source>
            <translation>Importato, non ancora sul disco: KelvorTrevix lo scrive quando Git ha finito.</translation>
        </message>
        <message>
            <source>Importing…</source>
            <translation>Importazione…</translation>
        </message>
        <message>
            <source>Import…</source>
            <translation>Importa…</translation>
        </message>
        <message>
            <source>In conflict</source>
            <translation>In conflitto</translation>
        </message>
        <message>
            <source>In the other environments the value stays empty until you enter one.</source>
            <translation>Negli altri ambienti il valore resta vuoto finché non ne inserisci uno.</translation>
        </message>
        <message>
            <source>In the other environments the values stay empty until you enter them.</source>
            <translation>Negli altri ambienti i valori restano vuoti finché non li inserisci.</translation>
        </message>
        <message>
            <source>Inherit auth from parent</source>
            <translation>Eredita dal genitore</translation>
        </message>
        <message>
            <source>Inherit from parent</source>
            <translation>Eredita dal genitore</translation>
        </message>
        <message>
            <source>Is a symbolic link, which isn’t read. Put the file or folder itself here instead.</source>
            <translation>È un collegamento simbolico, che non viene letto. Metti qui il file o la cartella stessa.</translation>
        </message>
        <message>
            <source>Is this the broker’s MQTT port?</source>
            <translation>È questa la porta MQTT del broker?</translation>
        </message>
        <message>
            <source>Is this the broker’s MQTT port? A broker that only speaks MQTT 3.1.1 closes on MQTT 5: try 3.1.1 in Settings.</source>
            <translation>È questa la porta MQTT del broker? Un broker che parla solo MQTT 3.1.1 chiude con MQTT 5: prova 3.1.1 nelle Impostazioni.</translation>
        </message>
        <message>
            <source>Isn’t a valid KelvorTrevix file.</source>
            <translation>Non è un file di KelvorTrevix valido.</translation>
        </message>
        <message>
            <source>It changes data, so KelvorTrevix asks you first.</source>
            <translation>Modifica dei dati, quindi KelvorTrevix te lo chiede prima.</translation>
        </message>
        <message>
            <source>It couldn’t be written as Collection v3: %1.</source>
            <translation>Non si è potuto scrivere come Collection v3: %1.</translation>
        </message>
        <message>
            <source>It deletes %1 requests: %2.</source>
            <translation>Elimina %1 richieste: %2.</translation>
        </message>
        <message>
            <source>It deletes 1 request: %1.</source>
            <translation>Elimina 1 richiesta: %1.</translation>
        </message>
        <message>
            <source>It stays on this computer until you publish it.</source>
            <translation>Resta su questo computer finché non lo pubblichi.</translation>
        </message>
        <message>
            <source>It stays on this computer until you push.</source>
            <translation>Resta su questo computer finché non fai il push.</translation>
        </message>
        <message>
            <source>It was never committed, so it can’t be recovered.</source>
            <translation>Non è mai stato nel commit, quindi non si può recuperare.</translation>
        </message>
        <message>
            <source>It was never published.</source>
            <translation>Non è mai stato pubblicato.</translation>
        </message>
        <message>
            <source>Item %1 of the collection can’t be read. Fix it in a text editor.</source>
            <translation>L’elemento %1 della collezione non si può leggere. Correggilo in un editor di testo.</translation>
        </message>
        <message>
            <source>Its file goes away from the repository. You can get it back from git until you commit.</source>
            <translation>Il suo file sparisce dal repository. Puoi recuperarlo da git finché non fai il commit.</translation>
        </message>
        <message>
            <source>Its file takes the new name. Characters a file name can’t have become “-”, and the full name is written inside.</source>
            <translation>Il suo file prende il nuovo nome. I caratteri che un nome di file non può avere diventano “-”, e il nome completo è scritto all’interno.</translation>
        </message>
        <message>
            <source>Its file, %1, stays where it is: only the mock’s settings on this computer go.</source>
            <translation>Il suo file, %1, resta dov’è: vanno via solo le impostazioni del mock su questo computer.</translation>
        </message>
        <message>
            <source>Its folder goes away from the repository. You can get it back from git until you commit.</source>
            <translation>La sua cartella sparisce dal repository. Puoi recuperarla da git finché non fai il commit.</translation>
        </message>
        <message>
            <source>Its settings file starts another copy of KelvorTrevix. Update it to use this one.</source>
            <translation>Il suo file di impostazioni avvia un’altra copia di KelvorTrevix. Aggiornalo per usare questa.</translation>
        </message>
        <message>
            <source>Its tests passed</source>
            <translation>I suoi test sono riusciti</translation>
        </message>
        <message>
            <source>JSON</source>
            <translation>JSON</translation>
        </message>
        <message>
            <source>JSON value check</source>
            <translation>Controllo del valore JSON</translation>
        </message>
        <message>
            <source>JavaScript</source>
            <translation>JavaScript</translation>
        </message>
        <message>
            <source>JavaScript – fetch</source>
            <translation>JavaScript – fetch</translation>
        </message>
        <message>
            <source>Keep</source>
            <translation>Conserva</translation>
        </message>
        <message>
            <source>Keep Mine</source>
            <translation>Tieni la mia</translation>
        </message>
        <message>
            <source>Keep My Edits</source>
            <translation>Tieni le mie modifiche</translation>
        </message>
        <message>
            <source>Keep alive timeout</source>
            <translation>Timeout del keep alive</translation>
        </message>
        <message>
            <source>Keeps the last 10,000 messages while the tab is open.</source>
            <translation>Conserva gli ultimi 10.000 messaggi finché la scheda è aperta.</translation>
        </message>
        <message>
            <source>KelvorTrevix can’t listen for the AI apps: %1.</source>
            <translation>KelvorTrevix non può restare in ascolto delle app AI: %1.</translation>
        </message>
        <message>
            <source>KelvorTrevix can’t send this kind of authorization yet: the request goes without it.</source>
            <translation>KelvorTrevix non sa ancora inviare questo tipo di autorizzazione: la richiesta parte senza.</translation>
        </message>
        <message>
            <source>KelvorTrevix changes language when it relaunches.</source>
            <translation>KelvorTrevix cambia lingua quando si riavvia.</translation>
        </message>
        <message>
            <source>KelvorTrevix couldn’t put back your changes not committed. They’re kept in git’s stash as “%1”: git stash list in a terminal shows it.</source>
            <translation>KelvorTrevix non è riuscito a rimettere le tue modifiche non nel commit. Sono conservate nello stash di git come “%1”: git stash list in un terminale lo mostra.</translation>
        </message>
        <message>
            <source>KelvorTrevix doesn’t look for updates by itself and sends nothing to check for them: new versions come from your system’s package manager.</source>
            <translation>KelvorTrevix non cerca aggiornamenti da solo e non invia nulla per cercarli: le nuove versioni arrivano dal gestore di pacchetti del sistema.</translation>
        </message>
        <message>
            <source>KelvorTrevix gets its updates from your system’s package manager. Update it there to get the newest version.</source>
            <translation>KelvorTrevix riceve gli aggiornamenti dal gestore di pacchetti del sistema. Aggiornalo lì per avere la versione più recente.</translation>
        </message>
        <message>
            <source>KelvorTrevix includes the following open source software.</source>
            <translation>KelvorTrevix include il seguente software open source.</translation>
        </message>
        <message>
            <source>KelvorTrevix is distributed free of charge in the hope that it will be useful, but as it is and without any warranty. Its makers are not liable for any damage that arises from its use, including loss of data and interruptions of work. This exclusion applies as far as the law permits and leaves your rights as a consumer untouched.</source>
            <translation>KelvorTrevix è distribuito gratuitamente nella speranza che sia utile, ma così com’è e senza alcuna garanzia. I suoi autori non rispondono di alcun danno derivante dal suo uso, compresi la perdita di dati e le interruzioni del lavoro. Questa esclusione vale nei limiti consentiti dalla legge e lascia intatti i tuoi diritti di consumatore.</translation>
        </message>
        <message>
            <source>KelvorTrevix is free. Before you use it, read and accept the terms of use.</source>
            <translation>KelvorTrevix è gratuito. Prima di usarlo, leggi e accetta le condizioni d’uso.</translation>
        </message>
        <message>
            <source>KelvorTrevix is free. If you find it useful, you can support the project by buying me a coffee.</source>
            <translation>KelvorTrevix è gratuito. Se ti è utile, puoi sostenere il progetto offrendomi un caffè.</translation>
        </message>
        <message>
            <source>KelvorTrevix is free. If you’d like to support the project and help us keep it maintained, you can buy us a coffee.</source>
            <translation>KelvorTrevix è gratuito. Se vuoi sostenere il progetto e aiutarci a mantenerlo, puoi offrirci un caffè.</translation>
        </message>
        <message>
            <source>KelvorTrevix is made by Kelvor and is free to use.</source>
            <translation>KelvorTrevix è fatto da Kelvor ed è gratuito.</translation>
        </message>
        <message>
            <source>KelvorTrevix looked for it at %1. Choose where it is now, or take the space off the list: no file is deleted.</source>
            <translation>KelvorTrevix l’ha cercata in %1. Scegli dove si trova ora, oppure togli lo spazio dall’elenco: nessun file viene eliminato.</translation>
        </message>
        <message>
            <source>Kept from the import. KelvorTrevix doesn’t send this type yet.</source>
            <translation>Mantenuto dall’importazione. KelvorTrevix non invia ancora questo tipo.</translation>
        </message>
        <message>
            <source>Key</source>
            <translation>Chiave</translation>
        </message>
        <message>
            <source>Language</source>
            <translation>Lingua</translation>
        </message>
        <message>
            <source>Last Will</source>
            <translation>Ultime volontà</translation>
        </message>
        <message>
            <source>Last Will: </source>
            <translation>Last Will: </translation>
        </message>
        <message>
            <source>Last changed by %1 · %2 · “%3”</source>
            <translation>Ultima modifica di %1 · %2 · “%3”</translation>
        </message>
        <message>
            <source>Leave them on %1</source>
            <translation>Lasciale su %1</translation>
        </message>
        <message>
            <source>Listening</source>
            <translation>In ascolto</translation>
        </message>
        <message>
            <source>Loading the service…</source>
            <translation>Caricamento del servizio…</translation>
        </message>
        <message>
            <source>Locate “%1”…</source>
            <translation>Trova “%1”…</translation>
        </message>
        <message>
            <source>Locate…</source>
            <translation>Trova…</translation>
        </message>
        <message>
            <source>Log each message</source>
            <translation>Registra ogni messaggio</translation>
        </message>
        <message>
            <source>Log the message</source>
            <translation>Registra il messaggio</translation>
        </message>
        <message>
            <source>Log to the console</source>
            <translation>Registra nella console</translation>
        </message>
        <message>
            <source>Lowest 2xx → %1</source>
            <translation>2xx più bassa → %1</translation>
        </message>
        <message>
            <source>MQTT</source>
            <translation>MQTT</translation>
        </message>
        <message>
            <source>MQTT 3.1.1 needs a Client ID to keep the session. Enter one in Settings, or turn on Clean start.</source>
            <translation>MQTT 3.1.1 ha bisogno di un ID client per mantenere la sessione. Inseriscine uno nelle Impostazioni o attiva Clean start.</translation>
        </message>
        <message>
            <source>MQTT 3.1.1 sends a password only with a username. Enter the username in Authorization.</source>
            <translation>MQTT 3.1.1 invia una password solo con un nome utente. Inserisci il nome utente in Autorizzazione.</translation>
        </message>
        <message>
            <source>MQTT 5 properties</source>
            <translation>Proprietà MQTT 5</translation>
        </message>
        <message>
            <source>MQTT publishes to a topic: enter the topic and the message.</source>
            <translation>MQTT pubblica su un topic: inserisci il topic e il messaggio.</translation>
        </message>
        <message>
            <source>Main Window</source>
            <translation>Finestra principale</translation>
        </message>
        <message>
            <source>Malformed packet</source>
            <translation>Pacchetto malformato</translation>
        </message>
        <message>
            <source>Manage Cookies…</source>
            <translation>Gestisci cookie…</translation>
        </message>
        <message>
            <source>Manage cookies</source>
            <translation>Gestisci i cookie</translation>
        </message>
        <message>
            <source>Maximum connect time</source>
            <translation>Tempo massimo di connessione</translation>
        </message>
        <message>
            <source>Message</source>
            <translation>Messaggio</translation>
        </message>
        <message>
            <source>Message field has a value</source>
            <translation>Il campo del messaggio ha un valore</translation>
        </message>
        <message>
            <source>Message has a field</source>
            <translation>Il messaggio ha un campo</translation>
        </message>
        <message>
            <source>Message rate too high</source>
            <translation>Frequenza dei messaggi troppo alta</translation>
        </message>
        <message>
            <source>Messages match a JSON schema</source>
            <translation>I messaggi rispettano uno schema JSON</translation>
        </message>
        <message>
            <source>Metadata</source>
            <translation>Metadati</translation>
        </message>
        <message>
            <source>Metadata %1</source>
            <translation>Metadati %1</translation>
        </message>
        <message>
            <source>Metadata added</source>
            <translation>Metadati aggiunti</translation>
        </message>
        <message>
            <source>Metadata removed</source>
            <translation>Metadati rimossi</translation>
        </message>
        <message>
            <source>Metadata “%1” ends in -bin, so its value must be Base64.</source>
            <translation>I metadati “%1” finiscono in -bin, quindi il loro valore deve essere Base64.</translation>
        </message>
        <message>
            <source>Metadata “%1” isn’t a valid gRPC key: use lower-case letters, digits, “-”, “_” and “.”.</source>
            <translation>I metadati “%1” non sono una chiave gRPC valida: usa lettere minuscole, cifre, “-”, “_” e “.”.</translation>
        </message>
        <message>
            <source>Method</source>
            <translation>Metodo</translation>
        </message>
        <message>
            <source>Mock «%1» created, and the collection imported.</source>
            <translation>Mock «%1» creato e collezione importata.</translation>
        </message>
        <message>
            <source>Mock · %1</source>
            <translation>Mock · %1</translation>
        </message>
        <message>
            <source>Mocks</source>
            <translation>Mock</translation>
        </message>
        <message>
            <source>More sections</source>
            <translation>Altre sezioni</translation>
        </message>
        <message>
            <source>Move Password</source>
            <translation>Sposta la password</translation>
        </message>
        <message>
            <source>Move Passwords</source>
            <translation>Sposta le password</translation>
        </message>
        <message>
            <source>Move To</source>
            <translation>Sposta in</translation>
        </message>
        <message>
            <source>Move Token</source>
            <translation>Sposta il token</translation>
        </message>
        <message>
            <source>Move Tokens</source>
            <translation>Sposta i token</translation>
        </message>
        <message>
            <source>Move the password to a secret variable</source>
            <translation>Sposta la password in una variabile segreta</translation>
        </message>
        <message>
            <source>Move the passwords to secret variables</source>
            <translation>Sposta le password in variabili segrete</translation>
        </message>
        <message>
            <source>Move the token or password to a secret variable first, or choose Commit Anyway.</source>
            <translation>Prima sposta il token o la password in una variabile segreta, oppure scegli Fai il commit comunque.</translation>
        </message>
        <message>
            <source>Move the token to a secret variable</source>
            <translation>Sposta il token in una variabile segreta</translation>
        </message>
        <message>
            <source>Move the tokens to secret variables</source>
            <translation>Sposta i token in variabili segrete</translation>
        </message>
        <message>
            <source>Moved</source>
            <translation>Spostato</translation>
        </message>
        <message>
            <source>Moving…</source>
            <translation>Spostamento…</translation>
        </message>
        <message>
            <source>My Collection</source>
            <translation>La mia collezione</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nome</translation>
        </message>
        <message>
            <source>Name the collection’s folder and choose where it goes, such as postman/collections in a repository.</source>
            <translation>Dai un nome alla cartella della collezione e scegli dove va, come postman/collections in un repository.</translation>
        </message>
        <message>
            <source>New</source>
            <translation>Nuovo</translation>
        </message>
        <message>
            <source>New %1</source>
            <translation>Nuovo %1</translation>
        </message>
        <message>
            <source>New %1 connection</source>
            <translation>Nuova connessione %1</translation>
        </message>
        <message>
            <source>New Branch…</source>
            <translation>Nuovo branch…</translation>
        </message>
        <message>
            <source>New Collection</source>
            <translation>Nuova collezione</translation>
        </message>
        <message>
            <source>New Connection</source>
            <translation>Nuova connessione</translation>
        </message>
        <message>
            <source>New Environment</source>
            <translation>Nuovo ambiente</translation>
        </message>
        <message>
            <source>New Folder</source>
            <translation>Nuova cartella</translation>
        </message>
        <message>
            <source>New Message</source>
            <translation>Nuovo messaggio</translation>
        </message>
        <message>
            <source>New Request</source>
            <translation>Nuova richiesta</translation>
        </message>
        <message>
            <source>New Request Tab</source>
            <translation>Nuova scheda richiesta</translation>
        </message>
        <message>
            <source>New collection</source>
            <translation>Nuova collezione</translation>
        </message>
        <message>
            <source>New environment</source>
            <translation>Nuovo ambiente</translation>
        </message>
        <message>
            <source>New folder</source>
            <translation>Nuova cartella</translation>
        </message>
        <message>
            <source>New on this computer, never committed.</source>
            <translation>Nuovo su questo computer, mai incluso in un commit.</translation>
        </message>
        <message>
            <source>New request</source>
            <translation>Nuova richiesta</translation>
        </message>
        <message>
            <source>New request tab (Ctrl+T)</source>
            <translation>Nuova scheda richiesta (Ctrl+T)</translation>
        </message>
        <message>
            <source>New, never committed</source>
            <translation>Nuovo, mai nel commit</translation>
        </message>
        <message>
            <source>No %1 from the broker within %2 s.</source>
            <translation>Nessun %1 dal broker entro %2 s.</translation>
        </message>
        <message>
            <source>No .proto files there.</source>
            <translation>Nessun file .proto lì.</translation>
        </message>
        <message>
            <source>No 2xx → %1</source>
            <translation>Nessuna 2xx → %1</translation>
        </message>
        <message>
            <source>No Ack for “%1” within %2</source>
            <translation>Nessun Ack per “%1” entro %2</translation>
        </message>
        <message>
            <source>No Auth</source>
            <translation>Nessuna autenticazione</translation>
        </message>
        <message>
            <source>No Branch</source>
            <translation>nessun branch</translation>
        </message>
        <message>
            <source>No Environment</source>
            <translation>Nessun ambiente</translation>
        </message>
        <message>
            <source>No Socket.IO server at %1 on this address (HTTP %2). Check the address and Handshake path in Settings.</source>
            <translation>Nessun server Socket.IO su %1 a questo indirizzo (HTTP %2). Controlla l’indirizzo e il percorso dell’handshake nelle Impostazioni.</translation>
        </message>
        <message>
            <source>No Socket.IO server at %1 on this address. Check the address and Handshake path in Settings.</source>
            <translation>Nessun server Socket.IO su %1 a questo indirizzo. Controlla l’indirizzo e il percorso dell’handshake nelle Impostazioni.</translation>
        </message>
        <message>
            <source>No answer to the ping within %1 s.</source>
            <translation>Nessuna risposta al ping entro %1 s.</translation>
        </message>
        <message>
            <source>No answer to the subscription to %1 within %2 s.</source>
            <translation>Nessuna risposta all’iscrizione a %1 entro %2 s.</translation>
        </message>
        <message>
            <source>No answer to unsubscribing from %1 within %2 s.</source>
            <translation>Nessuna risposta alla disiscrizione da %1 entro %2 s.</translation>
        </message>
        <message>
            <source>No answer within %1 (Deadline in Settings).</source>
            <translation>Nessuna risposta entro %1 (Scadenza nelle Impostazioni).</translation>
        </message>
        <message>
            <source>No answer within %1.</source>
            <translation>Nessuna risposta entro %1.</translation>
        </message>
        <message>
            <source>No arguments: the event goes alone. Add one with +.</source>
            <translation>Nessun argomento: l’evento parte da solo. Aggiungine uno con +.</translation>
        </message>
        <message>
            <source>No branch to push</source>
            <translation>Nessun branch di cui fare il push</translation>
        </message>
        <message>
            <source>No call yet</source>
            <translation>Ancora nessuna chiamata</translation>
        </message>
        <message>
            <source>No collection or environment files in this repository. Choose a collection file, or create a folder for a team space in it, such as api.</source>
            <translation>Nessun file di collezione o di ambiente in questo repository. Scegli un file di collezione, oppure crea al suo interno una cartella per uno spazio del team, per esempio api.</translation>
        </message>
        <message>
            <source>No collections</source>
            <translation>Nessuna collezione</translation>
        </message>
        <message>
            <source>No commit has this item yet.</source>
            <translation>Nessun commit ha ancora questo elemento.</translation>
        </message>
        <message>
            <source>No cookies</source>
            <translation>Nessun cookie</translation>
        </message>
        <message>
            <source>No cookies yet</source>
            <translation>Ancora nessun cookie</translation>
        </message>
        <message>
            <source>No credentials: the file asks for them</source>
            <translation>Nessuna credenziale: il file le chiede</translation>
        </message>
        <message>
            <source>No matching subscribers</source>
            <translation>Nessun iscritto corrispondente</translation>
        </message>
        <message>
            <source>No operation in the file matches %1 %2. The answer lists the ones there are.</source>
            <translation>Nessuna operazione nel file corrisponde a %1 %2. La risposta elenca quelle presenti.</translation>
        </message>
        <message>
            <source>No operation matches</source>
            <translation>Nessuna operazione corrisponde</translation>
        </message>
        <message>
            <source>No parent sets auth: the request is sent without it.</source>
            <translation>Nessun genitore imposta l’autenticazione: la richiesta viene inviata senza.</translation>
        </message>
        <message>
            <source>No ping from the server within %1.</source>
            <translation>Nessun ping dal server entro %1.</translation>
        </message>
        <message>
            <source>No preview for this content</source>
            <translation>Nessuna anteprima per questo contenuto</translation>
        </message>
        <message>
            <source>No response yet</source>
            <translation>Ancora nessuna risposta</translation>
        </message>
        <message>
            <source>No server for this repository</source>
            <translation>Nessun server per questo repository</translation>
        </message>
        <message>
            <source>No subscription existed</source>
            <translation>Non esisteva alcuna iscrizione</translation>
        </message>
        <message>
            <source>No tests</source>
            <translation>Nessun test</translation>
        </message>
        <message>
            <source>None</source>
            <translation>Nessuno</translation>
        </message>
        <message>
            <source>Not Checked</source>
            <translation>Non verificato</translation>
        </message>
        <message>
            <source>Not Now</source>
            <translation>Non ora</translation>
        </message>
        <message>
            <source>Not authorized</source>
            <translation>Non autorizzato</translation>
        </message>
        <message>
            <source>Not connected</source>
            <translation>Non connesso</translation>
        </message>
        <message>
            <source>Not connected.</source>
            <translation>Non connesso.</translation>
        </message>
        <message>
            <source>Not defined</source>
            <translation>Non definita</translation>
        </message>
        <message>
            <source>Not defined. Add it to the collection, the environment or Globals.</source>
            <translation>Non definita. Aggiungila alla collezione, all’ambiente o alle Globali.</translation>
        </message>
        <message>
            <source>Not included, as a Collection v3 file has no place for them: %1.</source>
            <translation>Non inclusi, perché un file Collection v3 non ha posto per loro: %1.</translation>
        </message>
        <message>
            <source>Not on %1 yet</source>
            <translation>Non ancora su %1</translation>
        </message>
        <message>
            <source>Not on this branch</source>
            <translation>Non su questo branch</translation>
        </message>
        <message>
            <source>Not on this branch.</source>
            <translation>Non su questo branch.</translation>
        </message>
        <message>
            <source>Not sent if you don’t answer in %1 s.</source>
            <translation>Non inviata se non rispondi entro %1 s.</translation>
        </message>
        <message>
            <source>Not sent: </source>
            <translation>Non inviato: </translation>
        </message>
        <message>
            <source>Not subscribed to %1: %2</source>
            <translation>Non iscritto a %1: %2</translation>
        </message>
        <message>
            <source>Not subscribed to “%1”: %2</source>
            <translation>Non iscritto a “%1”: %2</translation>
        </message>
        <message>
            <source>Nothing answers on %1: the connection was refused. Check the address and the port.</source>
            <translation>Nulla risponde su %1: la connessione è stata rifiutata. Controlla l’indirizzo e la porta.</translation>
        </message>
        <message>
            <source>Nothing answers on %target: the connection was refused. Check the address and the port.</source>
            <translation>Nulla risponde su %target: la connessione è stata rifiutata. Controlla l’indirizzo e la porta.</translation>
        </message>
        <message>
            <source>Nothing logged yet</source>
            <translation>Ancora nessuna riga</translation>
        </message>
        <message>
            <source>Nothing matches.</source>
            <translation>Nessun risultato.</translation>
        </message>
        <message>
            <source>Nothing new on %1.</source>
            <translation>Niente di nuovo su %1.</translation>
        </message>
        <message>
            <source>Nothing to push: %1 already has every commit.</source>
            <translation>Niente da inviare: %1 ha già tutti i commit.</translation>
        </message>
        <message>
            <source>Nothing was lost.</source>
            <translation>Non si è perso nulla.</translation>
        </message>
        <message>
            <source>Nothing was lost. Here is what git said:</source>
            <translation>Non si è perso nulla. Ecco cosa ha detto git:</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Off</source>
            <translation>Disattivo</translation>
        </message>
        <message>
            <source>On</source>
            <translation>Attivo</translation>
        </message>
        <message>
            <source>On %1, with your choices. They stay not committed.</source>
            <translation>Su %1, con le tue scelte. Restano fuori dal commit.</translation>
        </message>
        <message>
            <source>On message</source>
            <translation>A ogni messaggio</translation>
        </message>
        <message>
            <source>On message didn’t run for 1 message: it came faster than the script could keep up.</source>
            <translation>A ogni messaggio non è stato eseguito per 1 messaggio: è arrivato più in fretta di quanto lo script riuscisse a seguire.</translation>
        </message>
        <message>
            <source>On message didn’t run for %1 messages: they came faster than the script could keep up.</source>
            <translation>A ogni messaggio non è stato eseguito per %1 messaggi: sono arrivati più in fretta di quanto lo script riuscisse a seguire.</translation>
        </message>
        <message>
            <source>On message script</source>
            <translation>Script A ogni messaggio</translation>
        </message>
        <message>
            <source>One is %1, which KelvorTrevix can’t open: its file goes too.</source>
            <translation>Uno è %1, che KelvorTrevix non sa aprire: anche il suo file viene tolto.</translation>
        </message>
        <message>
            <source>Only %1 on this path</source>
            <translation>Solo %1 su questo percorso</translation>
        </message>
        <message>
            <source>Only MQTT connections publish to topics.</source>
            <translation>Solo le connessioni MQTT pubblicano su topic.</translation>
        </message>
        <message>
            <source>Only Socket.IO connections send events.</source>
            <translation>Solo le connessioni Socket.IO inviano eventi.</translation>
        </message>
        <message>
            <source>Only bytes go on this connection.</source>
            <translation>Su questa connessione passano solo byte.</translation>
        </message>
        <message>
            <source>Only gRPC calls send protobuf messages.</source>
            <translation>Solo le chiamate gRPC inviano messaggi protobuf.</translation>
        </message>
        <message>
            <source>Only on %1</source>
            <translation>Solo su %1</translation>
        </message>
        <message>
            <source>Only on this computer</source>
            <translation>Solo su questo computer</translation>
        </message>
        <message>
            <source>Open</source>
            <translation>Apri</translation>
        </message>
        <message>
            <source>Open Folder</source>
            <translation>Apri cartella</translation>
        </message>
        <message>
            <source>Open Request</source>
            <translation>Apri richiesta</translation>
        </message>
        <message>
            <source>Open connections close and running mocks stop.</source>
            <translation>Le connessioni aperte si chiudono e i mock in esecuzione si fermano.</translation>
        </message>
        <message>
            <source>Open in Tab</source>
            <translation>Apri in una scheda</translation>
        </message>
        <message>
            <source>Opening the space…</source>
            <translation>Apertura dello spazio…</translation>
        </message>
        <message>
            <source>Opens %1 in your browser.</source>
            <translation>Apre %1 nel browser.</translation>
        </message>
        <message>
            <source>Or paste a cURL command, raw JSON or an OpenAPI file</source>
            <translation>Oppure incolla un comando cURL, JSON grezzo o un file OpenAPI</translation>
        </message>
        <message>
            <source>PASS</source>
            <translation>SUPERATO</translation>
        </message>
        <message>
            <source>Packet identifier in use</source>
            <translation>Identificatore di pacchetto in uso</translation>
        </message>
        <message>
            <source>Packet identifier not found</source>
            <translation>Identificatore di pacchetto non trovato</translation>
        </message>
        <message>
            <source>Packet too large</source>
            <translation>Pacchetto troppo grande</translation>
        </message>
        <message>
            <source>Params</source>
            <translation>Parametri</translation>
        </message>
        <message>
            <source>Parser: expected all keys to be unique but found the following duplicated key(s): </source>
            <translation>Parser: tutte le chiavi dovrebbero essere uniche, ma queste chiavi sono duplicate: </translation>
        </message>
        <message>
            <source>Passed</source>
            <translation>Superato</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Password</translation>
        </message>
        <message>
            <source>Password or token</source>
            <translation>Password o token</translation>
        </message>
        <message>
            <source>Path</source>
            <translation>Percorso</translation>
        </message>
        <message>
            <source>Path variable</source>
            <translation>Variabile di percorso</translation>
        </message>
        <message>
            <source>Path variable added</source>
            <translation>Variabile di percorso aggiunta</translation>
        </message>
        <message>
            <source>Path variable removed</source>
            <translation>Variabile di percorso rimossa</translation>
        </message>
        <message>
            <source>Payload</source>
            <translation>Payload</translation>
        </message>
        <message>
            <source>Payload format invalid</source>
            <translation>Formato del payload non valido</translation>
        </message>
        <message>
            <source>Personal</source>
            <translation>Personale</translation>
        </message>
        <message>
            <source>Personal access token</source>
            <translation>Token di accesso personale</translation>
        </message>
        <message>
            <source>Personal space folder</source>
            <translation>Cartella dello spazio personale</translation>
        </message>
        <message>
            <source>Pick a version for each field.</source>
            <translation>Scegli una versione per ogni campo.</translation>
        </message>
        <message>
            <source>Port %1 is in use by another app.</source>
            <translation>La porta %1 è usata da un’altra app.</translation>
        </message>
        <message>
            <source>Position</source>
            <translation>Posizione</translation>
        </message>
        <message>
            <source>Post-response</source>
            <translation>Post-risposta</translation>
        </message>
        <message>
            <source>Post-response script</source>
            <translation>Script post-risposta</translation>
        </message>
        <message>
            <source>Pre-request</source>
            <translation>Pre-richiesta</translation>
        </message>
        <message>
            <source>Pre-request script</source>
            <translation>Script pre-richiesta</translation>
        </message>
        <message>
            <source>Pretty</source>
            <translation>Formattato</translation>
        </message>
        <message>
            <source>Preview</source>
            <translation>Anteprima</translation>
        </message>
        <message>
            <source>Privacy</source>
            <translation>Privacy</translation>
        </message>
        <message>
            <source>Problem with KelvorTrevix %1</source>
            <translation>Problema con KelvorTrevix %1</translation>
        </message>
        <message>
            <source>Properties</source>
            <translation>Proprietà</translation>
        </message>
        <message>
            <source>Protocol error</source>
            <translation>Errore di protocollo</translation>
        </message>
        <message>
            <source>Protocol: %1</source>
            <translation>Protocollo: %1</translation>
        </message>
        <message>
            <source>Publish Branch</source>
            <translation>Pubblica branch</translation>
        </message>
        <message>
            <source>Publish as %1</source>
            <translation>Pubblica come %1</translation>
        </message>
        <message>
            <source>Publish the message (Ctrl+Return)</source>
            <translation>Pubblica il messaggio (Ctrl+Invio)</translation>
        </message>
        <message>
            <source>Published %1 on %2. Pull and Push now follow %3.</source>
            <translation>%1 pubblicato su %2. Pull e push ora seguono %3.</translation>
        </message>
        <message>
            <source>Published %1 on %2. The team can now pull it.</source>
            <translation>%1 pubblicato su %2. Il team ora può farne il pull.</translation>
        </message>
        <message>
            <source>Pull</source>
            <translation>Pull</translation>
        </message>
        <message>
            <source>Pull %1</source>
            <translation>Pull %1</translation>
        </message>
        <message>
            <source>Pull %1 · ↑%2</source>
            <translation>Pull %1 · ↑%2</translation>
        </message>
        <message>
            <source>Pull Failed</source>
            <translation>Pull non riuscito</translation>
        </message>
        <message>
            <source>Pull and push with %1</source>
            <translation>Pull e push con %1</translation>
        </message>
        <message>
            <source>Pull cancelled. Everything is as it was before.</source>
            <translation>Pull annullato. Tutto è com’era prima.</translation>
        </message>
        <message>
            <source>Pull cancelled. Some of your changes meet edits you made meanwhile: choose which to keep.</source>
            <translation>Pull annullato. Alcune delle tue modifiche incontrano modifiche fatte nel frattempo: scegli quali tenere.</translation>
        </message>
        <message>
            <source>Pull finished.</source>
            <translation>Pull completato.</translation>
        </message>
        <message>
            <source>Pull stopped on %1 conflicts</source>
            <translation>Il pull si è fermato su %1 conflitti</translation>
        </message>
        <message>
            <source>Pull stopped on %1 conflicts.</source>
            <translation>Il pull si è fermato su %1 conflitti.</translation>
        </message>
        <message>
            <source>Pull stopped on %1 conflicts. Choose which version to keep.</source>
            <translation>Il pull si è fermato su %1 conflitti. Scegli quale versione tenere.</translation>
        </message>
        <message>
            <source>Pull stopped on a conflict</source>
            <translation>Il pull si è fermato su un conflitto</translation>
        </message>
        <message>
            <source>Pull stopped on a conflict in a code file. Resolve it in your editor: KelvorTrevix finishes the pull after.</source>
            <translation>Il pull si è fermato su un conflitto in un file di codice. Risolvilo nel tuo editor: poi KelvorTrevix completa il pull.</translation>
        </message>
        <message>
            <source>Pull stopped on a conflict.</source>
            <translation>Il pull si è fermato su un conflitto.</translation>
        </message>
        <message>
            <source>Pull stopped on a conflict. Choose which version to keep.</source>
            <translation>Il pull si è fermato su un conflitto. Scegli quale versione tenere.</translation>
        </message>
        <message>
            <source>Pull takes the commits of %1, but Push would send yours to %2, so they’d never reach %1. Publish “%3” as a branch of its own: Pull and Push then follow %2. To push to %1 instead, use a terminal.</source>
            <translation>Il pull prende i commit di %1, ma il push invierebbe i tuoi a %2, quindi non arriverebbero mai a %1. Pubblica “%3” come branch a sé: pull e push seguiranno allora %2. Per fare invece il push su %1, usa un terminale.</translation>
        </message>
        <message>
            <source>Pulled %1 commits from %2.</source>
            <translation>Ricevuti %1 commit da %2.</translation>
        </message>
        <message>
            <source>Pulled 1 commit from %1.</source>
            <translation>Ricevuto 1 commit da %1.</translation>
        </message>
        <message>
            <source>Pulling…</source>
            <translation>Pull in corso…</translation>
        </message>
        <message>
            <source>Push</source>
            <translation>Push</translation>
        </message>
        <message>
            <source>Push %1</source>
            <translation>Push %1</translation>
        </message>
        <message>
            <source>Push %1 · %2 code commits</source>
            <translation>Push %1 · %2 commit del codice</translation>
        </message>
        <message>
            <source>Push %1 · 1 code commit</source>
            <translation>Push %1 · 1 commit del codice</translation>
        </message>
        <message>
            <source>Push Failed</source>
            <translation>Push non riuscito</translation>
        </message>
        <message>
            <source>Pushed %1 commits to %2.</source>
            <translation>Inviati %1 commit a %2.</translation>
        </message>
        <message>
            <source>Pushed 1 commit to %1.</source>
            <translation>Inviato 1 commit a %1.</translation>
        </message>
        <message>
            <source>Pushing…</source>
            <translation>Push in corso…</translation>
        </message>
        <message>
            <source>Python – requests</source>
            <translation>Python – requests</translation>
        </message>
        <message>
            <source>QoS</source>
            <translation>QoS</translation>
        </message>
        <message>
            <source>QoS %1 at most</source>
            <translation>QoS %1 al massimo</translation>
        </message>
        <message>
            <source>QoS 3</source>
            <translation>QoS 3</translation>
        </message>
        <message>
            <source>QoS not supported</source>
            <translation>QoS non supportata</translation>
        </message>
        <message>
            <source>Query param</source>
            <translation>Parametro di query</translation>
        </message>
        <message>
            <source>Query param added</source>
            <translation>Parametro di query aggiunto</translation>
        </message>
        <message>
            <source>Query param removed</source>
            <translation>Parametro di query rimosso</translation>
        </message>
        <message>
            <source>Quit</source>
            <translation>Esci</translation>
        </message>
        <message>
            <source>Quit %1</source>
            <translation>Esci da %1</translation>
        </message>
        <message>
            <source>Quit Without Saving</source>
            <translation>Esci senza salvare</translation>
        </message>
        <message>
            <source>Quota exceeded</source>
            <translation>Quota superata</translation>
        </message>
        <message>
            <source>Raw</source>
            <translation>Grezzo</translation>
        </message>
        <message>
            <source>Read the Terms of Use</source>
            <translation>Leggi le condizioni d’uso</translation>
        </message>
        <message>
            <source>Read the files changed on disk.</source>
            <translation>Letti i file cambiati su disco.</translation>
        </message>
        <message>
            <source>Reading changes from disk…</source>
            <translation>Lettura delle modifiche dal disco…</translation>
        </message>
        <message>
            <source>Reading the history…</source>
            <translation>Lettura della cronologia…</translation>
        </message>
        <message>
            <source>Reading…</source>
            <translation>Lettura…</translation>
        </message>
        <message>
            <source>Ready</source>
            <translation>Pronto</translation>
        </message>
        <message>
            <source>Reason code 0x%1</source>
            <translation>Codice motivo 0x%1</translation>
        </message>
        <message>
            <source>Reason from the server: “%1”</source>
            <translation>Motivo dal server: “%1”</translation>
        </message>
        <message>
            <source>Receive maximum exceeded</source>
            <translation>Massimo di ricezione superato</translation>
        </message>
        <message>
            <source>Receive: keep this running.</source>
            <translation>Ricevi: lascialo in esecuzione.</translation>
        </message>
        <message>
            <source>Received</source>
            <translation>Ricevuti</translation>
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
            <source>Reflection failed: </source>
            <translation>Reflection non riuscita: </translation>
        </message>
        <message>
            <source>Reflection stopped: the server names more than %1 files. Import its .proto files instead (Service Definition › .proto Files).</source>
            <translation>Reflection interrotta: il server nomina più di %1 file. Importa invece i suoi file .proto (Definizione del servizio › File .proto).</translation>
        </message>
        <message>
            <source>Reflection stopped: the server’s answers come to more than %1 MB. Import its .proto files instead (Service Definition › .proto Files).</source>
            <translation>Reflection interrotta: le risposte del server superano %1 MB. Importa invece i suoi file .proto (Definizione del servizio › File .proto).</translation>
        </message>
        <message>
            <source>Refuse servers whose certificate can’t be verified.</source>
            <translation>Rifiuta i server il cui certificato non si può verificare.</translation>
        </message>
        <message>
            <source>Relaunch Now</source>
            <translation>Riavvia ora</translation>
        </message>
        <message>
            <source>Remote address: %1</source>
            <translation>Indirizzo remoto: %1</translation>
        </message>
        <message>
            <source>Remove</source>
            <translation>Togli</translation>
        </message>
        <message>
            <source>Remove from List</source>
            <translation>Togli dall’elenco</translation>
        </message>
        <message>
            <source>Remove from Space…</source>
            <translation>Togli dallo spazio…</translation>
        </message>
        <message>
            <source>Remove “%1” from this space?</source>
            <translation>Togliere “%1” da questo spazio?</translation>
        </message>
        <message>
            <source>Removed</source>
            <translation>Tolto</translation>
        </message>
        <message>
            <source>Removed KelvorTrevix from Claude Desktop’s settings.</source>
            <translation>KelvorTrevix tolto dalle impostazioni di Claude Desktop.</translation>
        </message>
        <message>
            <source>Removed KelvorTrevix from Codex’s settings.</source>
            <translation>KelvorTrevix tolto dalle impostazioni di Codex.</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>Rinomina</translation>
        </message>
        <message>
            <source>Rename…</source>
            <translation>Rinomina…</translation>
        </message>
        <message>
            <source>Report a Problem</source>
            <translation>Segnala un problema</translation>
        </message>
        <message>
            <source>Report a Problem…</source>
            <translation>Segnala un problema…</translation>
        </message>
        <message>
            <source>Request</source>
            <translation>Richiesta</translation>
        </message>
        <message>
            <source>Request headers as sent (%1)</source>
            <translation>Intestazioni inviate con la richiesta (%1)</translation>
        </message>
        <message>
            <source>Request name</source>
            <translation>Nome della richiesta</translation>
        </message>
        <message>
            <source>Request skipped</source>
            <translation>Richiesta saltata</translation>
        </message>
        <message>
            <source>Request timeout</source>
            <translation>Timeout delle richieste</translation>
        </message>
        <message>
            <source>Requests</source>
            <translation>Richieste</translation>
        </message>
        <message>
            <source>Requests and console.log output from scripts appear here.</source>
            <translation>Qui compaiono le richieste e l’output di console.log degli script.</translation>
        </message>
        <message>
            <source>Requests can’t move between a Collection v2.1 file and a Collection v3 folder.</source>
            <translation>Le richieste non possono passare tra un file Collection v2.1 e una cartella Collection v3.</translation>
        </message>
        <message>
            <source>Resolve Conflict</source>
            <translation>Risolvi il conflitto</translation>
        </message>
        <message>
            <source>Resolve the conflict first.</source>
            <translation>Prima risolvi il conflitto.</translation>
        </message>
        <message>
            <source>Response has a trailer</source>
            <translation>La risposta ha un trailer</translation>
        </message>
        <message>
            <source>Response has metadata</source>
            <translation>La risposta ha metadati</translation>
        </message>
        <message>
            <source>Response time is below 200 ms</source>
            <translation>Il tempo di risposta è sotto i 200 ms</translation>
        </message>
        <message>
            <source>Response time is below 500 ms</source>
            <translation>Il tempo di risposta è sotto i 500 ms</translation>
        </message>
        <message>
            <source>Response topic %1</source>
            <translation>Topic di risposta %1</translation>
        </message>
        <message>
            <source>Response topic: </source>
            <translation>Topic di risposta: </translation>
        </message>
        <message>
            <source>Restored the edits you made while Git was working.</source>
            <translation>Ripristinate le modifiche fatte mentre Git lavorava.</translation>
        </message>
        <message>
            <source>Retain</source>
            <translation>Retain</translation>
        </message>
        <message>
            <source>Retain not supported</source>
            <translation>Retain non supportato</translation>
        </message>
        <message>
            <source>Return code %1</source>
            <translation>Codice di ritorno %1</translation>
        </message>
        <message>
            <source>Runs after the response arrives: write tests with pm.test.</source>
            <translation>Viene eseguito all’arrivo della risposta: scrivi i test con pm.test.</translation>
        </message>
        <message>
            <source>Runs before the call starts. It reads the call and can set variables; it can’t change the message.</source>
            <translation>Viene eseguito prima dell’inizio della chiamata. Legge la chiamata e può impostare variabili; non può cambiare il messaggio.</translation>
        </message>
        <message>
            <source>Runs before the request is sent.</source>
            <translation>Viene eseguito prima dell’invio della richiesta.</translation>
        </message>
        <message>
            <source>Runs for each message from the server, in order: pm.message.</source>
            <translation>Viene eseguito per ogni messaggio dal server, in ordine: pm.message.</translation>
        </message>
        <message>
            <source>Runs when the call ends: write tests with pm.test and pm.response.</source>
            <translation>Viene eseguito alla fine della chiamata: scrivi i test con pm.test e pm.response.</translation>
        </message>
        <message>
            <source>SGVsbG8=</source>
            <translation>SGVsbG8=</translation>
        </message>
        <message>
            <source>SKIP</source>
            <translation>SALTATO</translation>
        </message>
        <message>
            <source>SSL Handshake</source>
            <translation>Handshake SSL</translation>
        </message>
        <message>
            <source>SSL certificate verification</source>
            <translation>Verifica dei certificati SSL</translation>
        </message>
        <message>
            <source>Same as Linux</source>
            <translation>Come Linux</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Salva</translation>
        </message>
        <message>
            <source>Save All and Quit</source>
            <translation>Salva tutto ed esci</translation>
        </message>
        <message>
            <source>Save Connection</source>
            <translation>Salva connessione</translation>
        </message>
        <message>
            <source>Save Connection As…</source>
            <translation>Salva connessione come…</translation>
        </message>
        <message>
            <source>Save Request</source>
            <translation>Salva richiesta</translation>
        </message>
        <message>
            <source>Save Request As…</source>
            <translation>Salva richiesta come…</translation>
        </message>
        <message>
            <source>Save a value from the message</source>
            <translation>Salva un valore dal messaggio</translation>
        </message>
        <message>
            <source>Save a value from the response</source>
            <translation>Salva un valore dalla risposta</translation>
        </message>
        <message>
            <source>Save and Quit</source>
            <translation>Salva ed esci</translation>
        </message>
        <message>
            <source>Save to</source>
            <translation>Salva in</translation>
        </message>
        <message>
            <source>Save your changes before opening “%1”?</source>
            <translation>Salvare le modifiche prima di aprire “%1”?</translation>
        </message>
        <message>
            <source>Saved %1 first.</source>
            <translation>Prima è stato salvato %1.</translation>
        </message>
        <message>
            <source>Saved example</source>
            <translation>Esempio salvato</translation>
        </message>
        <message>
            <source>Saved example added</source>
            <translation>Esempio salvato aggiunto</translation>
        </message>
        <message>
            <source>Saved example removed</source>
            <translation>Esempio salvato rimosso</translation>
        </message>
        <message>
            <source>Saved examples</source>
            <translation>Esempi salvati</translation>
        </message>
        <message>
            <source>Saved examples aren’t included.</source>
            <translation>Gli esempi salvati non sono inclusi.</translation>
        </message>
        <message>
            <source>Saved in the file as written. Use a secret variable, such as {{mqtt_password}}.</source>
            <translation>Salvata nel file così come è scritta. Usa una variabile segreta, come {{mqtt_password}}.</translation>
        </message>
        <message>
            <source>Saved in the file as written. Use a secret variable, such as {{token}}.</source>
            <translation>Salvato nel file così come è scritto. Usa una variabile segreta, come {{token}}.</translation>
        </message>
        <message>
            <source>Saved message</source>
            <translation>Messaggio salvato</translation>
        </message>
        <message>
            <source>Saved message added</source>
            <translation>Messaggio salvato aggiunto</translation>
        </message>
        <message>
            <source>Saved message removed</source>
            <translation>Messaggio salvato rimosso</translation>
        </message>
        <message>
            <source>Saved messages</source>
            <translation>Messaggi salvati</translation>
        </message>
        <message>
            <source>Saved on this computer. These settings have no place in a Collection v3 file, so teammates don’t get them.</source>
            <translation>Salvate su questo computer. Queste impostazioni non hanno posto in un file Collection v3, quindi i compagni di team non le ricevono.</translation>
        </message>
        <message>
            <source>Saves your choices and completes the pull. Then push to share it.</source>
            <translation>Salva le tue scelte e completa il pull. Poi fai il push per condividerlo.</translation>
        </message>
        <message>
            <source>Saves your choices and marks the file resolved. Then commit the merge in your editor.</source>
            <translation>Salva le tue scelte e segna il file come risolto. Poi fai il commit del merge nel tuo editor.</translation>
        </message>
        <message>
            <source>Saves your choices. They stay not committed.</source>
            <translation>Salva le tue scelte. Restano fuori dal commit.</translation>
        </message>
        <message>
            <source>Saving…</source>
            <translation>Salvataggio…</translation>
        </message>
        <message>
            <source>Scope</source>
            <translation>Ambito</translation>
        </message>
        <message>
            <source>Scripts</source>
            <translation>Script</translation>
        </message>
        <message>
            <source>Secret</source>
            <translation>Segreto</translation>
        </message>
        <message>
            <source>Secret value, hidden</source>
            <translation>Valore segreto, nascosto</translation>
        </message>
        <message>
            <source>Secret values aren’t included: whoever opens the file fills in their own.</source>
            <translation>I valori segreti non sono inclusi: chi apre il file inserisce i propri.</translation>
        </message>
        <message>
            <source>Secret values aren’t included: whoever opens the folder fills in their own.</source>
            <translation>I valori segreti non sono inclusi: chi apre la cartella inserisce i propri.</translation>
        </message>
        <message>
            <source>Secret values couldn’t be read from your keyring, so secret variables are empty for now. %1</source>
            <translation>Non è stato possibile leggere i valori segreti dal portachiavi, quindi per ora le variabili segrete sono vuote. %1</translation>
        </message>
        <message>
            <source>Secure</source>
            <translation>Secure</translation>
        </message>
        <message>
            <source>Select File</source>
            <translation>Seleziona file</translation>
        </message>
        <message>
            <source>Send</source>
            <translation>Invia</translation>
        </message>
        <message>
            <source>Send Message</source>
            <translation>Invia messaggio</translation>
        </message>
        <message>
            <source>Send the message on the stream (Ctrl+Return)</source>
            <translation>Invia il messaggio sullo stream (Ctrl+Invio)</translation>
        </message>
        <message>
            <source>Send your first request</source>
            <translation>Invia la tua prima richiesta</translation>
        </message>
        <message>
            <source>Send, from another terminal.</source>
            <translation>Invia, da un altro terminale.</translation>
        </message>
        <message>
            <source>Sends a key and value in a header or in the query.</source>
            <translation>Invia una chiave e un valore in un’intestazione o nella query.</translation>
        </message>
        <message>
            <source>Sends the token in the Authorization header.</source>
            <translation>Invia il token nell’intestazione Authorization.</translation>
        </message>
        <message>
            <source>Sends the username and password in the Authorization header.</source>
            <translation>Invia il nome utente e la password nell’intestazione Authorization.</translation>
        </message>
        <message>
            <source>Sent</source>
            <translation>Inviati</translation>
        </message>
        <message>
            <source>Sent as metadata with every call.</source>
            <translation>Inviata come metadati a ogni chiamata.</translation>
        </message>
        <message>
            <source>Sent by %1</source>
            <translation>Inviato da %1</translation>
        </message>
        <message>
            <source>Sent in the handshake.</source>
            <translation>Inviata nell’handshake.</translation>
        </message>
        <message>
            <source>Sent in the handshake. The handshake’s own headers, such as Sec-WebSocket-Key, are added by the app.</source>
            <translation>Inviate nell’handshake. Le intestazioni proprie dell’handshake, come Sec-WebSocket-Key, le aggiunge l’app.</translation>
        </message>
        <message>
            <source>Sent requests</source>
            <translation>Richieste inviate</translation>
        </message>
        <message>
            <source>Sent with every call. Keys are lowercase; keys ending in -bin take Base64 values.</source>
            <translation>Inviati a ogni chiamata. Le chiavi sono in minuscolo; le chiavi che finiscono in -bin hanno valori Base64.</translation>
        </message>
        <message>
            <source>Server busy</source>
            <translation>Server occupato</translation>
        </message>
        <message>
            <source>Server moved</source>
            <translation>Server spostato</translation>
        </message>
        <message>
            <source>Server shutting down</source>
            <translation>Server in chiusura</translation>
        </message>
        <message>
            <source>Server streaming</source>
            <translation>Streaming dal server</translation>
        </message>
        <message>
            <source>Server unavailable</source>
            <translation>Server non disponibile</translation>
        </message>
        <message>
            <source>Service</source>
            <translation>Servizio</translation>
        </message>
        <message>
            <source>Service Definition</source>
            <translation>Definizione del servizio</translation>
        </message>
        <message>
            <source>Session</source>
            <translation>Sessione</translation>
        </message>
        <message>
            <source>Session taken over</source>
            <translation>Sessione rilevata da un altro client</translation>
        </message>
        <message>
            <source>Set Active</source>
            <translation>Rendi attivo</translation>
        </message>
        <message>
            <source>Set a collection variable</source>
            <translation>Imposta una variabile di collezione</translation>
        </message>
        <message>
            <source>Set a global variable</source>
            <translation>Imposta una variabile globale</translation>
        </message>
        <message>
            <source>Set a variable for this call</source>
            <translation>Imposta una variabile per questa chiamata</translation>
        </message>
        <message>
            <source>Set an environment variable</source>
            <translation>Imposta una variabile d’ambiente</translation>
        </message>
        <message>
            <source>Set by a script</source>
            <translation>Impostato da uno script</translation>
        </message>
        <message>
            <source>Settings</source>
            <translation>Impostazioni</translation>
        </message>
        <message>
            <source>Settings › Reconnect sets the tries.</source>
            <translation>Impostazioni › Riconnessione stabilisce i tentativi.</translation>
        </message>
        <message>
            <source>Settings…</source>
            <translation>Impostazioni…</translation>
        </message>
        <message>
            <source>Shared subscriptions not supported</source>
            <translation>Iscrizioni condivise non supportate</translation>
        </message>
        <message>
            <source>Show All %1 Items in This Commit</source>
            <translation>Mostra tutti i %1 elementi di questo commit</translation>
        </message>
        <message>
            <source>Show Changes</source>
            <translation>Mostra modifiche</translation>
        </message>
        <message>
            <source>Show Code</source>
            <translation>Mostra codice</translation>
        </message>
        <message>
            <source>Show Git Output</source>
            <translation>Mostra l’output di Git</translation>
        </message>
        <message>
            <source>Show MQTT 5 Properties</source>
            <translation>Mostra proprietà MQTT 5</translation>
        </message>
        <message>
            <source>Show Messages</source>
            <translation>Mostra i messaggi</translation>
        </message>
        <message>
            <source>Show in File Manager</source>
            <translation>Mostra nel file manager</translation>
        </message>
        <message>
            <source>Show the MQTT 5 properties</source>
            <translation>Mostra le proprietà MQTT 5</translation>
        </message>
        <message>
            <source>Show the code for the current request or connection</source>
            <translation>Mostra il codice della richiesta o connessione corrente</translation>
        </message>
        <message>
            <source>Show the console (Ctrl+Alt+C)</source>
            <translation>Mostra la console (Ctrl+Alt+C)</translation>
        </message>
        <message>
            <source>Showing the first 16 MB of %1. Save the response to see all of it.</source>
            <translation>Sono mostrati i primi 16 MB di %1. Salva la risposta per vederla tutta.</translation>
        </message>
        <message>
            <source>Shown as Base64: </source>
            <translation>Mostrato come Base64: </translation>
        </message>
        <message>
            <source>Sign in to %1</source>
            <translation>Accedi a %1</translation>
        </message>
        <message>
            <source>Skipped</source>
            <translation>Saltato</translation>
        </message>
        <message>
            <source>Socket.IO</source>
            <translation>Socket.IO</translation>
        </message>
        <message>
            <source>Socket.IO sends events: choose an event and its arguments.</source>
            <translation>Socket.IO invia eventi: scegli un evento e i suoi argomenti.</translation>
        </message>
        <message>
            <source>Some files changed on disk while KelvorTrevix was saving: %1.</source>
            <translation>Alcuni file sono cambiati sul disco mentre KelvorTrevix salvava: %1.</translation>
        </message>
        <message>
            <source>Some files outside the space changed on this computer and the pull changes them too. Commit or put them aside in your editor, then pull again.</source>
            <translation>Alcuni file fuori dallo spazio sono cambiati su questo computer e il pull li cambia a sua volta. Fanne il commit o mettili da parte nel tuo editor, poi fai di nuovo il pull.</translation>
        </message>
        <message>
            <source>Someone changed it outside KelvorTrevix before your change was saved. Keep yours, or use the version on disk?</source>
            <translation>Qualcuno l’ha cambiato fuori da KelvorTrevix prima che la tua modifica fosse salvata. Tieni la tua o usi la versione su disco?</translation>
        </message>
        <message>
            <source>Someone changed this connection outside KelvorTrevix while you were editing it. Keep your edits, or use the version on disk?</source>
            <translation>Qualcuno ha cambiato questa connessione fuori da KelvorTrevix mentre la modificavi. Tieni le tue modifiche o usi la versione su disco?</translation>
        </message>
        <message>
            <source>Someone changed this request outside KelvorTrevix while you were editing it. Keep your edits, or use the version on disk?</source>
            <translation>Qualcuno ha cambiato questa richiesta fuori da KelvorTrevix mentre la modificavi. Tieni le tue modifiche o usi la versione su disco?</translation>
        </message>
        <message>
            <source>Something went wrong</source>
            <translation>Qualcosa è andato storto</translation>
        </message>
        <message>
            <source>Space settings</source>
            <translation>Impostazioni dello spazio</translation>
        </message>
        <message>
            <source>Starts from %1.</source>
            <translation>Parte da %1.</translation>
        </message>
        <message>
            <source>Status code is 0 (OK)</source>
            <translation>Il codice di stato è 0 (OK)</translation>
        </message>
        <message>
            <source>Status code is 200</source>
            <translation>Il codice di stato è 200</translation>
        </message>
        <message>
            <source>Stop Git and Quit</source>
            <translation>Interrompi Git ed esci</translation>
        </message>
        <message>
            <source>Stop Git and Quit?</source>
            <translation>Interrompere Git e uscire?</translation>
        </message>
        <message>
            <source>Stopped trying</source>
            <translation>Tentativi interrotti</translation>
        </message>
        <message>
            <source>Stopped trying after %1 tries</source>
            <translation>Tentativi interrotti dopo %1 tentativi</translation>
        </message>
        <message>
            <source>Streaming · %1</source>
            <translation>Streaming · %1</translation>
        </message>
        <message>
            <source>Subscribed</source>
            <translation>Iscritto</translation>
        </message>
        <message>
            <source>Subscribed to </source>
            <translation>Iscritto a </translation>
        </message>
        <message>
            <source>Subscription identifiers not supported</source>
            <translation>Identificatori di iscrizione non supportati</translation>
        </message>
        <message>
            <source>Success</source>
            <translation>Riuscito</translation>
        </message>
        <message>
            <source>Swift – URLSession</source>
            <translation>Swift – URLSession</translation>
        </message>
        <message>
            <source>Switch Failed</source>
            <translation>Cambio non riuscito</translation>
        </message>
        <message>
            <source>Switch on a topic or write a message to see the commands.</source>
            <translation>Attiva un topic o scrivi un messaggio per vedere i comandi.</translation>
        </message>
        <message>
            <source>Switch space or add a team space</source>
            <translation>Cambia spazio o aggiungi uno spazio del team</translation>
        </message>
        <message>
            <source>Switch to %1</source>
            <translation>Passa a %1</translation>
        </message>
        <message>
            <source>Switched to %1.</source>
            <translation>Passato a %1.</translation>
        </message>
        <message>
            <source>Switched to %1. Some of your changes meet changes on %1: choose which to keep.</source>
            <translation>Passato a %1. Alcune delle tue modifiche incontrano modifiche su %1: scegli quali tenere.</translation>
        </message>
        <message>
            <source>Switched to %1. The changes you left on it are back.</source>
            <translation>Passato a %1. Le modifiche che avevi lasciato sono tornate.</translation>
        </message>
        <message>
            <source>Switched to %1. Your changes wait on %2: the branch menu shows them.</source>
            <translation>Passato a %1. Le tue modifiche aspettano su %2: il menu dei branch le mostra.</translation>
        </message>
        <message>
            <source>Switching…</source>
            <translation>Cambio in corso…</translation>
        </message>
        <message>
            <source>TCP Handshake</source>
            <translation>Handshake TCP</translation>
        </message>
        <message>
            <source>Terms of Use</source>
            <translation>Condizioni d’uso</translation>
        </message>
        <message>
            <source>Test Results</source>
            <translation>Risultati dei test</translation>
        </message>
        <message>
            <source>Test connection: every message comes back</source>
            <translation>Connessione di prova: ogni messaggio torna indietro</translation>
        </message>
        <message>
            <source>Test connection: messages on the topics switched on come back</source>
            <translation>Connessione di prova: tornano i messaggi sui topic attivi</translation>
        </message>
        <message>
            <source>Test connection: the Ack repeats the arguments</source>
            <translation>Connessione di prova: l’Ack ripete gli argomenti</translation>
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
            <source>Text</source>
            <translation>Testo</translation>
        </message>
        <message>
            <source>Thank you for using KelvorTrevix</source>
            <translation>Grazie di usare KelvorTrevix</translation>
        </message>
        <message>
            <source>The %1 ran for more than %2 s and was stopped.</source>
            <translation>Lo %1 è durato più di %2 s ed è stato fermato.</translation>
        </message>
        <message>
            <source>The %1 used too much memory and was stopped.</source>
            <translation>Lo %1 ha usato troppa memoria ed è stato fermato.</translation>
        </message>
        <message>
            <source>The %1 was stopped.</source>
            <translation>Lo %1 è stato fermato.</translation>
        </message>
        <message>
            <source>The Client ID</source>
            <translation>L’ID client</translation>
        </message>
        <message>
            <source>The JSON isn’t valid at line {line}, column {column}: {reason}.</source>
            <translation>Il JSON non è valido alla riga {line}, colonna {column}: {reason}.</translation>
        </message>
        <message>
            <source>The JSON isn’t valid: %1 (line %2, column %3).</source>
            <translation>Il JSON non è valido: %1 (riga %2, colonna %3).</translation>
        </message>
        <message>
            <source>The Last Will message</source>
            <translation>Il messaggio Last Will</translation>
        </message>
        <message>
            <source>The OpenAPI file can’t be imported: </source>
            <translation>Il file OpenAPI non si può importare: </translation>
        </message>
        <message>
            <source>The SSL certificate couldn’t be verified. You can turn off SSL verification in the request’s Settings.</source>
            <translation>Non è stato possibile verificare il certificato SSL. Puoi disattivare la verifica SSL nelle Impostazioni della richiesta.</translation>
        </message>
        <message>
            <source>The Socket.IO server answers at %1, but the WebSocket connection didn’t open. A proxy may be blocking WebSockets.</source>
            <translation>Il server Socket.IO risponde su %1, ma la connessione WebSocket non si è aperta. Un proxy potrebbe bloccare i WebSocket.</translation>
        </message>
        <message>
            <source>The TLS handshake failed (%1). Is this a TLS port? Plain MQTT uses mqtt://.</source>
            <translation>L’handshake TLS non è riuscito (%1). È una porta TLS? MQTT in chiaro usa mqtt://.</translation>
        </message>
        <message>
            <source>The TLS handshake failed (%reason). Is this a TLS port? Plain gRPC uses grpc://.</source>
            <translation>L’handshake TLS non è riuscito (%reason). È una porta TLS? gRPC in chiaro usa grpc://.</translation>
        </message>
        <message>
            <source>The TLS handshake failed: </source>
            <translation>L’handshake TLS non è riuscito: </translation>
        </message>
        <message>
            <source>The TLS handshake failed: %reason.</source>
            <translation>L’handshake TLS non è riuscito: %reason.</translation>
        </message>
        <message>
            <source>The URL isn’t valid.</source>
            <translation>L’URL non è valido.</translation>
        </message>
        <message>
            <source>The answer forced in the tab, %1, isn’t in the file anymore.</source>
            <translation>La risposta forzata nella scheda, %1, non è più nel file.</translation>
        </message>
        <message>
            <source>The askpass link could not connect: %1.</source>
            <translation>Il collegamento askpass non è riuscito a connettersi: %1.</translation>
        </message>
        <message>
            <source>The askpass link gave no answer.</source>
            <translation>Il collegamento askpass non ha dato risposta.</translation>
        </message>
        <message>
            <source>The askpass socket path is too long.</source>
            <translation>Il percorso del socket askpass è troppo lungo.</translation>
        </message>
        <message>
            <source>The body doesn’t match the file: %1</source>
            <translation>Il corpo non corrisponde al file: %1</translation>
        </message>
        <message>
            <source>The body is the file’s 401.</source>
            <translation>Il corpo è il 401 del file.</translation>
        </message>
        <message>
            <source>The body says what to send.</source>
            <translation>Il corpo dice cosa inviare.</translation>
        </message>
        <message>
            <source>The body was built from the schema with new values, as on every call.</source>
            <translation>Il corpo è stato costruito dallo schema con nuovi valori, come a ogni chiamata.</translation>
        </message>
        <message>
            <source>The body was built from the schema: the same on every call.</source>
            <translation>Il corpo è stato costruito dallo schema: uguale a ogni chiamata.</translation>
        </message>
        <message>
            <source>The body was over %1 MB: the mock answered 413 without reading it.</source>
            <translation>Il corpo superava %1 MB: il mock ha risposto 413 senza leggerlo.</translation>
        </message>
        <message>
            <source>The body’s Content-Type isn’t one %1 takes.</source>
            <translation>Il Content-Type del corpo non è uno di quelli accettati da %1.</translation>
        </message>
        <message>
            <source>The body’s type isn’t one the file takes</source>
            <translation>Il tipo del corpo non è uno di quelli accettati dal file</translation>
        </message>
        <message>
            <source>The branch changed the same fields as your changes not committed. Choose which to keep: they stay not committed.</source>
            <translation>Il branch ha cambiato gli stessi campi delle tue modifiche non nel commit. Scegli quali tenere: restano fuori dal commit.</translation>
        </message>
        <message>
            <source>The broker answered CONNECT with something other than CONNACK.</source>
            <translation>Il broker ha risposto a CONNECT con qualcosa di diverso da CONNACK.</translation>
        </message>
        <message>
            <source>The broker broke the MQTT protocol: </source>
            <translation>Il broker ha violato il protocollo MQTT: </translation>
        </message>
        <message>
            <source>The broker didn’t accept the message: </source>
            <translation>Il broker non ha accettato il messaggio: </translation>
        </message>
        <message>
            <source>The broker ended the connection without a DISCONNECT.</source>
            <translation>Il broker ha chiuso la connessione senza un DISCONNECT.</translation>
        </message>
        <message>
            <source>The broker ended the connection.</source>
            <translation>Il broker ha chiuso la connessione.</translation>
        </message>
        <message>
            <source>The broker refused the connection: </source>
            <translation>Il broker ha rifiutato la connessione: </translation>
        </message>
        <message>
            <source>The broker refused the connection: it doesn’t speak MQTT 5. Choose MQTT 3.1.1 in Settings.</source>
            <translation>Il broker ha rifiutato la connessione: non parla MQTT 5. Scegli MQTT 3.1.1 nelle Impostazioni.</translation>
        </message>
        <message>
            <source>The broker sent a %1 message, more than the %2 the app accepts.</source>
            <translation>Il broker ha inviato un messaggio di %1, più dei %2 che l’app accetta.</translation>
        </message>
        <message>
            <source>The broker sent a packet only clients send.</source>
            <translation>Il broker ha inviato un pacchetto che inviano solo i client.</translation>
        </message>
        <message>
            <source>The broker sent a second CONNACK.</source>
            <translation>Il broker ha inviato un secondo CONNACK.</translation>
        </message>
        <message>
            <source>The broker sent something that isn’t MQTT: %1.</source>
            <translation>Il broker ha inviato qualcosa che non è MQTT: %1.</translation>
        </message>
        <message>
            <source>The broker takes at most %1 messages waiting for an acknowledgement. Wait for them, then publish again.</source>
            <translation>Il broker accetta al massimo %1 messaggi in attesa di conferma. Attendili, poi pubblica di nuovo.</translation>
        </message>
        <message>
            <source>The broker’s certificate couldn’t be verified (%1). You can turn off verification in Settings.</source>
            <translation>Non è stato possibile verificare il certificato del broker (%1). Puoi disattivare la verifica nelle Impostazioni.</translation>
        </message>
        <message>
            <source>The cURL command has no URL.</source>
            <translation>Il comando cURL non ha un URL.</translation>
        </message>
        <message>
            <source>The call isn’t running.</source>
            <translation>La chiamata non è in corso.</translation>
        </message>
        <message>
            <source>The check was cancelled.</source>
            <translation>La verifica è stata annullata.</translation>
        </message>
        <message>
            <source>The clipboard’s text is larger than 64 MiB, so nothing was pasted.</source>
            <translation>Il testo degli appunti supera i 64 MiB, quindi non è stato incollato nulla.</translation>
        </message>
        <message>
            <source>The client certificate is in the keyring: export it and add -cert client.pem -key client-key.pem.</source>
            <translation>Il certificato client è nel portachiavi: esportalo e aggiungi -cert client.pem -key client-key.pem.</translation>
        </message>
        <message>
            <source>The client certificate isn’t in the keyring anymore. Choose another in Settings.</source>
            <translation>Il certificato client non è più nel portachiavi. Scegline un altro nelle Impostazioni.</translation>
        </message>
        <message>
            <source>The collection folder “%1” is too large to read: its collection files add up to more than %2.</source>
            <translation>La cartella della collezione “%1” è troppo grande da leggere: i suoi file di collezione superano in tutto %2.</translation>
        </message>
        <message>
            <source>The commit is made, but another program was using git, so git’s list of staged files still has the old versions. In a terminal, run: git reset -q -- %1</source>
            <translation>Il commit è fatto, ma un altro programma stava usando git, quindi l’elenco dei file in stage di git ha ancora le vecchie versioni. In un terminale, esegui: git reset -q -- %1</translation>
        </message>
        <message>
            <source>The connection ended before the broker acknowledged the message.</source>
            <translation>La connessione si è chiusa prima che il broker confermasse il messaggio.</translation>
        </message>
        <message>
            <source>The connection ended before the broker answered CONNECT.</source>
            <translation>La connessione si è chiusa prima che il broker rispondesse a CONNECT.</translation>
        </message>
        <message>
            <source>The connection timed out.</source>
            <translation>Tempo scaduto per la connessione.</translation>
        </message>
        <message>
            <source>The connection to %target timed out.</source>
            <translation>Tempo scaduto per la connessione a %target.</translation>
        </message>
        <message>
            <source>The connection was lost while the request was running.</source>
            <translation>La connessione si è persa mentre la richiesta era in corso.</translation>
        </message>
        <message>
            <source>The connection was refused.</source>
            <translation>La connessione è stata rifiutata.</translation>
        </message>
        <message>
            <source>The content isn’t a Collection v2.x, an OpenAPI file, an environment or a cURL command.</source>
            <translation>Il contenuto non è una Collection v2.x, un file OpenAPI, un ambiente o un comando cURL.</translation>
        </message>
        <message>
            <source>The content type</source>
            <translation>Il tipo di contenuto</translation>
        </message>
        <message>
            <source>The content type of the form field “%1” contains a line break or a NUL character.</source>
            <translation>Il tipo di contenuto del campo del modulo “%1” contiene un a capo o un carattere NUL.</translation>
        </message>
        <message>
            <source>The correlation data</source>
            <translation>I dati di correlazione</translation>
        </message>
        <message>
            <source>The data couldn’t be read because it isn’t in the correct format.</source>
            <translation>Non è stato possibile leggere i dati perché non sono nel formato corretto.</translation>
        </message>
        <message>
            <source>The description of %1 is missing.</source>
            <translation>La descrizione di %1 manca.</translation>
        </message>
        <message>
            <source>The document</source>
            <translation>Il documento</translation>
        </message>
        <message>
            <source>The dragged text is larger than 64 MiB, so nothing was dropped.</source>
            <translation>Il testo trascinato supera i 64 MiB, quindi non è stato rilasciato nulla.</translation>
        </message>
        <message>
            <source>The email already includes:</source>
            <translation>L’email contiene già:</translation>
        </message>
        <message>
            <source>The environment whose variables requests and connections use</source>
            <translation>L’ambiente le cui variabili usano richieste e connessioni</translation>
        </message>
        <message>
            <source>The example «%1» is only a link (externalValue), which the mock never fetches.</source>
            <translation>L’esempio «%1» è solo un collegamento (externalValue), che il mock non scarica mai.</translation>
        </message>
        <message>
            <source>The file %1</source>
            <translation>Il file %1</translation>
        </message>
        <message>
            <source>The file has no %1 response: %2 stood in.</source>
            <translation>Il file non ha una risposta %1: è stato usato %2.</translation>
        </message>
        <message>
            <source>The file has no %1 response: the mock sent %2 with a note in the body.</source>
            <translation>Il file non ha una risposta %1: il mock ha inviato %2 con una nota nel corpo.</translation>
        </message>
        <message>
            <source>The file has no HEAD for this path: it answered as GET, without the body.</source>
            <translation>Il file non ha HEAD per questo percorso: ha risposto come GET, senza il corpo.</translation>
        </message>
        <message>
            <source>The file has no example «%1», only %2: the usual body went instead.</source>
            <translation>Il file non ha l’esempio «%1», solo %2: è stato inviato il corpo abituale.</translation>
        </message>
        <message>
            <source>The file has no example «%1»: the usual body went instead.</source>
            <translation>Il file non ha l’esempio «%1»: è stato inviato il corpo abituale.</translation>
        </message>
        <message>
            <source>The file isn’t a valid environment.</source>
            <translation>Il file non è un ambiente valido.</translation>
        </message>
        <message>
            <source>The file isn’t valid JSON (error at byte {offset}).</source>
            <translation>Il file non è JSON valido (errore al byte {offset}).</translation>
        </message>
        <message>
            <source>The file protects %1 and the request has no credentials. Any value works in the mock.</source>
            <translation>Il file protegge %1 e la richiesta non ha credenziali. Nel mock va bene qualsiasi valore.</translation>
        </message>
        <message>
            <source>The file stays %1: only the name in it changes.</source>
            <translation>Il file resta %1: cambia solo il nome al suo interno.</translation>
        </message>
        <message>
            <source>The file stays in the repository. Choose Collections… shows it again.</source>
            <translation>Il file resta nel repository. Scegli collezioni… lo mostra di nuovo.</translation>
        </message>
        <message>
            <source>The file “%1” can’t be read. Choose it again.</source>
            <translation>Il file “%1” non si può leggere. Sceglilo di nuovo.</translation>
        </message>
        <message>
            <source>The file “%1” could not be read: %2.</source>
            <translation>Non è stato possibile leggere il file “%1”: %2.</translation>
        </message>
        <message>
            <source>The file “%1” could not be saved: %2.</source>
            <translation>Non è stato possibile salvare il file “%1”: %2.</translation>
        </message>
        <message>
            <source>The file “%1” doesn't exist.</source>
            <translation>Il file “%1” non esiste.</translation>
        </message>
        <message>
            <source>The file “%1” is too large (the limit is %2).</source>
            <translation>Il file “%1” è troppo grande (il limite è %2).</translation>
        </message>
        <message>
            <source>The files changed on disk couldn’t be read: %1</source>
            <translation>Non è stato possibile leggere i file cambiati sul disco: %1</translation>
        </message>
        <message>
            <source>The folder and its files move to the new name.</source>
            <translation>La cartella e i suoi file passano al nuovo nome.</translation>
        </message>
        <message>
            <source>The folder of “%1” isn’t at %2 anymore, so your personal space is open.</source>
            <translation>La cartella di “%1” non è più in %2, quindi è aperto il tuo spazio personale.</translation>
        </message>
        <message>
            <source>The folder of “%1” isn’t there anymore</source>
            <translation>La cartella di “%1” non c’è più</translation>
        </message>
        <message>
            <source>The folder stays %1: only the name in its file changes.</source>
            <translation>La cartella resta %1: cambia solo il nome nel suo file.</translation>
        </message>
        <message>
            <source>The handshake payload in Authorization must be a JSON object, such as { &quot;token&quot;: &quot;…&quot; }.</source>
            <translation>Il payload dell’handshake in Autorizzazione deve essere un oggetto JSON, come { &quot;token&quot;: &quot;…&quot; }.</translation>
        </message>
        <message>
            <source>The keyring refused the client certificate: </source>
            <translation>Il portachiavi ha rifiutato il certificato client: </translation>
        </message>
        <message>
            <source>The keyring refused the secret values: </source>
            <translation>Il portachiavi ha rifiutato i valori segreti: </translation>
        </message>
        <message>
            <source>The mock can’t listen: %1</source>
            <translation>Il mock non può restare in ascolto: %1</translation>
        </message>
        <message>
            <source>The mocks of this space couldn’t be read (%1), and the file couldn’t be set aside: %2</source>
            <translation>Non è stato possibile leggere i mock di questo spazio (%1), né mettere da parte il file: %2</translation>
        </message>
        <message>
            <source>The mocks of this space couldn’t be read (%1): the file is kept as %2</source>
            <translation>Non è stato possibile leggere i mock di questo spazio (%1): il file è conservato come %2</translation>
        </message>
        <message>
            <source>The mocks of this space couldn’t be read: %1</source>
            <translation>Non è stato possibile leggere i mock di questo spazio: %1</translation>
        </message>
        <message>
            <source>The network can’t reach %target. Check your connection.</source>
            <translation>La rete non raggiunge %target. Controlla la connessione.</translation>
        </message>
        <message>
            <source>The network can’t reach the broker. Check your connection.</source>
            <translation>La rete non raggiunge il broker. Controlla la connessione.</translation>
        </message>
        <message>
            <source>The operation ended without a result.</source>
            <translation>L’operazione è terminata senza un risultato.</translation>
        </message>
        <message>
            <source>The password</source>
            <translation>La password</translation>
        </message>
        <message>
            <source>The password doesn’t open this PKCS #12 file.</source>
            <translation>La password non apre questo file PKCS #12.</translation>
        </message>
        <message>
            <source>The password in “%1” will be committed as it is.</source>
            <translation>La password in “%1” finirà nel commit così com’è.</translation>
        </message>
        <message>
            <source>The password is now in %1, a secret variable.</source>
            <translation>La password ora è in %1, una variabile segreta.</translation>
        </message>
        <message>
            <source>The path “%1” leads outside its folder.</source>
            <translation>Il percorso “%1” esce dalla sua cartella.</translation>
        </message>
        <message>
            <source>The private key in this file belongs to none of its certificates.</source>
            <translation>La chiave privata in questo file non appartiene a nessuno dei suoi certificati.</translation>
        </message>
        <message>
            <source>The program that holds the clipboard didn’t hand over its text within 5 seconds, so nothing was pasted.</source>
            <translation>Il programma che detiene gli appunti non ha consegnato il testo entro 5 secondi, quindi non è stato incollato nulla.</translation>
        </message>
        <message>
            <source>The program the text was dragged from didn’t hand it over within 5 seconds, so nothing was dropped.</source>
            <translation>Il programma da cui è stato trascinato il testo non l’ha consegnato entro 5 secondi, quindi non è stato rilasciato nulla.</translation>
        </message>
        <message>
            <source>The program “%1” could not be found.</source>
            <translation>Il programma “%1” non è stato trovato.</translation>
        </message>
        <message>
            <source>The program “%1” could not be started: %2.</source>
            <translation>Non è stato possibile avviare il programma “%1”: %2.</translation>
        </message>
        <message>
            <source>The program “%1” is not executable.</source>
            <translation>Il programma “%1” non è eseguibile.</translation>
        </message>
        <message>
            <source>The protobuf bytes aren’t valid: %1.</source>
            <translation>I byte protobuf non sono validi: %1.</translation>
        </message>
        <message>
            <source>The pull changed items you hadn’t committed yet. Choose a version for each field: yours stays not committed.</source>
            <translation>Il pull ha cambiato elementi di cui non avevi ancora fatto il commit. Scegli una versione per ogni campo: la tua resta fuori dal commit.</translation>
        </message>
        <message>
            <source>The pull was cancelled.</source>
            <translation>Il pull è stato annullato.</translation>
        </message>
        <message>
            <source>The pull would overwrite your changes</source>
            <translation>Il pull sovrascriverebbe le tue modifiche</translation>
        </message>
        <message>
            <source>The push also sends %1 code commits made in your editor.</source>
            <translation>Il push invia anche %1 commit del codice fatti nel tuo editor.</translation>
        </message>
        <message>
            <source>The push also sends 1 code commit made in your editor.</source>
            <translation>Il push invia anche 1 commit del codice fatto nel tuo editor.</translation>
        </message>
        <message>
            <source>The repository is empty. KelvorTrevix sets it up as a team space: your first commit shares it.</source>
            <translation>Il repository è vuoto. KelvorTrevix lo prepara come spazio di team: il tuo primo commit lo condivide.</translation>
        </message>
        <message>
            <source>The repository isn’t on a branch. Switch to a branch in a terminal or your editor first.</source>
            <translation>Il repository non è su un branch. Prima passa a un branch in un terminale o nel tuo editor.</translation>
        </message>
        <message>
            <source>The repository was made with a newer version of KelvorTrevix. Update the app to open it.</source>
            <translation>Il repository è stato creato con una versione più recente di KelvorTrevix. Aggiorna l’app per aprirlo.</translation>
        </message>
        <message>
            <source>The repository’s globals file isn’t on this branch, or can’t be read, so the globals weren’t saved.</source>
            <translation>Il file delle variabili globali del repository non è su questo branch o non si può leggere, quindi le variabili globali non sono state salvate.</translation>
        </message>
        <message>
            <source>The repository’s globals file isn’t on this branch, or can’t be read. Its globals come back with it.</source>
            <translation>Il file delle globali del repository non è su questo branch, o non si può leggere. Le sue globali tornano con lui.</translation>
        </message>
        <message>
            <source>The request asked for %1, with Prefer or ?__code= and ?__example=.</source>
            <translation>La richiesta ha chiesto %1, con Prefer o ?__code= e ?__example=.</translation>
        </message>
        <message>
            <source>The request doesn’t match the file: %1</source>
            <translation>La richiesta non corrisponde al file: %1</translation>
        </message>
        <message>
            <source>The request is sent without auth.</source>
            <translation>La richiesta viene inviata senza autenticazione.</translation>
        </message>
        <message>
            <source>The request uses the auth of its folder or collection.</source>
            <translation>La richiesta usa l’autenticazione della sua cartella o collezione.</translation>
        </message>
        <message>
            <source>The request was cancelled.</source>
            <translation>La richiesta è stata annullata.</translation>
        </message>
        <message>
            <source>The request will use the variable instead of the password. The variable is added to all %1 environments, with an empty value in the repository. Your password goes to your keyring.</source>
            <translation>La richiesta userà la variabile al posto della password. La variabile viene aggiunta a tutti i %1 ambienti, con un valore vuoto nel repository. La tua password va nel tuo portachiavi.</translation>
        </message>
        <message>
            <source>The request will use the variable instead of the password. The variable is added to the environment, with an empty value in the repository. Your password goes to your keyring.</source>
            <translation>La richiesta userà la variabile al posto della password. La variabile viene aggiunta all’ambiente, con un valore vuoto nel repository. La tua password va nel tuo portachiavi.</translation>
        </message>
        <message>
            <source>The request will use the variable instead of the password. There are no environments, so the variable goes in Globals, on this computer only, and the password in your keyring.</source>
            <translation>La richiesta userà la variabile al posto della password. Non ci sono ambienti, quindi la variabile va tra le variabili globali, solo su questo computer, e la password nel tuo portachiavi.</translation>
        </message>
        <message>
            <source>The request will use the variable instead of the token. The variable is added to all %1 environments, with an empty value in the repository. Your token goes to your keyring.</source>
            <translation>La richiesta userà la variabile al posto del token. La variabile viene aggiunta a tutti i %1 ambienti, con un valore vuoto nel repository. Il tuo token va nel tuo portachiavi.</translation>
        </message>
        <message>
            <source>The request will use the variable instead of the token. The variable is added to the environment, with an empty value in the repository. Your token goes to your keyring.</source>
            <translation>La richiesta userà la variabile al posto del token. La variabile viene aggiunta all’ambiente, con un valore vuoto nel repository. Il tuo token va nel tuo portachiavi.</translation>
        </message>
        <message>
            <source>The request will use the variable instead of the token. There are no environments, so the variable goes in Globals, on this computer only, and the token in your keyring.</source>
            <translation>La richiesta userà la variabile al posto del token. Non ci sono ambienti, quindi la variabile va tra le variabili globali, solo su questo computer, e il token nel tuo portachiavi.</translation>
        </message>
        <message>
            <source>The request will use the variables instead of the passwords. The variables are added to all %1 environments, with empty values in the repository. Your passwords go to your keyring.</source>
            <translation>La richiesta userà le variabili al posto delle password. Le variabili vengono aggiunte a tutti i %1 ambienti, con valori vuoti nel repository. Le tue password vanno nel tuo portachiavi.</translation>
        </message>
        <message>
            <source>The request will use the variables instead of the passwords. The variables are added to the environment, with empty values in the repository. Your passwords go to your keyring.</source>
            <translation>La richiesta userà le variabili al posto delle password. Le variabili vengono aggiunte all’ambiente, con valori vuoti nel repository. Le tue password vanno nel tuo portachiavi.</translation>
        </message>
        <message>
            <source>The request will use the variables instead of the passwords. There are no environments, so the variables go in Globals, on this computer only, and the passwords in your keyring.</source>
            <translation>La richiesta userà le variabili al posto delle password. Non ci sono ambienti, quindi le variabili vanno tra le variabili globali, solo su questo computer, e le password nel tuo portachiavi.</translation>
        </message>
        <message>
            <source>The request will use the variables instead of the tokens. The variables are added to all %1 environments, with empty values in the repository. Your tokens go to your keyring.</source>
            <translation>La richiesta userà le variabili al posto dei token. Le variabili vengono aggiunte a tutti i %1 ambienti, con valori vuoti nel repository. I tuoi token vanno nel tuo portachiavi.</translation>
        </message>
        <message>
            <source>The request will use the variables instead of the tokens. The variables are added to the environment, with empty values in the repository. Your tokens go to your keyring.</source>
            <translation>La richiesta userà le variabili al posto dei token. Le variabili vengono aggiunte all’ambiente, con valori vuoti nel repository. I tuoi token vanno nel tuo portachiavi.</translation>
        </message>
        <message>
            <source>The request will use the variables instead of the tokens. There are no environments, so the variables go in Globals, on this computer only, and the tokens in your keyring.</source>
            <translation>La richiesta userà le variabili al posto dei token. Non ci sono ambienti, quindi le variabili vanno tra le variabili globali, solo su questo computer, e i token nel tuo portachiavi.</translation>
        </message>
        <message>
            <source>The request’s Accept header rules out every type %1 answers with: %2.</source>
            <translation>L’intestazione Accept della richiesta esclude ogni tipo con cui risponde %1: %2.</translation>
        </message>
        <message>
            <source>The response didn’t set any cookies.</source>
            <translation>La risposta non ha impostato alcun cookie.</translation>
        </message>
        <message>
            <source>The response is larger than %1, the most a response may hold. The request was stopped.</source>
            <translation>La risposta è più grande di %1, il massimo che una risposta può contenere. La richiesta è stata fermata.</translation>
        </message>
        <message>
            <source>The response is too large</source>
            <translation>La risposta è troppo grande</translation>
        </message>
        <message>
            <source>The results of the %1 couldn’t be read: %2</source>
            <translation>Non si sono potuti leggere i risultati dello %1: %2</translation>
        </message>
        <message>
            <source>The script engine couldn’t start: </source>
            <translation>Il motore degli script non è riuscito ad avviarsi: </translation>
        </message>
        <message>
            <source>The script engine couldn’t start: its time-limit functions are missing, so a script couldn’t be stopped. Install the JavaScriptCore package of your system again.</source>
            <translation>Il motore degli script non è riuscito ad avviarsi: mancano le sue funzioni di limite di tempo, quindi uno script non si potrebbe fermare. Installa di nuovo il pacchetto JavaScriptCore del tuo sistema.</translation>
        </message>
        <message>
            <source>The secret values in the keyring can’t be read: they are not a map of texts.</source>
            <translation>I valori segreti nel portachiavi non si possono leggere: non sono una mappa di testi.</translation>
        </message>
        <message>
            <source>The secret values of “%1” are kept in its file in your personal space until your keyring can be reached.</source>
            <translation>I valori segreti di “%1” restano nel suo file nel tuo spazio personale finché non si riesce a raggiungere il portachiavi.</translation>
        </message>
        <message>
            <source>The secret values of “%1” aren’t saved: they’re kept only in your keyring, which can’t be reached. KelvorTrevix holds them until the keyring answers; quitting before then loses them.</source>
            <translation>I valori segreti di “%1” non sono salvati: sono conservati solo nel tuo portachiavi, che non si riesce a raggiungere. KelvorTrevix li tiene finché il portachiavi non risponde; se esci prima, vanno persi.</translation>
        </message>
        <message>
            <source>The server answered with a redirect · </source>
            <translation>Il server ha risposto con un reindirizzamento · </translation>
        </message>
        <message>
            <source>The server asks for an Ack (id %1). The app shows it and doesn’t answer.</source>
            <translation>Il server chiede un Ack (id %1). L’app lo mostra e non risponde.</translation>
        </message>
        <message>
            <source>The server closed the connection before Socket.IO answered.</source>
            <translation>Il server ha chiuso la connessione prima che Socket.IO rispondesse.</translation>
        </message>
        <message>
            <source>The server didn’t answer as a Socket.IO 3 or 4 server.</source>
            <translation>Il server non ha risposto come un server Socket.IO 3 o 4.</translation>
        </message>
        <message>
            <source>The server didn’t answer as a WebSocket server.</source>
            <translation>Il server non ha risposto come un server WebSocket.</translation>
        </message>
        <message>
            <source>The server didn’t answer in time.</source>
            <translation>Il server non ha risposto in tempo.</translation>
        </message>
        <message>
            <source>The server disconnected this client.</source>
            <translation>Il server ha disconnesso questo client.</translation>
        </message>
        <message>
            <source>The server doesn’t offer reflection. Import its .proto files instead (Service Definition › .proto Files).</source>
            <translation>Il server non offre la reflection. Importa invece i suoi file .proto (Definizione del servizio › File .proto).</translation>
        </message>
        <message>
            <source>The server ended the connection without a close frame.</source>
            <translation>Il server ha chiuso la connessione senza un frame di chiusura.</translation>
        </message>
        <message>
            <source>The server gave no message.</source>
            <translation>Il server non ha dato alcun messaggio.</translation>
        </message>
        <message>
            <source>The server has no method %1/%2. Choose another.</source>
            <translation>Il server non ha il metodo %1/%2. Scegline un altro.</translation>
        </message>
        <message>
            <source>The server on %target closed the connection before HTTP/2. Is it a TLS port? Then use grpcs://.</source>
            <translation>Il server su %target ha chiuso la connessione prima di HTTP/2. È una porta TLS? Allora usa grpcs://.</translation>
        </message>
        <message>
            <source>The server on %target closed the connection during TLS.</source>
            <translation>Il server su %target ha chiuso la connessione durante TLS.</translation>
        </message>
        <message>
            <source>The server on %target doesn’t speak HTTP/2: is it a gRPC server?</source>
            <translation>Il server su %target non parla HTTP/2: è un server gRPC?</translation>
        </message>
        <message>
            <source>The server on %target ended the connection.</source>
            <translation>Il server su %target ha chiuso la connessione.</translation>
        </message>
        <message>
            <source>The server redirected the request too many times.</source>
            <translation>Il server ha reindirizzato la richiesta troppe volte.</translation>
        </message>
        <message>
            <source>The server refused the connection · </source>
            <translation>Il server ha rifiutato la connessione · </translation>
        </message>
        <message>
            <source>The server refused the handshake: %1 (HTTP %2).</source>
            <translation>Il server ha rifiutato l’handshake: %1 (HTTP %2).</translation>
        </message>
        <message>
            <source>The server refused the namespace “%1”: %2</source>
            <translation>Il server ha rifiutato il namespace “%1”: %2</translation>
        </message>
        <message>
            <source>The server refused the sign-in, so nothing was cloned. With an SSH address, load your key in a terminal (%1) or use the HTTPS address. Git said: %2</source>
            <translation>Il server ha rifiutato l’accesso, quindi non è stato clonato nulla. Con un indirizzo SSH, carica la tua chiave in un terminale (%1) o usa l’indirizzo HTTPS. Git ha detto: %2</translation>
        </message>
        <message>
            <source>The server refused this computer’s certificate (%reason). Choose a client certificate in Settings.</source>
            <translation>Il server ha rifiutato il certificato di questo computer (%reason). Scegli un certificato client nelle Impostazioni.</translation>
        </message>
        <message>
            <source>The server refused this computer’s certificate (it closed the connection after the TLS handshake). Choose a client certificate in Settings.</source>
            <translation>Il server ha rifiutato il certificato di questo computer (ha chiuso la connessione dopo l’handshake TLS). Scegli un certificato client nelle Impostazioni.</translation>
        </message>
        <message>
            <source>The server refused your SSH key, so nothing was sent or received. Your commits are safe on this computer.</source>
            <translation>Il server ha rifiutato la tua chiave SSH, quindi nulla è stato inviato o ricevuto. I tuoi commit sono al sicuro su questo computer.</translation>
        </message>
        <message>
            <source>The server sent a packet this app can’t read: </source>
            <translation>Il server ha inviato un pacchetto che questa app non sa leggere: </translation>
        </message>
        <message>
            <source>The server sent a response header longer than %1, more than KelvorTrevix accepts. The request was stopped.</source>
            <translation>Il server ha inviato un’intestazione di risposta più lunga di %1, più di quanto KelvorTrevix accetti. La richiesta è stata fermata.</translation>
        </message>
        <message>
            <source>The server sent nothing for %1, so git was stopped.</source>
            <translation>Il server non ha inviato nulla per %1, quindi git è stato interrotto.</translation>
        </message>
        <message>
            <source>The server sent text: an MQTT broker sends binary messages. Is this the broker’s WebSocket address?</source>
            <translation>Il server ha inviato testo: un broker MQTT invia messaggi binari. È questo l’indirizzo WebSocket del broker?</translation>
        </message>
        <message>
            <source>The server’s certificate couldn’t be verified (%reason). You can turn off verification, or set the Server name, in Settings.</source>
            <translation>Non è stato possibile verificare il certificato del server (%reason). Puoi disattivare la verifica, o impostare il Nome del server, nelle Impostazioni.</translation>
        </message>
        <message>
            <source>The server’s certificate couldn’t be verified. You can turn off verification in Settings.</source>
            <translation>Non è stato possibile verificare il certificato del server. Puoi disattivare la verifica nelle Impostazioni.</translation>
        </message>
        <message>
            <source>The server’s key doesn’t match the one %1 publishes, so KelvorTrevix didn’t connect. Someone may be in between: try again from another network, or ask whoever manages your computer.</source>
            <translation>La chiave del server non corrisponde a quella pubblicata da %1, quindi KelvorTrevix non si è connesso. Qualcuno potrebbe trovarsi in mezzo: riprova da un’altra rete o chiedi a chi gestisce il tuo computer.</translation>
        </message>
        <message>
            <source>The server’s key wasn’t accepted, so KelvorTrevix didn’t connect. Git said: %1</source>
            <translation>La chiave del server non è stata accettata, quindi KelvorTrevix non si è connesso. Git ha detto: %1</translation>
        </message>
        <message>
            <source>The server’s key wasn’t accepted.</source>
            <translation>La chiave del server non è stata accettata.</translation>
        </message>
        <message>
            <source>The sign-in was cancelled.</source>
            <translation>L’accesso è stato annullato.</translation>
        </message>
        <message>
            <source>The stream has ended: start the call again to send more messages.</source>
            <translation>Lo stream è finito: avvia di nuovo la chiamata per inviare altri messaggi.</translation>
        </message>
        <message>
            <source>The tabs of this space close. Your changes will be lost if you don’t save them.</source>
            <translation>Le schede di questo spazio si chiudono. Se non le salvi, le modifiche andranno perse.</translation>
        </message>
        <message>
            <source>The text doesn’t start with “curl”.</source>
            <translation>Il testo non inizia con “curl”.</translation>
        </message>
        <message>
            <source>The text is empty where JSON was expected.</source>
            <translation>Il testo è vuoto dove era atteso JSON.</translation>
        </message>
        <message>
            <source>The token in “%1” will be committed as it is.</source>
            <translation>Il token in “%1” finirà nel commit così com’è.</translation>
        </message>
        <message>
            <source>The token is now in %1, a secret variable.</source>
            <translation>Il token ora è in %1, una variabile segreta.</translation>
        </message>
        <message>
            <source>The user property “%1”</source>
            <translation>La proprietà utente “%1”</translation>
        </message>
        <message>
            <source>The username</source>
            <translation>Il nome utente</translation>
        </message>
        <message>
            <source>The value kept on this computer under “%1” has the wrong type.</source>
            <translation>Il valore conservato su questo computer sotto “%1” ha il tipo sbagliato.</translation>
        </message>
        <message>
            <source>The value of metadata “%1” has characters gRPC can’t send: use printable ASCII, or a key ending in -bin with a Base64 value.</source>
            <translation>Il valore dei metadati “%1” ha caratteri che gRPC non può inviare: usa ASCII stampabile, o una chiave che finisce in -bin con un valore Base64.</translation>
        </message>
        <message>
            <source>The value of the header “%1” contains a line break or a NUL character.</source>
            <translation>Il valore dell’intestazione “%1” contiene un a capo o un carattere NUL.</translation>
        </message>
        <message>
            <source>The values are now in %1, secret variables.</source>
            <translation>I valori ora sono in %1, variabili segrete.</translation>
        </message>
        <message>
            <source>The version on this computer</source>
            <translation>La versione su questo computer</translation>
        </message>
        <message>
            <source>The version that came with the pull</source>
            <translation>La versione arrivata con il pull</translation>
        </message>
        <message>
            <source>The working folder “%1” doesn't exist.</source>
            <translation>La cartella di lavoro “%1” non esiste.</translation>
        </message>
        <message>
            <source>The workspace couldn’t be saved: %1</source>
            <translation>Non è stato possibile salvare lo spazio di lavoro: %1</translation>
        </message>
        <message>
            <source>Theirs</source>
            <translation>Loro</translation>
        </message>
        <message>
            <source>There was an error in the %1: %2</source>
            <translation>C’è stato un errore nello %1: %2</translation>
        </message>
        <message>
            <source>There’s already a folder called “%1” there. Choose another place.</source>
            <translation>C’è già una cartella chiamata “%1” in quel punto. Scegli un altro posto.</translation>
        </message>
        <message>
            <source>There’s already a folder named “%1” there. Choose another name: an export never writes over a folder.</source>
            <translation>Lì c’è già una cartella chiamata “%1”. Scegli un altro nome: un’esportazione non sovrascrive mai una cartella.</translation>
        </message>
        <message>
            <source>These passwords are for</source>
            <translation>Queste password sono per</translation>
        </message>
        <message>
            <source>These tokens are for</source>
            <translation>Questi token sono per</translation>
        </message>
        <message>
            <source>This branch is protected on %1. Push to a new branch from a terminal or your editor and open a pull request on the site. Your commits are safe on this computer.</source>
            <translation>Questo branch è protetto su %1. Fai il push su un nuovo branch da un terminale o dal tuo editor e apri una pull request sul sito. I tuoi commit sono al sicuro su questo computer.</translation>
        </message>
        <message>
            <source>This broker accepts QoS %1 at most.</source>
            <translation>Questo broker accetta al massimo QoS %1.</translation>
        </message>
        <message>
            <source>This broker doesn’t keep retained messages: turn off Retain.</source>
            <translation>Questo broker non conserva i messaggi retained: disattiva Retain.</translation>
        </message>
        <message>
            <source>This can’t be undone.</source>
            <translation>L’operazione è definitiva.</translation>
        </message>
        <message>
            <source>This collection has a file both you and the disk changed. Choose which to keep first.</source>
            <translation>Questa collezione ha un file cambiato sia da te sia sul disco. Prima scegli quale tenere.</translation>
        </message>
        <message>
            <source>This collection uses an older format (%1). Export it again as Collection v2.1.</source>
            <translation>Questa collezione usa un formato più vecchio (%1). Esportala di nuovo come Collection v2.1.</translation>
        </message>
        <message>
            <source>This computer</source>
            <translation>Questo computer</translation>
        </message>
        <message>
            <source>This computer hasn’t connected to %1 before. If you know the server’s fingerprint, check that it matches:</source>
            <translation>Questo computer non si è mai connesso a %1. Se conosci l’impronta del server, controlla che corrisponda:</translation>
        </message>
        <message>
            <source>This computer isn’t connected to the internet.</source>
            <translation>Questo computer non è connesso a internet.</translation>
        </message>
        <message>
            <source>This file holds no certificate. Choose a PEM or PKCS #12 file.</source>
            <translation>Questo file non contiene certificati. Scegli un file PEM o PKCS #12.</translation>
        </message>
        <message>
            <source>This file holds no private key (or only an encrypted one). Choose a file with the certificate and its key.</source>
            <translation>Questo file non contiene una chiave privata (o solo una cifrata). Scegli un file con il certificato e la sua chiave.</translation>
        </message>
        <message>
            <source>This isn’t an MQTT connection.</source>
            <translation>Questa non è una connessione MQTT.</translation>
        </message>
        <message>
            <source>This isn’t hexadecimal: use pairs of 0–9 and a–f, such as 48 65 6c 6c 6f.</source>
            <translation>Questo non è esadecimale: usa coppie di 0–9 e a–f, come 48 65 6c 6c 6f.</translation>
        </message>
        <message>
            <source>This isn’t valid Base64.</source>
            <translation>Questo non è Base64 valido.</translation>
        </message>
        <message>
            <source>This message is larger than the broker accepts (%1).</source>
            <translation>Questo messaggio è più grande di quanto accetta il broker (%1).</translation>
        </message>
        <message>
            <source>This message is larger than the broker accepts (at most %1 per packet). Send less.</source>
            <translation>Questo messaggio è più grande di quanto accetta il broker (al massimo %1 per pacchetto). Invia meno dati.</translation>
        </message>
        <message>
            <source>This message is larger than the server accepts (%1 per frame).</source>
            <translation>Questo messaggio è più grande di quanto accetta il server (%1 per frame).</translation>
        </message>
        <message>
            <source>This message is too large for MQTT: a packet holds at most 256 MB. Send less.</source>
            <translation>Questo messaggio è troppo grande per MQTT: un pacchetto contiene al massimo 256 MB. Invia meno dati.</translation>
        </message>
        <message>
            <source>This password is for</source>
            <translation>Questa password è per</translation>
        </message>
        <message>
            <source>This repository has code too: switch branches in your editor.</source>
            <translation>Questo repository contiene anche codice: cambia branch nel tuo editor.</translation>
        </message>
        <message>
            <source>This repository has globals of its own</source>
            <translation>Questo repository ha globali proprie</translation>
        </message>
        <message>
            <source>This repository has no remote, so there’s nothing to pull from.</source>
            <translation>Questo repository non ha un remote, quindi non c’è nulla da cui fare il pull.</translation>
        </message>
        <message>
            <source>This request uses %1 from “%2”.</source>
            <translation>Questa richiesta usa %1 da “%2”.</translation>
        </message>
        <message>
            <source>This server only accepts HTTP long-polling, which this version can’t use. Allow the websocket transport on the server.</source>
            <translation>Questo server accetta solo il long-polling HTTP, che questa versione non sa usare. Consenti il trasporto websocket sul server.</translation>
        </message>
        <message>
            <source>This space shows the files you chose from the repository: switch branches in your editor.</source>
            <translation>Questo spazio mostra i file che hai scelto dal repository: cambia branch nel tuo editor.</translation>
        </message>
        <message>
            <source>This token is for</source>
            <translation>Questo token è per</translation>
        </message>
        <message>
            <source>This topic filter is too long.</source>
            <translation>Questo filtro di topic è troppo lungo.</translation>
        </message>
        <message>
            <source>This topic is too long.</source>
            <translation>Questo topic è troppo lungo.</translation>
        </message>
        <message>
            <source>This version can’t connect %1 yet.</source>
            <translation>Questa versione non sa ancora connettere %1.</translation>
        </message>
        <message>
            <source>This version can’t connect MQTT over this address yet.</source>
            <translation>Questa versione non sa ancora connettere MQTT su questo indirizzo.</translation>
        </message>
        <message>
            <source>Tick at least one change.</source>
            <translation>Spunta almeno una modifica.</translation>
        </message>
        <message>
            <source>Timeout</source>
            <translation>Timeout</translation>
        </message>
        <message>
            <source>Today</source>
            <translation>Oggi</translation>
        </message>
        <message>
            <source>Token</source>
            <translation>Token</translation>
        </message>
        <message>
            <source>Too many messages are waiting for the broker.</source>
            <translation>Troppi messaggi aspettano il broker.</translation>
        </message>
        <message>
            <source>Topic</source>
            <translation>Topic</translation>
        </message>
        <message>
            <source>Topic added</source>
            <translation>Topic aggiunto</translation>
        </message>
        <message>
            <source>Topic alias invalid</source>
            <translation>Alias di topic non valido</translation>
        </message>
        <message>
            <source>Topic filter invalid</source>
            <translation>Filtro di topic non valido</translation>
        </message>
        <message>
            <source>Topic name invalid</source>
            <translation>Nome del topic non valido</translation>
        </message>
        <message>
            <source>Topic removed</source>
            <translation>Topic rimosso</translation>
        </message>
        <message>
            <source>Topics</source>
            <translation>Topic</translation>
        </message>
        <message>
            <source>Trailers %1</source>
            <translation>Trailer %1</translation>
        </message>
        <message>
            <source>Trailers: </source>
            <translation>Trailer: </translation>
        </message>
        <message>
            <source>Try %1 of %2…</source>
            <translation>Tentativo %1 di %2…</translation>
        </message>
        <message>
            <source>Try Again</source>
            <translation>Riprova</translation>
        </message>
        <message>
            <source>Trying to connect again</source>
            <translation>Nuovo tentativo di connessione</translation>
        </message>
        <message>
            <source>Turn Off SSL Verification and Retry</source>
            <translation>Disattiva la verifica SSL e riprova</translation>
        </message>
        <message>
            <source>Turn off only for servers you trust, like a local one with a self-signed certificate.</source>
            <translation>Disattivala solo per server di cui ti fidi, come uno locale con un certificato autofirmato.</translation>
        </message>
        <message>
            <source>Turn the check off to get the file’s answer anyway.</source>
            <translation>Disattiva la verifica per ottenere comunque la risposta del file.</translation>
        </message>
        <message>
            <source>Type</source>
            <translation>Tipo</translation>
        </message>
        <message>
            <source>Type a name, for example feature/returns.</source>
            <translation>Scrivi un nome, per esempio feature/returns.</translation>
        </message>
        <message>
            <source>URL</source>
            <translation>URL</translation>
        </message>
        <message>
            <source>Unacceptable protocol version</source>
            <translation>Versione del protocollo non accettabile</translation>
        </message>
        <message>
            <source>Unary</source>
            <translation>Unaria</translation>
        </message>
        <message>
            <source>Unspecified error</source>
            <translation>Errore non specificato</translation>
        </message>
        <message>
            <source>Unsubscribed from </source>
            <translation>Disiscritto da </translation>
        </message>
        <message>
            <source>Unsupported protocol version</source>
            <translation>Versione del protocollo non supportata</translation>
        </message>
        <message>
            <source>Untitled</source>
            <translation>Senza titolo</translation>
        </message>
        <message>
            <source>Untitled %1</source>
            <translation>%1 senza titolo</translation>
        </message>
        <message>
            <source>Untitled Request</source>
            <translation>Richiesta senza titolo</translation>
        </message>
        <message>
            <source>Up to Date</source>
            <translation>Aggiornato</translation>
        </message>
        <message>
            <source>Update Claude Desktop</source>
            <translation>Aggiorna Claude Desktop</translation>
        </message>
        <message>
            <source>Update Codex</source>
            <translation>Aggiorna Codex</translation>
        </message>
        <message>
            <source>Updates</source>
            <translation>Aggiornamenti</translation>
        </message>
        <message>
            <source>Use Version on Disk</source>
            <translation>Usa la versione su disco</translation>
        </message>
        <message>
            <source>Use a personal access token with read and write access to the repository.</source>
            <translation>Usa un token di accesso personale con accesso in lettura e scrittura al repository.</translation>
        </message>
        <message>
            <source>Use a variable in any request as {{name}}. Secret values are hidden on screen and kept in your keyring, not in the environment file.</source>
            <translation>Usa una variabile in qualsiasi richiesta come {{name}}. I valori segreti sono nascosti sullo schermo e conservati nel tuo portachiavi, non nel file dell’ambiente.</translation>
        </message>
        <message>
            <source>Use an API token with access to the repository.</source>
            <translation>Usa un token API con accesso al repository.</translation>
        </message>
        <message>
            <source>Use another server</source>
            <translation>Usa un altro server</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>Nome utente</translation>
        </message>
        <message>
            <source>Uses the space and environment open in the window: now %1 · %2.</source>
            <translation>Usa lo spazio e l’ambiente aperti nella finestra: ora %1 · %2.</translation>
        </message>
        <message>
            <source>Value</source>
            <translation>Valore</translation>
        </message>
        <message>
            <source>Variable</source>
            <translation>Variabile</translation>
        </message>
        <message>
            <source>Variable added</source>
            <translation>Variabile aggiunta</translation>
        </message>
        <message>
            <source>Variable removed</source>
            <translation>Variabile rimossa</translation>
        </message>
        <message>
            <source>Variables and auth are filled in; scripts don’t run.</source>
            <translation>Variabili e autorizzazione vengono inserite; gli script non vengono eseguiti.</translation>
        </message>
        <message>
            <source>Variables and auth are filled in; secret values are hidden here, and Copy copies them. Scripts don’t run.</source>
            <translation>Variabili e autorizzazione vengono inserite; qui i valori segreti sono nascosti, e Copia li copia. Gli script non vengono eseguiti.</translation>
        </message>
        <message>
            <source>Verify SSL certificates</source>
            <translation>Verifica i certificati SSL</translation>
        </message>
        <message>
            <source>Version</source>
            <translation>Versione</translation>
        </message>
        <message>
            <source>Wait for Ack</source>
            <translation>Attendi l’Ack</translation>
        </message>
        <message>
            <source>Waiting (TTFB)</source>
            <translation>Attesa (TTFB)</translation>
        </message>
        <message>
            <source>Warranty and Liability</source>
            <translation>Garanzia e responsabilità</translation>
        </message>
        <message>
            <source>Was left behind by a save that stopped half-way. Check what it holds, then move it back or delete it.</source>
            <translation>È stato lasciato da un salvataggio interrotto a metà. Controlla cosa contiene, poi rimettilo al suo posto o eliminalo.</translation>
        </message>
        <message>
            <source>WebSocket</source>
            <translation>WebSocket</translation>
        </message>
        <message>
            <source>What happened, and what were you doing just before?</source>
            <translation>Che cosa è successo, e che cosa stavi facendo poco prima?</translation>
        </message>
        <message>
            <source>Where is the folder of “%1” now?</source>
            <translation>Dov’è ora la cartella di “%1”?</translation>
        </message>
        <message>
            <source>Wildcard subscriptions not supported</source>
            <translation>Iscrizioni con caratteri jolly non supportate</translation>
        </message>
        <message>
            <source>Window</source>
            <translation>Finestra</translation>
        </message>
        <message>
            <source>Write Email</source>
            <translation>Scrivi email</translation>
        </message>
        <message>
            <source>Write a message</source>
            <translation>Scrivi un messaggio</translation>
        </message>
        <message>
            <source>Write a message · empty sends an empty payload</source>
            <translation>Scrivi un messaggio · vuoto invia un payload vuoto</translation>
        </message>
        <message>
            <source>Write tests with pm.test in the On message or After response script of the call.</source>
            <translation>Scrivi i test con pm.test nello script On message o After response della chiamata.</translation>
        </message>
        <message>
            <source>Write tests with pm.test in the Post-response script of the request.</source>
            <translation>Scrivi i test con pm.test nello script Post-risposta della richiesta.</translation>
        </message>
        <message>
            <source>XML</source>
            <translation>XML</translation>
        </message>
        <message>
            <source>Yesterday</source>
            <translation>Ieri</translation>
        </message>
        <message>
            <source>You allowed this request in %1, not in %2.</source>
            <translation>Hai consentito questa richiesta in %1, non in %2.</translation>
        </message>
        <message>
            <source>You and %1</source>
            <translation>Tu e %1</translation>
        </message>
        <message>
            <source>You and %1 both changed this request. The pull is waiting for you.</source>
            <translation>Tu e %1 avete modificato questa richiesta. Il pull ti sta aspettando.</translation>
        </message>
        <message>
            <source>You and a teammate both changed these items. Choose a version for each field: nothing is lost until you finish.</source>
            <translation>Tu e un collega avete modificato questi elementi. Scegli una versione per ogni campo: nulla va perso finché non completi.</translation>
        </message>
        <message>
            <source>You aren’t on a branch, so the changes can’t wait on one. Bring them along, or commit them first.</source>
            <translation>Non sei su un branch, quindi le modifiche non possono aspettare su un branch. Portale con te, oppure prima fanne il commit.</translation>
        </message>
        <message>
            <source>You can get them back from git until you commit.</source>
            <translation>Puoi recuperarli da git finché non fai il commit.</translation>
        </message>
        <message>
            <source>You chose %1 for %2 in the mock’s Operations.</source>
            <translation>Hai scelto %1 per %2 nelle Operazioni del mock.</translation>
        </message>
        <message>
            <source>You don't have permission to access “%1”.</source>
            <translation>Non hai il permesso di accedere a “%1”.</translation>
        </message>
        <message>
            <source>You ended the stream</source>
            <translation>Hai chiuso lo stream</translation>
        </message>
        <message>
            <source>You ended the stream: start the call again to send more messages.</source>
            <translation>Hai chiuso lo stream: avvia di nuovo la chiamata per inviare altri messaggi.</translation>
        </message>
        <message>
            <source>You ended the stream: the server is answering</source>
            <translation>Hai terminato lo stream: il server sta rispondendo</translation>
        </message>
        <message>
            <source>You have %1 changes on %2 that aren’t committed. What should happen to them?</source>
            <translation>Hai %1 modifiche su %2 non ancora nel commit. Cosa deve succedere?</translation>
        </message>
        <message>
            <source>You have 1 change on %1 that isn’t committed. What should happen to it?</source>
            <translation>Hai 1 modifica su %1 non ancora nel commit. Cosa deve succedere?</translation>
        </message>
        <message>
            <source>Your %1 changes not committed come along.</source>
            <translation>Le tue %1 modifiche non nel commit vengono con te.</translation>
        </message>
        <message>
            <source>Your change not committed comes along.</source>
            <translation>La tua modifica non nel commit viene con te.</translation>
        </message>
        <message>
            <source>Your change not committed yet and %1’s</source>
            <translation>La tua modifica non ancora nel commit e quella di %1</translation>
        </message>
        <message>
            <source>Your changes meet changes on %1</source>
            <translation>Le tue modifiche incontrano modifiche su %1</translation>
        </message>
        <message>
            <source>Your changes meet changes on %1.</source>
            <translation>Le tue modifiche incontrano modifiche su %1.</translation>
        </message>
        <message>
            <source>Your changes not committed are kept on top.</source>
            <translation>Le tue modifiche non nel commit restano sopra.</translation>
        </message>
        <message>
            <source>Your changes to %1</source>
            <translation>Le tue modifiche a %1</translation>
        </message>
        <message>
            <source>Your changes will be lost if you don’t save them.</source>
            <translation>Se non le salvi, le modifiche andranno perse.</translation>
        </message>
        <message>
            <source>Zero KB</source>
            <translation>Zero KB</translation>
        </message>
        <message>
            <source>[hidden]</source>
            <translation>[nascosto]</translation>
        </message>
        <message>
            <source>a body parameter needs a «schema»</source>
            <translation>un parametro body ha bisogno di uno «schema»</translation>
        </message>
        <message>
            <source>a boolean</source>
            <translation>un booleano</translation>
        </message>
        <message>
            <source>a browser</source>
            <translation>un browser</translation>
        </message>
        <message>
            <source>a control character must be escaped</source>
            <translation>un carattere di controllo va preceduto da escape</translation>
        </message>
        <message>
            <source>a field is cut off</source>
            <translation>un campo è troncato</translation>
        </message>
        <message>
            <source>a group closes with the wrong number</source>
            <translation>un gruppo si chiude con il numero sbagliato</translation>
        </message>
        <message>
            <source>a group ends that never started</source>
            <translation>finisce un gruppo mai iniziato</translation>
        </message>
        <message>
            <source>a group isn’t closed</source>
            <translation>un gruppo non è chiuso</translation>
        </message>
        <message>
            <source>a key must be “true” or “false”</source>
            <translation>una chiave deve essere “true” o “false”</translation>
        </message>
        <message>
            <source>a length longer than four bytes</source>
            <translation>una lunghezza di più di quattro byte</translation>
        </message>
        <message>
            <source>a lone surrogate in \u</source>
            <translation>un surrogato isolato in \u</translation>
        </message>
        <message>
            <source>a number</source>
            <translation>un numero</translation>
        </message>
        <message>
            <source>a number can’t start with 0</source>
            <translation>un numero non può iniziare con 0</translation>
        </message>
        <message>
            <source>a number is cut off</source>
            <translation>un numero è troncato</translation>
        </message>
        <message>
            <source>a number is too long</source>
            <translation>un numero è troppo lungo</translation>
        </message>
        <message>
            <source>a packet ends too early</source>
            <translation>un pacchetto finisce troppo presto</translation>
        </message>
        <message>
            <source>a packet of the wrong length</source>
            <translation>un pacchetto della lunghezza sbagliata</translation>
        </message>
        <message>
            <source>a packet of type %1</source>
            <translation>un pacchetto di tipo %1</translation>
        </message>
        <message>
            <source>a parameter needs «name» and «in»</source>
            <translation>un parametro ha bisogno di «name» e «in»</translation>
        </message>
        <message>
            <source>a path item should be an object</source>
            <translation>un elemento di percorso dovrebbe essere un oggetto</translation>
        </message>
        <message>
            <source>a security scheme needs a «type»</source>
            <translation>uno schema di sicurezza ha bisogno di un «type»</translation>
        </message>
        <message>
            <source>a server needs a «url»</source>
            <translation>un server ha bisogno di un «url»</translation>
        </message>
        <message>
            <source>a string isn’t closed</source>
            <translation>una stringa non è chiusa</translation>
        </message>
        <message>
            <source>a teammate</source>
            <translation>un collega</translation>
        </message>
        <message>
            <source>an Any of %1 holds its JSON in “value”</source>
            <translation>un Any di %1 tiene il suo JSON in “value”</translation>
        </message>
        <message>
            <source>an array</source>
            <translation>un array</translation>
        </message>
        <message>
            <source>an integer</source>
            <translation>un intero</translation>
        </message>
        <message>
            <source>an invalid \u escape</source>
            <translation>un escape \u non valido</translation>
        </message>
        <message>
            <source>an invalid escape</source>
            <translation>un escape non valido</translation>
        </message>
        <message>
            <source>an object</source>
            <translation>un oggetto</translation>
        </message>
        <message>
            <source>an operation has one body parameter at most: this one is left out</source>
            <translation>un’operazione ha al massimo un parametro body: questo viene escluso</translation>
        </message>
        <message>
            <source>an operation should be an object</source>
            <translation>un’operazione dovrebbe essere un oggetto</translation>
        </message>
        <message>
            <source>an unknown property %1</source>
            <translation>una proprietà sconosciuta %1</translation>
        </message>
        <message>
            <source>and %1 more</source>
            <translation>e altri %1</translation>
        </message>
        <message>
            <source>bad \u escape</source>
            <translation>escape \u errato</translation>
        </message>
        <message>
            <source>binary</source>
            <translation>binario</translation>
        </message>
        <message>
            <source>block sequence entries are not allowed in this context</source>
            <translation>qui non sono ammessi elementi di una sequenza a blocchi</translation>
        </message>
        <message>
            <source>body and formData parameters can't be used together: this one is left out</source>
            <translation>i parametri body e formData non si possono usare insieme: questo viene escluso</translation>
        </message>
        <message>
            <source>body replaced</source>
            <translation>corpo sostituito</translation>
        </message>
        <message>
            <source>built from the schema</source>
            <translation>costruito dallo schema</translation>
        </message>
        <message>
            <source>but found another document</source>
            <translation>ma è stato trovato un altro documento</translation>
        </message>
        <message>
            <source>cURL</source>
            <translation>cURL</translation>
        </message>
        <message>
            <source>can't be read: </source>
            <translation>non si può leggere: </translation>
        </message>
        <message>
            <source>clean start</source>
            <translation>clean start</translation>
        </message>
        <message>
            <source>control character in a string</source>
            <translation>carattere di controllo in una stringa</translation>
        </message>
        <message>
            <source>control character inside a string</source>
            <translation>carattere di controllo dentro una stringa</translation>
        </message>
        <message>
            <source>control characters are not allowed</source>
            <translation>i caratteri di controllo non sono ammessi</translation>
        </message>
        <message>
            <source>could not find expected ':'</source>
            <translation>manca il ':' atteso</translation>
        </message>
        <message>
            <source>could not find expected directive name</source>
            <translation>manca il nome di direttiva atteso</translation>
        </message>
        <message>
            <source>did not find URI escaped octet</source>
            <translation>manca l’ottetto codificato dell’URI</translation>
        </message>
        <message>
            <source>did not find expected '!'</source>
            <translation>manca il '!' atteso</translation>
        </message>
        <message>
            <source>did not find expected ',' or ']'</source>
            <translation>manca la ',' o la ']' attesa</translation>
        </message>
        <message>
            <source>did not find expected ',' or '}'</source>
            <translation>manca la ',' o la '}' attesa</translation>
        </message>
        <message>
            <source>did not find expected '-' indicator</source>
            <translation>manca l’indicatore '-' atteso</translation>
        </message>
        <message>
            <source>did not find expected &lt;document start&gt;</source>
            <translation>manca l’inizio del documento atteso</translation>
        </message>
        <message>
            <source>did not find expected &lt;stream-start&gt;</source>
            <translation>manca l’inizio del flusso atteso</translation>
        </message>
        <message>
            <source>did not find expected alphabetic or numeric character</source>
            <translation>manca il carattere alfabetico o numerico atteso</translation>
        </message>
        <message>
            <source>did not find expected comment or line break</source>
            <translation>manca il commento o l’a capo atteso</translation>
        </message>
        <message>
            <source>did not find expected digit or '.' character</source>
            <translation>manca la cifra o il '.' atteso</translation>
        </message>
        <message>
            <source>did not find expected hexdecimal number</source>
            <translation>manca il numero esadecimale atteso</translation>
        </message>
        <message>
            <source>did not find expected key</source>
            <translation>manca la chiave attesa</translation>
        </message>
        <message>
            <source>did not find expected node content</source>
            <translation>manca il contenuto atteso del nodo</translation>
        </message>
        <message>
            <source>did not find expected tag URI</source>
            <translation>manca l’URI del tag atteso</translation>
        </message>
        <message>
            <source>did not find expected version number</source>
            <translation>manca il numero di versione atteso</translation>
        </message>
        <message>
            <source>did not find expected whitespace</source>
            <translation>manca lo spazio atteso</translation>
        </message>
        <message>
            <source>did not find expected whitespace or line break</source>
            <translation>manca lo spazio o l’a capo atteso</translation>
        </message>
        <message>
            <source>did not find the expected '&gt;'</source>
            <translation>manca il '&gt;' atteso</translation>
        </message>
        <message>
            <source>document</source>
            <translation>documento</translation>
        </message>
        <message>
            <source>example «%1»</source>
            <translation>esempio «%1»</translation>
        </message>
        <message>
            <source>expected %1, got %2</source>
            <translation>atteso %1, trovato %2</translation>
        </message>
        <message>
            <source>expected Base64 text, got %1</source>
            <translation>atteso testo Base64, trovato %1</translation>
        </message>
        <message>
            <source>expected a digit</source>
            <translation>attesa una cifra</translation>
        </message>
        <message>
            <source>expected a digit after «.»</source>
            <translation>attesa una cifra dopo «.»</translation>
        </message>
        <message>
            <source>expected a digit after “.”</source>
            <translation>attesa una cifra dopo “.”</translation>
        </message>
        <message>
            <source>expected a digit in the exponent</source>
            <translation>attesa una cifra nell’esponente</translation>
        </message>
        <message>
            <source>expected a duration such as “1.5s”, got %1</source>
            <translation>attesa una durata come “1.5s”, trovato %1</translation>
        </message>
        <message>
            <source>expected a key in quotes</source>
            <translation>attesa una chiave tra virgolette</translation>
        </message>
        <message>
            <source>expected a number, got %1</source>
            <translation>atteso un numero, trovato %1</translation>
        </message>
        <message>
            <source>expected a string, got %1</source>
            <translation>attesa una stringa, trovato %1</translation>
        </message>
        <message>
            <source>expected a time such as “2026-11-24T10:44:02Z”, got %1</source>
            <translation>atteso un orario come “2026-11-24T10:44:02Z”, trovato %1</translation>
        </message>
        <message>
            <source>expected an array, got %1</source>
            <translation>atteso un array, trovato %1</translation>
        </message>
        <message>
            <source>expected an enum value’s name, got %1</source>
            <translation>atteso il nome di un valore enum, trovato %1</translation>
        </message>
        <message>
            <source>expected an integer, got %1</source>
            <translation>atteso un intero, trovato %1</translation>
        </message>
        <message>
            <source>expected an object with “@type”, got %1</source>
            <translation>atteso un oggetto con “@type”, trovato %1</translation>
        </message>
        <message>
            <source>expected an object, got %1</source>
            <translation>atteso un oggetto, trovato %1</translation>
        </message>
        <message>
            <source>expected paths such as “name,address.city”, got %1</source>
            <translation>attesi percorsi come “name,address.city”, trovato %1</translation>
        </message>
        <message>
            <source>expected true or false, got %1</source>
            <translation>atteso true o false, trovato %1</translation>
        </message>
        <message>
            <source>expected «,» or «]»</source>
            <translation>attesa «,» o «]»</translation>
        </message>
        <message>
            <source>expected «,» or «}»</source>
            <translation>attesa «,» o «}»</translation>
        </message>
        <message>
            <source>expected «:» after a key</source>
            <translation>attesi «:» dopo una chiave</translation>
        </message>
        <message>
            <source>expected “,” or “]”</source>
            <translation>attesa “,” o “]”</translation>
        </message>
        <message>
            <source>expected “,” or “}”</source>
            <translation>attesa “,” o “}”</translation>
        </message>
        <message>
            <source>expected “:” after the key</source>
            <translation>attesi “:” dopo la chiave</translation>
        </message>
        <message>
            <source>false</source>
            <translation>false</translation>
        </message>
        <message>
            <source>field number %1 is out of range</source>
            <translation>il numero di campo %1 è fuori intervallo</translation>
        </message>
        <message>
            <source>form-data</source>
            <translation>form-data</translation>
        </message>
        <message>
            <source>found a tab character that violates indentation</source>
            <translation>c’è un carattere di tabulazione che rompe il rientro</translation>
        </message>
        <message>
            <source>found a tab character where an indentation space is expected</source>
            <translation>c’è un carattere di tabulazione dove è atteso uno spazio di rientro</translation>
        </message>
        <message>
            <source>found an incorrect leading UTF-8 octet</source>
            <translation>c’è un primo ottetto UTF-8 non valido</translation>
        </message>
        <message>
            <source>found an incorrect trailing UTF-8 octet</source>
            <translation>c’è un ottetto UTF-8 successivo non valido</translation>
        </message>
        <message>
            <source>found an indentation indicator equal to 0</source>
            <translation>c’è un indicatore di rientro uguale a 0</translation>
        </message>
        <message>
            <source>found character that cannot start any token</source>
            <translation>c’è un carattere che non può iniziare alcun elemento</translation>
        </message>
        <message>
            <source>found duplicate %TAG directive</source>
            <translation>c’è una direttiva %TAG ripetuta</translation>
        </message>
        <message>
            <source>found duplicate %YAML directive</source>
            <translation>c’è una direttiva %YAML ripetuta</translation>
        </message>
        <message>
            <source>found extremely long version number</source>
            <translation>c’è un numero di versione troppo lungo</translation>
        </message>
        <message>
            <source>found incompatible YAML document</source>
            <translation>c’è un documento YAML incompatibile</translation>
        </message>
        <message>
            <source>found invalid Unicode character escape code</source>
            <translation>c’è un codice di escape di carattere Unicode non valido</translation>
        </message>
        <message>
            <source>found undefined alias</source>
            <translation>c’è un alias non definito</translation>
        </message>
        <message>
            <source>found undefined tag handle</source>
            <translation>c’è un prefisso di tag non definito</translation>
        </message>
        <message>
            <source>found unexpected ':'</source>
            <translation>c’è un ':' inatteso</translation>
        </message>
        <message>
            <source>found unexpected document indicator</source>
            <translation>c’è un indicatore di documento inatteso</translation>
        </message>
        <message>
            <source>found unexpected end of stream</source>
            <translation>il testo finisce prima del previsto</translation>
        </message>
        <message>
            <source>found unknown escape character</source>
            <translation>c’è un carattere di escape sconosciuto</translation>
        </message>
        <message>
            <source>from %1</source>
            <translation>da %1</translation>
        </message>
        <message>
            <source>from both</source>
            <translation>da entrambi</translation>
        </message>
        <message>
            <source>from you</source>
            <translation>da te</translation>
        </message>
        <message>
            <source>gRPC</source>
            <translation>gRPC</translation>
        </message>
        <message>
            <source>gRPC “%1”: %2</source>
            <translation>gRPC “%1”: %2</translation>
        </message>
        <message>
            <source>gRPC “%1”: 1 service from %2</source>
            <translation>gRPC “%1”: 1 servizio da %2</translation>
        </message>
        <message>
            <source>gRPC “%1”: %2 services from %3</source>
            <translation>gRPC “%1”: %2 servizi da %3</translation>
        </message>
        <message>
            <source>git %1 failed with status %2.</source>
            <translation>git %1 non è riuscito con stato %2.</translation>
        </message>
        <message>
            <source>git: not found</source>
            <translation>git: non trovato</translation>
        </message>
        <message>
            <source>groups nested too deep</source>
            <translation>gruppi annidati troppo in profondità</translation>
        </message>
        <message>
            <source>id %1</source>
            <translation>id %1</translation>
        </message>
        <message>
            <source>incomplete UTF-16 character</source>
            <translation>carattere UTF-16 incompleto</translation>
        </message>
        <message>
            <source>incomplete UTF-16 surrogate pair</source>
            <translation>coppia surrogata UTF-16 incompleta</translation>
        </message>
        <message>
            <source>incomplete UTF-8 octet sequence</source>
            <translation>sequenza di ottetti UTF-8 incompleta</translation>
        </message>
        <message>
            <source>input error</source>
            <translation>errore di lettura</translation>
        </message>
        <message>
            <source>input is too long</source>
            <translation>il testo è troppo lungo</translation>
        </message>
        <message>
            <source>invalid Unicode character</source>
            <translation>carattere Unicode non valido</translation>
        </message>
        <message>
            <source>invalid Unicode text</source>
            <translation>testo Unicode non valido</translation>
        </message>
        <message>
            <source>invalid escape sequence</source>
            <translation>sequenza di escape non valida</translation>
        </message>
        <message>
            <source>invalid leading UTF-8 octet</source>
            <translation>primo ottetto UTF-8 non valido</translation>
        </message>
        <message>
            <source>invalid length of a UTF-8 sequence</source>
            <translation>lunghezza non valida di una sequenza UTF-8</translation>
        </message>
        <message>
            <source>invalid number</source>
            <translation>numero non valido</translation>
        </message>
        <message>
            <source>invalid trailing UTF-8 octet</source>
            <translation>ottetto UTF-8 successivo non valido</translation>
        </message>
        <message>
            <source>is OpenAPI %1; Swagger 2.0 and OpenAPI 3.0, 3.1 and 3.2 are read</source>
            <translation>è OpenAPI %1; vengono letti Swagger 2.0 e OpenAPI 3.0, 3.1 e 3.2</translation>
        </message>
        <message>
            <source>is Swagger %1; Swagger 2.0 and OpenAPI 3.0, 3.1 and 3.2 are read</source>
            <translation>è Swagger %1; vengono letti Swagger 2.0 e OpenAPI 3.0, 3.1 e 3.2</translation>
        </message>
        <message>
            <source>isn't UTF-8 text</source>
            <translation>non è testo UTF-8</translation>
        </message>
        <message>
            <source>isn't an OpenAPI document: it has no «openapi» or «swagger» field</source>
            <translation>non è un documento OpenAPI: non ha un campo «openapi» o «swagger»</translation>
        </message>
        <message>
            <source>isn't an OpenAPI document: it should be an object with an «openapi» or «swagger» field</source>
            <translation>non è un documento OpenAPI: dovrebbe essere un oggetto con un campo «openapi» o «swagger»</translation>
        </message>
        <message>
            <source>isn't valid JSON: </source>
            <translation>non è JSON valido: </translation>
        </message>
        <message>
            <source>isn't valid YAML: </source>
            <translation>non è YAML valido: </translation>
        </message>
        <message>
            <source>it ends too early</source>
            <translation>finisce troppo presto</translation>
        </message>
        <message>
            <source>its helper program %1 is missing. Install KelvorTrevix again.</source>
            <translation>il suo programma di supporto %1 manca. Installa di nuovo KelvorTrevix.</translation>
        </message>
        <message>
            <source>its prelude is incomplete.</source>
            <translation>il suo preludio è incompleto.</translation>
        </message>
        <message>
            <source>its process ended before it was ready.</source>
            <translation>il suo processo è terminato prima di essere pronto.</translation>
        </message>
        <message>
            <source>its process ended before it was ready. The address-space limit of this session (ulimit -v) leaves the engine too little room.</source>
            <translation>il suo processo è terminato prima di essere pronto. Il limite dello spazio di indirizzi di questa sessione (ulimit -v) lascia al motore troppo poco spazio.</translation>
        </message>
        <message>
            <source>its type</source>
            <translation>il suo tipo</translation>
        </message>
        <message>
            <source>it’s too large</source>
            <translation>è troppo grande</translation>
        </message>
        <message>
            <source>keep alive %1 s</source>
            <translation>keep alive %1 s</translation>
        </message>
        <message>
            <source>keep alive %1 s, set by the broker</source>
            <translation>keep alive %1 s, impostato dal broker</translation>
        </message>
        <message>
            <source>keep alive off</source>
            <translation>keep alive spento</translation>
        </message>
        <message>
            <source>largest message %1</source>
            <translation>messaggio più grande %1</translation>
        </message>
        <message>
            <source>last month</source>
            <translation>il mese scorso</translation>
        </message>
        <message>
            <source>last week</source>
            <translation>la settimana scorsa</translation>
        </message>
        <message>
            <source>last year</source>
            <translation>l’anno scorso</translation>
        </message>
        <message>
            <source>line %1</source>
            <translation>riga %1</translation>
        </message>
        <message>
            <source>line %1, column %2: %3</source>
            <translation>riga %1, colonna %2: %3</translation>
        </message>
        <message>
            <source>mapping keys are not allowed in this context</source>
            <translation>qui non sono ammesse chiavi di una mappa</translation>
        </message>
        <message>
            <source>mapping values are not allowed in this context</source>
            <translation>qui non sono ammessi valori di una mappa</translation>
        </message>
        <message>
            <source>message %1</source>
            <translation>messaggio %1</translation>
        </message>
        <message>
            <source>messages nested too deep</source>
            <translation>messaggi annidati troppo in profondità</translation>
        </message>
        <message>
            <source>more than %1 values</source>
            <translation>più di %1 valori</translation>
        </message>
        <message>
            <source>more than %1 values: anchors and aliases repeat too much</source>
            <translation>più di %1 valori: ancore e alias si ripetono troppo</translation>
        </message>
        <message>
            <source>mosquitto_sub takes one QoS for every topic: here the highest.</source>
            <translation>mosquitto_sub accetta una sola QoS per tutti i topic: qui la più alta.</translation>
        </message>
        <message>
            <source>nested too deep</source>
            <translation>annidato troppo in profondità</translation>
        </message>
        <message>
            <source>nested too deeply</source>
            <translation>annidato troppo in profondità</translation>
        </message>
        <message>
            <source>nesting deeper than %1 levels</source>
            <translation>annidamento più profondo di %1 livelli</translation>
        </message>
        <message>
            <source>new session</source>
            <translation>nuova sessione</translation>
        </message>
        <message>
            <source>no body</source>
            <translation>nessun corpo</translation>
        </message>
        <message>
            <source>no context could be made.</source>
            <translation>non è stato possibile creare un contesto.</translation>
        </message>
        <message>
            <source>no keyring answers in this session. Start a Secret Service keyring (such as GNOME Keyring or KWallet), unlock it and try again. </source>
            <translation>nessun portachiavi risponde in questa sessione. Avvia un portachiavi Secret Service (come GNOME Keyring o KWallet), sbloccalo e riprova. </translation>
        </message>
        <message>
            <source>no reason given</source>
            <translation>nessun motivo indicato</translation>
        </message>
        <message>
            <source>no retained messages</source>
            <translation>nessun messaggio retained</translation>
        </message>
        <message>
            <source>no subscribers</source>
            <translation>nessun iscritto</translation>
        </message>
        <message>
            <source>none</source>
            <translation>nessuno</translation>
        </message>
        <message>
            <source>not checked with %1</source>
            <translation>non verificato con %1</translation>
        </message>
        <message>
            <source>not checked with the server</source>
            <translation>non verificato con il server</translation>
        </message>
        <message>
            <source>not on %1 yet</source>
            <translation>non ancora su %1</translation>
        </message>
        <message>
            <source>not on the server yet</source>
            <translation>non ancora sul server</translation>
        </message>
        <message>
            <source>nothing came back.</source>
            <translation>non è tornato nulla.</translation>
        </message>
        <message>
            <source>now</source>
            <translation>ora</translation>
        </message>
        <message>
            <source>null</source>
            <translation>null</translation>
        </message>
        <message>
            <source>null isn’t allowed as a map value</source>
            <translation>null non è ammesso come valore di una mappa</translation>
        </message>
        <message>
            <source>null isn’t allowed in a list</source>
            <translation>null non è ammesso in una lista</translation>
        </message>
        <message>
            <source>number too large</source>
            <translation>numero troppo grande</translation>
        </message>
        <message>
            <source>only on this computer</source>
            <translation>solo su questo computer</translation>
        </message>
        <message>
            <source>only one of “%1” and “%2” can be set (oneof %3)</source>
            <translation>si può impostare solo uno tra “%1” e “%2” (oneof %3)</translation>
        </message>
        <message>
            <source>or</source>
            <translation>o</translation>
        </message>
        <message>
            <source>out of memory</source>
            <translation>memoria esaurita</translation>
        </message>
        <message>
            <source>ping every %1</source>
            <translation>ping ogni %1</translation>
        </message>
        <message>
            <source>post-response script</source>
            <translation>script post-risposta</translation>
        </message>
        <message>
            <source>pre-request script</source>
            <translation>script pre-richiesta</translation>
        </message>
        <message>
            <source>protoc couldn’t read the .proto files.</source>
            <translation>protoc non è riuscito a leggere i file .proto.</translation>
        </message>
        <message>
            <source>protoc couldn’t start: </source>
            <translation>protoc non è riuscito ad avviarsi: </translation>
        </message>
        <message>
            <source>protoc took too long.</source>
            <translation>protoc ci ha messo troppo.</translation>
        </message>
        <message>
            <source>pull</source>
            <translation>pull</translation>
        </message>
        <message>
            <source>raw</source>
            <translation>grezzo</translation>
        </message>
        <message>
            <source>refers to %1, on the network: addresses are never fetched</source>
            <translation>rimanda a %1, in rete: gli indirizzi non vengono mai scaricati</translation>
        </message>
        <message>
            <source>refers to %1, outside the folder references may read</source>
            <translation>rimanda a %1, fuori dalla cartella che i riferimenti possono leggere</translation>
        </message>
        <message>
            <source>refers to %1, which can't be read</source>
            <translation>rimanda a %1, che non si può leggere</translation>
        </message>
        <message>
            <source>refers to %1: %2</source>
            <translation>rimanda a %1: %2</translation>
        </message>
        <message>
            <source>refers to the file %1, but the document was read with no address to find it from</source>
            <translation>rimanda al file %1, ma il documento è stato letto senza un indirizzo da cui trovarlo</translation>
        </message>
        <message>
            <source>reflection %1</source>
            <translation>reflection %1</translation>
        </message>
        <message>
            <source>refused by the broker</source>
            <translation>rifiutato dal broker</translation>
        </message>
        <message>
            <source>retained</source>
            <translation>retained</translation>
        </message>
        <message>
            <source>seconds</source>
            <translation>secondi</translation>
        </message>
        <message>
            <source>sent again by the broker</source>
            <translation>inviato di nuovo dal broker</translation>
        </message>
        <message>
            <source>session resumed</source>
            <translation>sessione ripresa</translation>
        </message>
        <message>
            <source>set twice, also as “%1”</source>
            <translation>impostato due volte, anche come “%1”</translation>
        </message>
        <message>
            <source>sid %1</source>
            <translation>sid %1</translation>
        </message>
        <message>
            <source>some settings of %1 connections</source>
            <translation>alcune impostazioni di %1 connessioni</translation>
        </message>
        <message>
            <source>some settings of %1 requests</source>
            <translation>alcune impostazioni di %1 richieste</translation>
        </message>
        <message>
            <source>some settings of 1 connection</source>
            <translation>alcune impostazioni di 1 connessione</translation>
        </message>
        <message>
            <source>some settings of 1 request</source>
            <translation>alcune impostazioni di 1 richiesta</translation>
        </message>
        <message>
            <source>subprotocol %1</source>
            <translation>sottoprotocollo %1</translation>
        </message>
        <message>
            <source>text that isn’t UTF-8</source>
            <translation>testo che non è UTF-8</translation>
        </message>
        <message>
            <source>the branch change failed</source>
            <translation>la modifica del branch non è riuscita</translation>
        </message>
        <message>
            <source>the check failed</source>
            <translation>la verifica non è riuscita</translation>
        </message>
        <message>
            <source>the commit failed</source>
            <translation>il commit non è riuscito</translation>
        </message>
        <message>
            <source>the description of %1 is missing</source>
            <translation>la descrizione di %1 manca</translation>
        </message>
        <message>
            <source>the discard failed</source>
            <translation>l’annullamento delle modifiche non è riuscito</translation>
        </message>
        <message>
            <source>the document and its references pass the limit of %1 files or %2 MB</source>
            <translation>il documento e i suoi riferimenti superano il limite di %1 file o %2 MB</translation>
        </message>
        <message>
            <source>the document and its references pass the limit of %1 values</source>
            <translation>il documento e i suoi riferimenti superano il limite di %1 valori</translation>
        </message>
        <message>
            <source>the document is too large for the memory available</source>
            <translation>il documento è troppo grande per la memoria disponibile</translation>
        </message>
        <message>
            <source>the enum</source>
            <translation>l’enum</translation>
        </message>
        <message>
            <source>the example's value %1 can't be followed</source>
            <translation>il valore dell’esempio %1 non può essere seguito</translation>
        </message>
        <message>
            <source>the file’s example</source>
            <translation>l’esempio del file</translation>
        </message>
        <message>
            <source>the key is there twice</source>
            <translation>la chiave c’è due volte</translation>
        </message>
        <message>
            <source>the method</source>
            <translation>il metodo</translation>
        </message>
        <message>
            <source>the pull failed</source>
            <translation>il pull non è riuscito</translation>
        </message>
        <message>
            <source>the push failed</source>
            <translation>il push non è riuscito</translation>
        </message>
        <message>
            <source>the reference %1 can't be followed</source>
            <translation>il riferimento %1 non può essere seguito</translation>
        </message>
        <message>
            <source>the reference %1 leads round in a loop</source>
            <translation>il riferimento %1 porta a un ciclo</translation>
        </message>
        <message>
            <source>the reference %1 points to nothing</source>
            <translation>il riferimento %1 non punta a nulla</translation>
        </message>
        <message>
            <source>the saved examples of %1 requests</source>
            <translation>gli esempi salvati di %1 richieste</translation>
        </message>
        <message>
            <source>the saved examples of 1 request</source>
            <translation>gli esempi salvati di 1 richiesta</translation>
        </message>
        <message>
            <source>the server</source>
            <translation>il server</translation>
        </message>
        <message>
            <source>the state has no response.</source>
            <translation>lo stato non ha una risposta.</translation>
        </message>
        <message>
            <source>the state isn’t JSON.</source>
            <translation>lo stato non è JSON.</translation>
        </message>
        <message>
            <source>the switch failed</source>
            <translation>il cambio di branch non è riuscito</translation>
        </message>
        <message>
            <source>the text ends too early</source>
            <translation>il testo finisce troppo presto</translation>
        </message>
        <message>
            <source>the text is larger than the limit of %1 bytes</source>
            <translation>il testo supera il limite di %1 byte</translation>
        </message>
        <message>
            <source>the text is too large</source>
            <translation>il testo è troppo grande</translation>
        </message>
        <message>
            <source>the text isn’t valid UTF-8</source>
            <translation>il testo non è UTF-8 valido</translation>
        </message>
        <message>
            <source>the variables of %1 folders</source>
            <translation>le variabili di %1 cartelle</translation>
        </message>
        <message>
            <source>the variables of %1 requests</source>
            <translation>le variabili di %1 richieste</translation>
        </message>
        <message>
            <source>the variables of 1 folder</source>
            <translation>le variabili di 1 cartella</translation>
        </message>
        <message>
            <source>the variables of 1 request</source>
            <translation>le variabili di 1 richiesta</translation>
        </message>
        <message>
            <source>there’s a folder at “%1”, where its socket goes. Remove that folder, then turn this off and on again.</source>
            <translation>c’è una cartella in “%1”, dove va il suo socket. Togli quella cartella, poi disattiva e riattiva questa opzione.</translation>
        </message>
        <message>
            <source>they aren’t complete.</source>
            <translation>non sono complete.</translation>
        </message>
        <message>
            <source>this field can’t be in a packed list</source>
            <translation>questo campo non può stare in una lista packed</translation>
        </message>
        <message>
            <source>this field is required</source>
            <translation>questo campo è obbligatorio</translation>
        </message>
        <message>
            <source>this isn’t valid Base64</source>
            <translation>questo non è Base64 valido</translation>
        </message>
        <message>
            <source>too large for a float</source>
            <translation>troppo grande per un float</translation>
        </message>
        <message>
            <source>too many nodes</source>
            <translation>troppi nodi</translation>
        </message>
        <message>
            <source>true</source>
            <translation>true</translation>
        </message>
        <message>
            <source>unexpected character</source>
            <translation>carattere inatteso</translation>
        </message>
        <message>
            <source>unexpected end of the file</source>
            <translation>fine del file inattesa</translation>
        </message>
        <message>
            <source>unexpected low surrogate area</source>
            <translation>area surrogata bassa inattesa</translation>
        </message>
        <message>
            <source>unexpected text after the JSON value</source>
            <translation>testo inatteso dopo il valore JSON</translation>
        </message>
        <message>
            <source>unexpected text after the end</source>
            <translation>testo inatteso dopo la fine</translation>
        </message>
        <message>
            <source>unexpected text after the end of the JSON value</source>
            <translation>testo inatteso dopo la fine del valore JSON</translation>
        </message>
        <message>
            <source>unknown escape «\%1»</source>
            <translation>escape sconosciuto «\%1»</translation>
        </message>
        <message>
            <source>unknown problem</source>
            <translation>problema sconosciuto</translation>
        </message>
        <message>
            <source>unknown type</source>
            <translation>tipo sconosciuto</translation>
        </message>
        <message>
            <source>unknown wire type %1</source>
            <translation>wire type %1 sconosciuto</translation>
        </message>
        <message>
            <source>unterminated \u escape</source>
            <translation>escape \u non terminato</translation>
        </message>
        <message>
            <source>unterminated string</source>
            <translation>stringa non terminata</translation>
        </message>
        <message>
            <source>up to date with %1</source>
            <translation>aggiornato con %1</translation>
        </message>
        <message>
            <source>up to date with the server</source>
            <translation>aggiornato con il server</translation>
        </message>
        <message>
            <source>use %1</source>
            <translation>usa %1</translation>
        </message>
        <message>
            <source>x-www-form-urlencoded</source>
            <translation>x-www-form-urlencoded</translation>
        </message>
        <message>
            <source>yesterday</source>
            <translation>ieri</translation>
        </message>
        <message>
            <source>your keyring is locked. Unlock it, then try again.</source>
            <translation>è bloccato. Sbloccalo, poi riprova.</translation>
        </message>
        <message>
            <source>{ &quot;command&quot;: &quot;pause&quot; }</source>
            <translation>{ &quot;command&quot;: &quot;pause&quot; }</translation>
        </message>
        <message>
            <source>{ &quot;room&quot;: &quot;orders&quot; } · empty: not sent</source>
            <translation>{ &quot;room&quot;: &quot;orders&quot; } · vuoto: non inviato</translation>
        </message>
        <message>
            <source>{ &quot;type&quot;: &quot;ping&quot; }</source>
            <translation>{ &quot;type&quot;: &quot;ping&quot; }</translation>
        </message>
        <message>
            <source>{{%1}} already holds another value in %2: moving replaces it.</source>
            <translation>{{%1}} ha già un altro valore in %2: lo spostamento lo sostituisce.</translation>
        </message>
        <message>
            <source>«%1» imported, but %2 parts of the file couldn’t be read, such as %3</source>
            <translation>«%1» importato, ma %2 parti del file non si sono potute leggere, come %3</translation>
        </message>
        <message>
            <source>«%1» imported, but part of the file couldn’t be read: %2</source>
            <translation>«%1» importato, ma una parte del file non si è potuta leggere: %2</translation>
        </message>
        <message>
            <source>«Check requests against the file» is on, and the request doesn’t match the file for %1.</source>
            <translation>«Verifica le richieste con il file» è attivo e la richiesta non corrisponde al file per %1.</translation>
        </message>
        <message>
            <source>«host» should be a name and a port, with no scheme</source>
            <translation>«host» dovrebbe essere un nome e una porta, senza schema</translation>
        </message>
        <message>
            <source>«paths» should be an object</source>
            <translation>«paths» dovrebbe essere un oggetto</translation>
        </message>
        <message>
            <source>· %1 of %2 included</source>
            <translation>· %1 di %2 inclusi</translation>
        </message>
        <message>
            <source>“%1”</source>
            <translation>“%1”</translation>
        </message>
        <message>
            <source>“%1” already exists.</source>
            <translation>“%1” esiste già.</translation>
        </message>
        <message>
            <source>“%1” changed on disk</source>
            <translation>“%1” è cambiato su disco</translation>
        </message>
        <message>
            <source>“%1” couldn’t be read, so it couldn’t be merged.</source>
            <translation>“%1” non si è potuto leggere, quindi non si è potuto unire.</translation>
        </message>
        <message>
            <source>“%1” folder</source>
            <translation>Cartella “%1”</translation>
        </message>
        <message>
            <source>“%1” follows %2</source>
            <translation>“%1” segue %2</translation>
        </message>
        <message>
            <source>“%1” has a password written in it.</source>
            <translation>“%1” contiene una password scritta.</translation>
        </message>
        <message>
            <source>“%1” has a token written in it.</source>
            <translation>“%1” contiene un token scritto.</translation>
        </message>
        <message>
            <source>“%1” has changes that aren’t saved.</source>
            <translation>“%1” ha modifiche non salvate.</translation>
        </message>
        <message>
            <source>“%1” has characters a teammate’s computer may not accept in a folder name. Use “%2” instead.</source>
            <translation>“%1” ha caratteri che il computer di un collega potrebbe non accettare in un nome di cartella. Usa invece “%2”.</translation>
        </message>
        <message>
            <source>“%1” has no KelvorTrevix files. Choose the folder that has kelvortrevix.json in it.</source>
            <translation>“%1” non ha file di KelvorTrevix. Scegli la cartella che contiene kelvortrevix.json.</translation>
        </message>
        <message>
            <source>“%1” has other files in it and isn’t in a git repository. Choose an empty folder or one with KelvorTrevix files. You can create a new folder inside it, for example “api”.</source>
            <translation>“%1” contiene altri file e non è in un repository git. Scegli una cartella vuota o una con file di KelvorTrevix. Puoi creare una nuova cartella al suo interno, per esempio “api”.</translation>
        </message>
        <message>
            <source>“%1” is a folder of the Collection v3 “%2”. Choose the collection’s own folder.</source>
            <translation>“%1” è una cartella della Collection v3 “%2”. Scegli la cartella della collezione stessa.</translation>
        </message>
        <message>
            <source>“%1” is a secret variable whose value couldn’t be read from your keyring, so the call wasn’t made. Unlock your keyring, then invoke again.</source>
            <translation>Il portachiavi non ha dato il valore della variabile segreta “%1”, quindi la chiamata non è stata fatta. Sblocca il portachiavi, poi invoca di nuovo.</translation>
        </message>
        <message>
            <source>“%1” is a secret variable whose value couldn’t be read from your keyring, so the code can’t be written. Unlock your keyring, then try again.</source>
            <translation>Il portachiavi non ha dato il valore della variabile segreta “%1”, quindi il codice non può essere scritto. Sblocca il portachiavi, poi riprova.</translation>
        </message>
        <message>
            <source>“%1” is a secret variable whose value couldn’t be read from your keyring, so the connection wasn’t opened. Unlock your keyring, then connect again.</source>
            <translation>Il portachiavi non ha dato il valore della variabile segreta “%1”, quindi la connessione non è stata aperta. Sblocca il portachiavi, poi connettiti di nuovo.</translation>
        </message>
        <message>
            <source>“%1” is a secret variable whose value couldn’t be read from your keyring, so the message wasn’t sent. Unlock your keyring, then send again.</source>
            <translation>Il portachiavi non ha dato il valore della variabile segreta “%1”, quindi il messaggio non è stato inviato. Sblocca il portachiavi, poi invia di nuovo.</translation>
        </message>
        <message>
            <source>“%1” is a secret variable whose value couldn’t be read from your keyring, so the request wasn’t sent. Unlock your keyring, then send again.</source>
            <translation>Il portachiavi non ha dato il valore della variabile segreta “%1”, quindi la richiesta non è stata inviata. Sblocca il portachiavi, poi invia di nuovo.</translation>
        </message>
        <message>
            <source>“%1” is already in this space.</source>
            <translation>“%1” è già in questo spazio.</translation>
        </message>
        <message>
            <source>“%1” is inside the Collection v3 “%2”. Choose a folder outside it, such as postman/collections.</source>
            <translation>“%1” è dentro la Collection v3 “%2”. Scegli una cartella fuori da essa, come postman/collections.</translation>
        </message>
        <message>
            <source>“%1” is not a folder.</source>
            <translation>“%1” non è una cartella.</translation>
        </message>
        <message>
            <source>“%1” is not a regular file.</source>
            <translation>“%1” non è un file normale.</translation>
        </message>
        <message>
            <source>“%1” is not a valid HTTP method.</source>
            <translation>“%1” non è un metodo HTTP valido.</translation>
        </message>
        <message>
            <source>“%1” is not a valid URL.</source>
            <translation>“%1” non è un URL valido.</translation>
        </message>
        <message>
            <source>“%1” is not a valid address.</source>
            <translation>“%1” non è un indirizzo valido.</translation>
        </message>
        <message>
            <source>“%1” is not a valid header name.</source>
            <translation>“%1” non è un nome di intestazione valido.</translation>
        </message>
        <message>
            <source>“%1” is reserved by Socket.IO: the server would close the connection. Use another name.</source>
            <translation>“%1” è riservato da Socket.IO: il server chiuderebbe la connessione. Usa un altro nome.</translation>
        </message>
        <message>
            <source>“%1” is too large to merge: it holds more than 64 MiB.</source>
            <translation>“%1” è troppo grande da unire: contiene più di 64 MiB.</translation>
        </message>
        <message>
            <source>“%1” isn’t a .proto file in the space’s proto folder. Remove it from the connection.</source>
            <translation>“%1” non è un file .proto nella cartella proto dello spazio. Toglilo dalla connessione.</translation>
        </message>
        <message>
            <source>“%1” isn’t a Collection v2 or an environment file.</source>
            <translation>“%1” non è una Collection v2 né un file di ambiente.</translation>
        </message>
        <message>
            <source>“%1” isn’t a Collection v3 folder. Choose the folder with its requests, in postman/collections.</source>
            <translation>“%1” non è una cartella Collection v3. Scegli la cartella con le sue richieste, in postman/collections.</translation>
        </message>
        <message>
            <source>“%1” isn’t a git repository. Choose the repository’s top folder, the one with .git in it.</source>
            <translation>“%1” non è un repository git. Scegli la cartella principale del repository, quella che contiene .git.</translation>
        </message>
        <message>
            <source>“%1” isn’t a method.</source>
            <translation>“%1” non è un metodo.</translation>
        </message>
        <message>
            <source>“%1” isn’t a path in lowerCamelCase</source>
            <translation>“%1” non è un percorso in lowerCamelCase</translation>
        </message>
        <message>
            <source>“%1” isn’t a value of %2 (%3)</source>
            <translation>“%1” non è un valore di %2 (%3)</translation>
        </message>
        <message>
            <source>“%1” isn’t in a collection yet. Save it with Ctrl+S or close its tab, then quit again.</source>
            <translation>“%1” non è ancora in una collezione. Salvala con Ctrl+S o chiudi la sua scheda, poi esci di nuovo.</translation>
        </message>
        <message>
            <source>“%1” isn’t the folder of a Collection v3. Choose a folder with .resources/definition.yaml or .request.yaml files in it, such as postman/collections/Orders.</source>
            <translation>“%1” non è la cartella di una Collection v3. Scegli una cartella che contenga file .resources/definition.yaml o .request.yaml, come postman/collections/Orders.</translation>
        </message>
        <message>
            <source>“%1” now uses a newer format of KelvorTrevix. Update the app to open it again.</source>
            <translation>“%1” ora usa un formato più recente di KelvorTrevix. Aggiorna l’app per aprirlo di nuovo.</translation>
        </message>
        <message>
            <source>“%1” stands where its socket goes and can’t be removed (%2). Remove it, then turn this off and on again.</source>
            <translation>“%1” si trova dove va il suo socket e non si può togliere (%2). Toglilo, poi disattiva e riattiva questa opzione.</translation>
        </message>
        <message>
            <source>“%1” was deleted on disk</source>
            <translation>“%1” è stato eliminato su disco</translation>
        </message>
        <message>
            <source>“%1” was deleted on disk. Your edits are still in its tab: save it to keep them.</source>
            <translation>“%1” è stato eliminato su disco. Le tue modifiche sono ancora nella sua scheda: salvala per tenerle.</translation>
        </message>
        <message>
            <source>“%1” was made by a newer version of KelvorTrevix. Update the app to open it.</source>
            <translation>“%1” è stato creato da una versione più recente di KelvorTrevix. Aggiorna l’app per aprirlo.</translation>
        </message>
        <message>
            <source>“@type” is missing, such as “%1”</source>
            <translation>manca “@type”, come “%1”</translation>
        </message>
        <message>
            <source>“App setting” follows KelvorTrevix › Settings.</source>
            <translation>“Impostazione dell’app” segue KelvorTrevix › Impostazioni.</translation>
        </message>
        <message>
            <source>… the first %1 of %2</source>
            <translation>… i primi %1 di %2</translation>
        </message>
    </context>
</TS>
