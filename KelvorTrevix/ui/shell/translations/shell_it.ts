<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>KelvorTrevix</name>
    <message>
        <source>Stop Git and Quit?</source>
        <translation>Interrompere Git e uscire?</translation>
    </message>
    <message>
        <source>Git is still working. Stopping it puts everything back as it was before this step; your changes stay on this computer.</source>
        <translation>Git sta ancora lavorando. Interromperlo rimette tutto com’era prima di questo passo; le tue modifiche restano su questo computer.</translation>
    </message>
    <message>
        <source>Stop Git and Quit</source>
        <translation>Interrompi Git ed esci</translation>
    </message>
    <message>
        <source>Your changes will be lost if you don’t save them.</source>
        <translation>Se non le salvi, le modifiche andranno perse.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>“%1” has changes that aren’t saved.</source>
        <translation>“%1” ha modifiche non salvate.</translation>
    </message>
    <message>
        <source>Save and Quit</source>
        <translation>Salva ed esci</translation>
    </message>
    <message>
        <source>Quit Without Saving</source>
        <translation>Esci senza salvare</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>%1 tabs have changes that aren’t saved.</source>
        <translation>%1 schede hanno modifiche non salvate.</translation>
    </message>
    <message>
        <source>Save All and Quit</source>
        <translation>Salva tutto ed esci</translation>
    </message>
    <message>
        <source>Do you want to save the changes to “%1”?</source>
        <translation>Vuoi salvare le modifiche a “%1”?</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Don’t Save</source>
        <translation>Non salvare</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rinomina</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Remove “%1” from this space?</source>
        <translation>Togliere “%1” da questo spazio?</translation>
    </message>
    <message>
        <source>The file stays in the repository. Choose Collections… shows it again.</source>
        <translation>Il file resta nel repository. Scegli collezioni… lo mostra di nuovo.</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Togli</translation>
    </message>
    <message>
        <source>Delete “%1”?</source>
        <translation>Eliminare “%1”?</translation>
    </message>
    <message>
        <source>This can’t be undone.</source>
        <translation>L’operazione è definitiva.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Elimina</translation>
    </message>
    <message>
        <source>Something went wrong</source>
        <translation>Qualcosa è andato storto</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Secret values couldn’t be read from your keyring, so secret variables are empty for now. %1</source>
        <translation>Non è stato possibile leggere i valori segreti dal portachiavi, quindi per ora le variabili segrete sono vuote. %1</translation>
    </message>
    <message>
        <source>Keep My Edits</source>
        <translation>Tieni le mie modifiche</translation>
    </message>
    <message>
        <source>Keep Mine</source>
        <translation>Tieni la mia</translation>
    </message>
    <message>
        <source>Use Version on Disk</source>
        <translation>Usa la versione su disco</translation>
    </message>
    <message>
        <source>Save your changes before opening “%1”?</source>
        <translation>Salvare le modifiche prima di aprire “%1”?</translation>
    </message>
    <message>
        <source>The tabs of this space close. Your changes will be lost if you don’t save them.</source>
        <translation>Le schede di questo spazio si chiudono. Se non le salvi, le modifiche andranno perse.</translation>
    </message>
    <message>
        <source>The folder of “%1” isn’t there anymore</source>
        <translation>La cartella di “%1” non c’è più</translation>
    </message>
    <message>
        <source>KelvorTrevix looked for it at %1. Choose where it is now, or take the space off the list: no file is deleted.</source>
        <translation>KelvorTrevix l’ha cercata in %1. Scegli dove si trova ora, oppure togli lo spazio dall’elenco: nessun file viene eliminato.</translation>
    </message>
    <message>
        <source>Locate…</source>
        <translation>Trova…</translation>
    </message>
    <message>
        <source>Remove from List</source>
        <translation>Togli dall’elenco</translation>
    </message>
    <message>
        <source>Collection files in a code repository can’t hold connections.</source>
        <translation>I file di collezione in un repository di codice non possono contenere connessioni.</translation>
    </message>
    <message>
        <source>Untitled Request</source>
        <translation>Richiesta senza titolo</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nuovo</translation>
    </message>
    <message>
        <source>Create a request, connection, collection or environment</source>
        <translation>Crea una richiesta, una connessione, una collezione o un ambiente</translation>
    </message>
    <message>
        <source>New Request</source>
        <translation>Nuova richiesta</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Connessione</translation>
    </message>
    <message>
        <source>New Collection</source>
        <translation>Nuova collezione</translation>
    </message>
    <message>
        <source>New Environment</source>
        <translation>Nuovo ambiente</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importa</translation>
    </message>
    <message>
        <source>Import a collection, environment or cURL command (Ctrl+O)</source>
        <translation>Importa una collezione, un ambiente o un comando cURL (Ctrl+O)</translation>
    </message>
    <message>
        <source>Environment</source>
        <translation>Ambiente</translation>
    </message>
    <message>
        <source>The environment whose variables requests and connections use</source>
        <translation>L’ambiente le cui variabili usano richieste e connessioni</translation>
    </message>
    <message>
        <source>No Environment</source>
        <translation>Nessun ambiente</translation>
    </message>
    <message>
        <source>Cookies</source>
        <translation>Cookie</translation>
    </message>
    <message>
        <source>Manage cookies</source>
        <translation>Gestisci i cookie</translation>
    </message>
    <message>
        <source>Console</source>
        <translation>Console</translation>
    </message>
    <message>
        <source>Show the console (Ctrl+Alt+C)</source>
        <translation>Mostra la console (Ctrl+Alt+C)</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Codice</translation>
    </message>
    <message>
        <source>Show the code for the current request or connection</source>
        <translation>Mostra il codice della richiesta o connessione corrente</translation>
    </message>
    <message>
        <source>Send your first request</source>
        <translation>Invia la tua prima richiesta</translation>
    </message>
    <message>
        <source>Create a request, group requests in a collection, or import a collection, an environment or a cURL command.</source>
        <translation>Crea una richiesta, raggruppa le richieste in una collezione, oppure importa una collezione, un ambiente o un comando cURL.</translation>
    </message>
    <message>
        <source>Import…</source>
        <translation>Importa…</translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>Condizioni d’uso</translation>
    </message>
    <message>
        <source>KelvorTrevix is free. Before you use it, read and accept the terms of use.</source>
        <translation>KelvorTrevix è gratuito. Prima di usarlo, leggi e accetta le condizioni d’uso.</translation>
    </message>
    <message>
        <source>Read the Terms of Use</source>
        <translation>Leggi le condizioni d’uso</translation>
    </message>
    <message>
        <source>Warranty and Liability</source>
        <translation>Garanzia e responsabilità</translation>
    </message>
    <message>
        <source>KelvorTrevix is distributed free of charge in the hope that it will be useful, but as it is and without any warranty. Its makers are not liable for any damage that arises from its use, including loss of data and interruptions of work. This exclusion applies as far as the law permits and leaves your rights as a consumer untouched.</source>
        <translation>KelvorTrevix è distribuito gratuitamente nella speranza che sia utile, ma così com’è e senza alcuna garanzia. I suoi autori non rispondono di alcun danno derivante dal suo uso, compresi la perdita di dati e le interruzioni del lavoro. Questa esclusione vale nei limiti consentiti dalla legge e lascia intatti i tuoi diritti di consumatore.</translation>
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
        <source>Quit</source>
        <translation>Esci</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Accetta</translation>
    </message>
    <message>
        <source>Changes of %1</source>
        <translation>Modifiche di %1</translation>
    </message>
    <message>
        <source>History of %1</source>
        <translation>Cronologia di %1</translation>
    </message>
    <message>
        <source>Conflicts</source>
        <translation>Conflitti</translation>
    </message>
    <message>
        <source>New request tab (Ctrl+T)</source>
        <translation>Nuova scheda richiesta (Ctrl+T)</translation>
    </message>
    <message>
        <source>Close tab (Ctrl+W)</source>
        <translation>Chiudi la scheda (Ctrl+W)</translation>
    </message>
    <message>
        <source>Close Tab</source>
        <translation>Chiudi scheda</translation>
    </message>
    <message>
        <source>Close Other Tabs</source>
        <translation>Chiudi le altre schede</translation>
    </message>
    <message>
        <source>Duplicate Tab</source>
        <translation>Duplica scheda</translation>
    </message>
    <message>
        <source>KelvorTrevix is made by Kelvor and is free to use.</source>
        <translation>KelvorTrevix è fatto da Kelvor ed è gratuito.</translation>
    </message>
    <message>
        <source>KelvorTrevix includes the following open source software.</source>
        <translation>KelvorTrevix include il seguente software open source.</translation>
    </message>
    <message>
        <source>git: not found</source>
        <translation>git: non trovato</translation>
    </message>
    <message>
        <source>Report a Problem</source>
        <translation>Segnala un problema</translation>
    </message>
    <message>
        <source>Email %1 and tell us what happened and what you were doing just before. If you paste something from the console, first remove tokens and other people’s data: the console shows requests and responses as they are.</source>
        <translation>Scrivi a %1 e raccontaci che cosa è successo e che cosa stavi facendo poco prima. Se incolli qualcosa dalla console, togli prima i token e i dati di altre persone: la console mostra richieste e risposte così come sono.</translation>
    </message>
    <message>
        <source>The email already includes:</source>
        <translation>L’email contiene già:</translation>
    </message>
    <message>
        <source>Write Email</source>
        <translation>Scrivi email</translation>
    </message>
    <message>
        <source>Copy Address</source>
        <translation>Copia indirizzo</translation>
    </message>
    <message>
        <source>Problem with KelvorTrevix %1</source>
        <translation>Problema con KelvorTrevix %1</translation>
    </message>
    <message>
        <source>What happened, and what were you doing just before?</source>
        <translation>Che cosa è successo, e che cosa stavi facendo poco prima?</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Informazioni su %1</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Impostazioni…</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>Esci da %1</translation>
    </message>
    <message>
        <source>New Connection</source>
        <translation>Nuova connessione</translation>
    </message>
    <message>
        <source>New Request Tab</source>
        <translation>Nuova scheda richiesta</translation>
    </message>
    <message>
        <source>Add Team Space…</source>
        <translation>Aggiungi spazio di team…</translation>
    </message>
    <message>
        <source>Import Collection v3 Folder…</source>
        <translation>Importa cartella Collection v3…</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Save Connection</source>
        <translation>Salva connessione</translation>
    </message>
    <message>
        <source>Save Request</source>
        <translation>Salva richiesta</translation>
    </message>
    <message>
        <source>Save Connection As…</source>
        <translation>Salva connessione come…</translation>
    </message>
    <message>
        <source>Save Request As…</source>
        <translation>Salva richiesta come…</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Send Message</source>
        <translation>Invia messaggio</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connetti</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnetti</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Invia</translation>
    </message>
    <message>
        <source>Show Code</source>
        <translation>Mostra codice</translation>
    </message>
    <message>
        <source>Copy as cURL</source>
        <translation>Copia come cURL</translation>
    </message>
    <message>
        <source>Manage Cookies…</source>
        <translation>Gestisci cookie…</translation>
    </message>
    <message>
        <source>Request</source>
        <translation>Richiesta</translation>
    </message>
    <message>
        <source>Git</source>
        <translation>Git</translation>
    </message>
    <message>
        <source>Commit and Push</source>
        <translation>Commit e push</translation>
    </message>
    <message>
        <source>Commit Only</source>
        <translation>Solo commit</translation>
    </message>
    <message>
        <source>Pull</source>
        <translation>Pull</translation>
    </message>
    <message>
        <source>Push</source>
        <translation>Push</translation>
    </message>
    <message>
        <source>New Branch…</source>
        <translation>Nuovo branch…</translation>
    </message>
    <message>
        <source>Show Changes</source>
        <translation>Mostra modifiche</translation>
    </message>
    <message>
        <source>Main Window</source>
        <translation>Finestra principale</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Finestra</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aiuto</translation>
    </message>
    <message>
        <source>%1 Help</source>
        <translation>Aiuto di %1</translation>
    </message>
    <message>
        <source>Report a Problem…</source>
        <translation>Segnala un problema…</translation>
    </message>
    <message>
        <source>Buy Me a Coffee</source>
        <translation>Offrimi un caffè</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Privacy</translation>
    </message>
    <message>
        <source>Thank you for using KelvorTrevix</source>
        <translation>Grazie di usare KelvorTrevix</translation>
    </message>
    <message>
        <source>KelvorTrevix is free. If you find it useful, you can support the project by buying me a coffee.</source>
        <translation>KelvorTrevix è gratuito. Se ti è utile, puoi sostenere il progetto offrendomi un caffè.</translation>
    </message>
    <message>
        <source>Opens %1 in your browser.</source>
        <translation>Apre %1 nel browser.</translation>
    </message>
    <message>
        <source>Buy me a coffee: leave a tip on %1</source>
        <translation>Offrimi un caffè: lascia una mancia su %1</translation>
    </message>
    <message>
        <source>Not Now</source>
        <translation>Non ora</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Cerca aggiornamenti…</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Cerca aggiornamenti</translation>
    </message>
    <message>
        <source>KelvorTrevix gets its updates from your system’s package manager. Update it there to get the newest version.</source>
        <translation>KelvorTrevix riceve gli aggiornamenti dal gestore di pacchetti del sistema. Aggiornalo lì per avere la versione più recente.</translation>
    </message>
    <message>
        <source>“%1” changed on disk</source>
        <translation>“%1” è cambiato su disco</translation>
    </message>
    <message>
        <source>“%1” was deleted on disk</source>
        <translation>“%1” è stato eliminato su disco</translation>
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
        <source>Someone changed it outside KelvorTrevix before your change was saved. Keep yours, or use the version on disk?</source>
        <translation>Qualcuno l’ha cambiato fuori da KelvorTrevix prima che la tua modifica fosse salvata. Tieni la tua o usi la versione su disco?</translation>
    </message>
    <message>
        <source>“%1” was deleted on disk. Your edits are still in its tab: save it to keep them.</source>
        <translation>“%1” è stato eliminato su disco. Le tue modifiche sono ancora nella sua scheda: salvala per tenerle.</translation>
    </message>
    <message>
        <source>Read the files changed on disk.</source>
        <translation>Letti i file cambiati su disco.</translation>
    </message>
    <message>
        <source>Git is still working. Quit again when it has finished.</source>
        <translation>Git sta ancora lavorando. Esci di nuovo quando avrà finito.</translation>
    </message>
    <message>
        <source>Saved on this computer. These settings have no place in a Collection v3 file, so teammates don’t get them.</source>
        <translation>Salvate su questo computer. Queste impostazioni non hanno posto in un file Collection v3, quindi i compagni di team non le ricevono.</translation>
    </message>
    <message>
        <source>Collection v2.1 files in a code repository can’t hold connections. Add them to a Collection v3, in a team space or in Personal.</source>
        <translation>I file Collection v2.1 in un repository di codice non possono contenere connessioni. Aggiungile a una Collection v3, in uno spazio di team o in Personale.</translation>
    </message>
    <message>
        <source>Drop Collection v2.1, OpenAPI or environment files, or a Collection v3 folder, here</source>
        <translation>Trascina qui file Collection v2.1, OpenAPI o di ambiente, oppure una cartella Collection v3</translation>
    </message>
    <message>
        <source>Choose Files…</source>
        <translation>Scegli file…</translation>
    </message>
    <message>
        <source>Or paste a cURL command, raw JSON or an OpenAPI file</source>
        <translation>Oppure incolla un comando cURL, JSON grezzo o un file OpenAPI</translation>
    </message>
    <message>
        <source>%1: Only files and folders on this computer can be imported.</source>
        <translation>%1: si possono importare solo file e cartelle di questo computer.</translation>
    </message>
    <message>
        <source>Connection name</source>
        <translation>Nome della connessione</translation>
    </message>
    <message>
        <source>Request name</source>
        <translation>Nome della richiesta</translation>
    </message>
    <message>
        <source>Save to</source>
        <translation>Salva in</translation>
    </message>
    <message>
        <source>Create a collection to save the request in.</source>
        <translation>Crea una collezione in cui salvare la richiesta.</translation>
    </message>
    <message>
        <source>Collection name</source>
        <translation>Nome della collezione</translation>
    </message>
    <message>
        <source>My Collection</source>
        <translation>La mia collezione</translation>
    </message>
    <message>
        <source>Cookies set by responses are kept for this session and sent back to their domain.</source>
        <translation>I cookie impostati dalle risposte restano per questa sessione e vengono rimandati al loro dominio.</translation>
    </message>
    <message>
        <source>No cookies yet</source>
        <translation>Ancora nessun cookie</translation>
    </message>
    <message>
        <source>Domain</source>
        <translation>Dominio</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valore</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Percorso</translation>
    </message>
    <message>
        <source>Delete this cookie</source>
        <translation>Elimina questo cookie</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>Elimina tutti</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fine</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copia</translation>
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
        <source>Filter</source>
        <translation>Filtra</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Svuota</translation>
    </message>
    <message>
        <source>Nothing logged yet</source>
        <translation>Ancora nessuna riga</translation>
    </message>
    <message>
        <source>Requests and console.log output from scripts appear here.</source>
        <translation>Qui compaiono le richieste e l’output di console.log degli script.</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Impostazioni</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Generali</translation>
    </message>
    <message>
        <source>AI</source>
        <translation>IA</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Lingua</translation>
    </message>
    <message>
        <source>KelvorTrevix changes language when it relaunches.</source>
        <translation>KelvorTrevix cambia lingua quando si riavvia.</translation>
    </message>
    <message>
        <source>Open connections close and running mocks stop.</source>
        <translation>Le connessioni aperte si chiudono e i mock in esecuzione si fermano.</translation>
    </message>
    <message>
        <source>Relaunch Now</source>
        <translation>Riavvia ora</translation>
    </message>
    <message>
        <source>Requests</source>
        <translation>Richieste</translation>
    </message>
    <message>
        <source>Request timeout</source>
        <translation>Timeout delle richieste</translation>
    </message>
    <message>
        <source>0 waits for as long as the server takes.</source>
        <translation>Con 0 si attende quanto serve al server.</translation>
    </message>
    <message>
        <source>Timeout</source>
        <translation>Timeout</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>secondi</translation>
    </message>
    <message>
        <source>Automatically follow redirects</source>
        <translation>Segui automaticamente i reindirizzamenti</translation>
    </message>
    <message>
        <source>A request can change this in its Settings tab.</source>
        <translation>Una richiesta può cambiarlo nella sua scheda Impostazioni.</translation>
    </message>
    <message>
        <source>SSL certificate verification</source>
        <translation>Verifica dei certificati SSL</translation>
    </message>
    <message>
        <source>Turn off only for servers you trust, like a local one with a self-signed certificate.</source>
        <translation>Disattivala solo per server di cui ti fidi, come uno locale con un certificato autofirmato.</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Cronologia</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conserva</translation>
    </message>
    <message>
        <source>Sent requests</source>
        <translation>Richieste inviate</translation>
    </message>
    <message>
        <source>Clear History</source>
        <translation>Svuota cronologia</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Dati</translation>
    </message>
    <message>
        <source>Each request is a file of its own in the space folder, so a team can share it with git. Globals and history stay on this computer, and secret values stay in your keyring. Export makes a Collection v2.1 file.</source>
        <translation>Ogni richiesta è un file a sé nella cartella dello spazio, così un team può condividerla con git. Le variabili globali e la cronologia restano su questo computer e i valori segreti restano nel tuo portachiavi. L’esportazione crea un file Collection v2.1.</translation>
    </message>
    <message>
        <source>Each request and the globals are files in the space folder, so a team can share them with git. History stays on this computer, and secret values stay in your keyring. Export makes a Collection v2.1 file.</source>
        <translation>Ogni richiesta e le variabili globali sono file nella cartella dello spazio, così un team può condividerli con git. La cronologia resta su questo computer e i valori segreti restano nel tuo portachiavi. L’esportazione crea un file Collection v2.1.</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Mostra nel file manager</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Aggiornamenti</translation>
    </message>
    <message>
        <source>KelvorTrevix doesn’t look for updates by itself and sends nothing to check for them: new versions come from your system’s package manager.</source>
        <translation>KelvorTrevix non cerca aggiornamenti da solo e non invia nulla per cercarli: le nuove versioni arrivano dal gestore di pacchetti del sistema.</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Controlla automaticamente gli aggiornamenti</translation>
    </message>
    <message>
        <source>Check Now</source>
        <translation>Controlla ora</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Applicazione</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Versione</translation>
    </message>
    <message>
        <source>KelvorTrevix is free. If you’d like to support the project and help us keep it maintained, you can buy us a coffee.</source>
        <translation>KelvorTrevix è gratuito. Se vuoi sostenere il progetto e aiutarci a mantenerlo, puoi offrirci un caffè.</translation>
    </message>
    <message>
        <source>Same as Linux</source>
        <translation>Come Linux</translation>
    </message>
    <message>
        <source>1 request</source>
        <translation>1 richiesta</translation>
    </message>
    <message>
        <source>%1 requests</source>
        <translation>%1 richieste</translation>
    </message>
    <message>
        <source>1,000</source>
        <translation>1.000</translation>
    </message>
    <message>
        <source>Personal space folder</source>
        <translation>Cartella dello spazio personale</translation>
    </message>
    <message>
        <source>“%1” folder</source>
        <translation>Cartella “%1”</translation>
    </message>
</context>
</TS>
