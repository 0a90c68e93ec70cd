<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>GitText</name>
    <message>
        <source>Add a Team Space</source>
        <translation>Aggiungi uno spazio di team</translation>
    </message>
    <message>
        <source>Clone Repository</source>
        <translation>Clona repository</translation>
    </message>
    <message>
        <source>Open Folder or Repository</source>
        <translation>Apri cartella o repository</translation>
    </message>
    <message>
        <source>Repository URL</source>
        <translation>URL del repository</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Scegli…</translation>
    </message>
    <message>
        <source>Where</source>
        <translation>Dove</translation>
    </message>
    <message>
        <source>KelvorTrevix uses the git on your computer, with your SSH keys and saved passwords. With an HTTPS address it asks for a token in its own window. Nothing goes through our servers.</source>
        <translation>KelvorTrevix usa il git del tuo computer, con le tue chiavi SSH e le password salvate. Con un indirizzo HTTPS chiede un token in una sua finestra. Nulla passa dai nostri server.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Clone</source>
        <translation>Clona</translation>
    </message>
    <message>
        <source>Git isn’t installed on this computer. Install it with your package manager to clone.</source>
        <translation>Git non è installato su questo computer. Installalo con il gestore di pacchetti per clonare.</translation>
    </message>
    <message>
        <source>An empty folder, a folder of KelvorTrevix files, or a code repository with collection files, such as your backend’s repository.</source>
        <translation>Una cartella vuota, una cartella di file di KelvorTrevix o un repository di codice con file di collezioni, come il repository del tuo backend.</translation>
    </message>
    <message>
        <source>Choose Folder…</source>
        <translation>Scegli cartella…</translation>
    </message>
    <message>
        <source>Open Team Space</source>
        <translation>Apri spazio di team</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Choose a Folder in It…</source>
        <translation>Scegli una cartella al suo interno…</translation>
    </message>
    <message>
        <source>Cloning %1…</source>
        <translation>Clonazione di %1…</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Connessione…</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Scegli</translation>
    </message>
    <message>
        <source>Unsaved edits · saved on commit</source>
        <translation>Modifiche non salvate · salvate al commit</translation>
    </message>
    <message>
        <source>Git isn’t installed on this computer</source>
        <translation>Git non è installato sul computer</translation>
    </message>
    <message>
        <source>KelvorTrevix uses the git of your system. Install it with your package manager, for example sudo apt install git, then choose Check Again.</source>
        <translation>KelvorTrevix usa il git del tuo sistema. Installalo con il gestore dei pacchetti, per esempio sudo apt install git, poi scegli Controlla di nuovo.</translation>
    </message>
    <message>
        <source>Check Again</source>
        <translation>Controlla di nuovo</translation>
    </message>
    <message>
        <source>Not Committed</source>
        <translation>Non nel commit</translation>
    </message>
    <message>
        <source>Nothing to commit. Everything on this computer is in a commit.</source>
        <translation>Niente da mettere in un commit. Tutto su questo computer è già in un commit.</translation>
    </message>
    <message>
        <source>Summary (required)</source>
        <translation>Riepilogo (obbligatorio)</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descrizione</translation>
    </message>
    <message>
        <source>Commit Only</source>
        <translation>Solo commit</translation>
    </message>
    <message>
        <source>Commit the ticked changes and send them to %1 (Ctrl+Alt+Return)</source>
        <translation>Fai il commit delle modifiche spuntate e inviale a %1 (Ctrl+Alt+Invio)</translation>
    </message>
    <message>
        <source>Nothing is lost: choose which version to keep.</source>
        <translation>Non si perde nulla: scegli quale versione tenere.</translation>
    </message>
    <message>
        <source>Resolve</source>
        <translation>Risolvi</translation>
    </message>
    <message>
        <source>Cancel Pull</source>
        <translation>Annulla il pull</translation>
    </message>
    <message>
        <source>It would go into the repository with this commit.</source>
        <translation>Finirebbe nel repository con questo commit.</translation>
    </message>
    <message>
        <source>Move to a Secret Variable</source>
        <translation>Sposta in una variabile segreta</translation>
    </message>
    <message>
        <source>Commit Anyway…</source>
        <translation>Fai il commit comunque…</translation>
    </message>
    <message>
        <source>Show Changes</source>
        <translation>Mostra le modifiche</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Apri</translation>
    </message>
    <message>
        <source>Show Commits</source>
        <translation>Mostra i commit</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Mostra nel gestore file</translation>
    </message>
    <message>
        <source>Yours</source>
        <translation>La tua</translation>
    </message>
    <message>
        <source>before:</source>
        <translation>prima:</translation>
    </message>
    <message>
        <source>Not committed yet</source>
        <translation>Non ancora nel commit</translation>
    </message>
    <message>
        <source>Edit…</source>
        <translation>Modifica…</translation>
    </message>
    <message>
        <source>Write your own version, starting from both.</source>
        <translation>Scrivi la tua versione, partendo da entrambe.</translation>
    </message>
    <message>
        <source>Your version of %1</source>
        <translation>La tua versione di %1</translation>
    </message>
    <message>
        <source>Open the File in an Editor</source>
        <translation>Apri il file in un editor</translation>
    </message>
    <message>
        <source>Combined automatically</source>
        <translation>Combinato automaticamente</translation>
    </message>
    <message>
        <source>Choose a version</source>
        <translation>Scegli una versione</translation>
    </message>
    <message>
        <source>No conflict</source>
        <translation>Nessun conflitto</translation>
    </message>
    <message>
        <source>The pull isn’t waiting for anything.</source>
        <translation>Il pull non sta aspettando nulla.</translation>
    </message>
    <message>
        <source>Files outside the space</source>
        <translation>File fuori dallo spazio</translation>
    </message>
    <message>
        <source>Git couldn’t combine these files of the repository. Resolve them in your editor or in a terminal, then come back: KelvorTrevix finishes the pull and puts your changes back. Cancel Pull puts everything back as it was.</source>
        <translation>Git non è riuscito a combinare questi file del repository. Risolvili nel tuo editor o in un terminale, poi torna qui: KelvorTrevix completa il pull e rimette a posto le tue modifiche. Annulla il pull rimette tutto com’era.</translation>
    </message>
    <message>
        <source>Couldn’t read this version.</source>
        <translation>Impossibile leggere questa versione.</translation>
    </message>
    <message>
        <source>No field changed: only how the file is written.</source>
        <translation>Nessun campo è cambiato: solo il modo in cui il file è scritto.</translation>
    </message>
    <message>
        <source>A line break can’t be part of this value. Type it again.</source>
        <translation>Un a capo non può far parte di questo valore. Scrivilo di nuovo.</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Nome utente</translation>
    </message>
    <message>
        <source>Token</source>
        <translation>Token</translation>
    </message>
    <message>
        <source>Personal access token</source>
        <translation>Token di accesso personale</translation>
    </message>
    <message>
        <source>Password or token</source>
        <translation>Password o token</translation>
    </message>
    <message>
        <source>Remember in your keyring</source>
        <translation>Ricorda nel portachiavi</translation>
    </message>
    <message>
        <source>Saved in your keyring: KelvorTrevix answers git with it next time.</source>
        <translation>Salvato nel portachiavi: la prossima volta KelvorTrevix lo usa per rispondere a git.</translation>
    </message>
    <message>
        <source>How to create a token on %1</source>
        <translation>Come creare un token su %1</translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation>Accedi</translation>
    </message>
    <message>
        <source>Unlock your SSH key</source>
        <translation>Sblocca la tua chiave SSH</translation>
    </message>
    <message>
        <source>Passphrase</source>
        <translation>Passphrase</translation>
    </message>
    <message>
        <source>Wrong passphrase. Try again.</source>
        <translation>Passphrase errata. Riprova.</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Sblocca</translation>
    </message>
    <message>
        <source>Connecting remembers the server in ~/.ssh/known_hosts, as a terminal does.</source>
        <translation>Collegandoti, il server viene ricordato in ~/.ssh/known_hosts, come fa un terminale.</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Collegati</translation>
    </message>
    <message>
        <source>Git needs a password</source>
        <translation>Git ha bisogno di una password</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>1. Load your key in a terminal:</source>
        <translation>1. Carica la tua chiave in un terminale:</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copia</translation>
    </message>
    <message>
        <source>2. Check with whoever manages the repository that your account can open it.</source>
        <translation>2. Verifica con chi gestisce il repository che il tuo account possa aprirlo.</translation>
    </message>
    <message>
        <source>3. No SSH key? Use the HTTPS address of the repository: KelvorTrevix asks for a token in its own window.</source>
        <translation>3. Nessuna chiave SSH? Usa l’indirizzo HTTPS del repository: KelvorTrevix chiede un token in una sua finestra.</translation>
    </message>
    <message>
        <source>Who makes these commits?</source>
        <translation>Chi fa questi commit?</translation>
    </message>
    <message>
        <source>Git writes a name and an email on every commit. They’re used for all your git repositories on this computer, also from a terminal.</source>
        <translation>Git scrive un nome e un’email su ogni commit. Valgono per tutti i tuoi repository git su questo computer, anche da un terminale.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Commit</source>
        <translation>Commit</translation>
    </message>
    <message>
        <source>Useful when you started on the wrong branch.</source>
        <translation>Utile quando hai iniziato sul branch sbagliato.</translation>
    </message>
    <message>
        <source>They wait there and come back when you return. The branch menu shows them.</source>
        <translation>Restano lì e tornano quando ci ritorni. Il menu dei branch le mostra.</translation>
    </message>
    <message>
        <source>Switch Branch</source>
        <translation>Cambia branch</translation>
    </message>
    <message>
        <source>New Branch</source>
        <translation>Nuovo branch</translation>
    </message>
    <message>
        <source>Create Branch</source>
        <translation>Crea branch</translation>
    </message>
    <message>
        <source>Variable name</source>
        <translation>Nome della variabile</translation>
    </message>
    <message>
        <source>Chosen, the repository’s globals are this space’s globals and your team shares them. This computer’s globals come back when you untick them.</source>
        <translation>Se scelte, le globali del repository sono le globali di questo spazio e il tuo team le condivide. Le globali di questo computer tornano quando togli la spunta.</translation>
    </message>
    <message>
        <source>Choose a File or Folder…</source>
        <translation>Scegli un file o una cartella…</translation>
    </message>
    <message>
        <source>Create a Folder…</source>
        <translation>Crea una cartella…</translation>
    </message>
    <message>
        <source>Collection v3: one file per request, as another app writes them in repositories</source>
        <translation>Collection v3: un file per richiesta, come li scrive un’altra app nei repository</translation>
    </message>
    <message>
        <source>No Git</source>
        <translation>Git mancante</translation>
    </message>
    <message>
        <source>Switch branch, or make a new one</source>
        <translation>Cambia branch o creane uno nuovo</translation>
    </message>
    <message>
        <source>Stop git and put everything back as it was</source>
        <translation>Interrompi git e rimetti tutto com’era</translation>
    </message>
    <message>
        <source>Finish or cancel the pull before switching branch.</source>
        <translation>Completa o annulla il pull prima di cambiare branch.</translation>
    </message>
    <message>
        <source>Branches on This Computer</source>
        <translation>Branch su questo computer</translation>
    </message>
    <message>
        <source>New Branch…</source>
        <translation>Nuovo branch…</translation>
    </message>
    <message>
        <source>Delete Branch</source>
        <translation>Elimina branch</translation>
    </message>
    <message>
        <source>Commit not found</source>
        <translation>Commit non trovato</translation>
    </message>
    <message>
        <source>It isn’t on this branch any more.</source>
        <translation>Non è più su questo branch.</translation>
    </message>
    <message>
        <source>This commit doesn’t change the space.</source>
        <translation>Questo commit non cambia lo spazio.</translation>
    </message>
    <message>
        <source>Conflict resolved in the last pull.</source>
        <translation>Conflitto risolto nell’ultimo pull.</translation>
    </message>
    <message>
        <source>Show Commit</source>
        <translation>Mostra il commit</translation>
    </message>
    <message>
        <source>No changes left</source>
        <translation>Nessuna modifica rimasta</translation>
    </message>
    <message>
        <source>This item matches the last commit.</source>
        <translation>Questo elemento corrisponde all’ultimo commit.</translation>
    </message>
    <message>
        <source>Not committed yet. Each change is listed by field; body and scripts show the changed lines.</source>
        <translation>Non ancora nel commit. Ogni modifica è elencata per campo; corpo e script mostrano le righe cambiate.</translation>
    </message>
    <message>
        <source>Changes</source>
        <translation>Modifiche</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Cronologia</translation>
    </message>
    <message>
        <source>Conflicts</source>
        <translation>Conflitti</translation>
    </message>
</context>
<context>
    <name>KelvorTrevix</name>
    <message>
        <source>%1 sent nothing for %2, so KelvorTrevix stopped waiting. Nothing on this computer was changed.</source>
        <translation>%1 non ha inviato nulla per %2, quindi KelvorTrevix ha smesso di aspettare. Su questo computer non è cambiato nulla.</translation>
    </message>
    <message>
        <source>%1 isn’t answering</source>
        <translation>%1 non risponde</translation>
    </message>
    <message>
        <source>%1 sent nothing for %2, so the clone was stopped.</source>
        <translation>%1 non ha inviato nulla per %2, quindi la clonazione è stata interrotta.</translation>
    </message>
    <message>
        <source>The server sent nothing for %1, so git was stopped.</source>
        <translation>Il server non ha inviato nulla per %1, quindi git è stato interrotto.</translation>
    </message>
    <message>
        <source>1 minute</source>
        <translation>1 minuto</translation>
    </message>
    <message>
        <source>%1 minutes</source>
        <translation>%1 minuti</translation>
    </message>
    <message>
        <source>1 second</source>
        <translation>1 secondo</translation>
    </message>
    <message>
        <source>%1 seconds</source>
        <translation>%1 secondi</translation>
    </message>
    <message>
        <source>There’s already a folder called “%1” there. Choose another place.</source>
        <translation>C’è già una cartella chiamata “%1” in quel punto. Scegli un altro posto.</translation>
    </message>
    <message>
        <source>Couldn’t make the folder “%1”: %2</source>
        <translation>Impossibile creare la cartella “%1”: %2</translation>
    </message>
    <message>
        <source>Couldn’t reach the server. Check the address and the connection. Git said: %1</source>
        <translation>Impossibile raggiungere il server. Controlla l’indirizzo e la connessione. Git ha detto: %1</translation>
    </message>
    <message>
        <source>The server’s key wasn’t accepted, so KelvorTrevix didn’t connect. Git said: %1</source>
        <translation>La chiave del server non è stata accettata, quindi KelvorTrevix non si è connesso. Git ha detto: %1</translation>
    </message>
    <message>
        <source>The server refused the sign-in, so nothing was cloned. With an SSH address, load your key in a terminal (%1) or use the HTTPS address. Git said: %2</source>
        <translation>Il server ha rifiutato l’accesso, quindi non è stato clonato nulla. Con un indirizzo SSH, carica la tua chiave in un terminale (%1) o usa l’indirizzo HTTPS. Git ha detto: %2</translation>
    </message>
    <message>
        <source>Found 1 collection and 1 environment.</source>
        <translation>Trovati: 1 collezione e 1 ambiente.</translation>
    </message>
    <message>
        <source>Found 1 collection and %1 environments.</source>
        <translation>Trovati: 1 collezione e %1 ambienti.</translation>
    </message>
    <message>
        <source>Found %1 collections and 1 environment.</source>
        <translation>Trovati: %1 collezioni e 1 ambiente.</translation>
    </message>
    <message>
        <source>Found %1 collections and %2 environments.</source>
        <translation>Trovati: %1 collezioni e %2 ambienti.</translation>
    </message>
    <message>
        <source>1 secret value is empty on this computer: the sidebar reminds you until you enter it.</source>
        <translation>1 valore segreto è vuoto su questo computer: la barra laterale te lo ricorda finché non lo inserisci.</translation>
    </message>
    <message>
        <source>%1 secret values are empty on this computer: the sidebar reminds you until you enter them.</source>
        <translation>%1 valori segreti sono vuoti su questo computer: la barra laterale te lo ricorda finché non li inserisci.</translation>
    </message>
    <message>
        <source>The repository was made with a newer version of KelvorTrevix. Update the app to open it.</source>
        <translation>Il repository è stato creato con una versione più recente di KelvorTrevix. Aggiorna l’app per aprirlo.</translation>
    </message>
    <message>
        <source>The repository is empty. KelvorTrevix sets it up as a team space: your first commit shares it.</source>
        <translation>Il repository è vuoto. KelvorTrevix lo prepara come spazio di team: il tuo primo commit lo condivide.</translation>
    </message>
    <message>
        <source>Cloned. The repository has code too: choose the collection files to show.</source>
        <translation>Clonato. Il repository contiene anche codice: scegli i file delle collezioni da mostrare.</translation>
    </message>
    <message>
        <source>Cloned. The repository holds collection files: choose the ones to show.</source>
        <translation>Clonato. Il repository contiene file di collezione: scegli quelli da mostrare.</translation>
    </message>
    <message>
        <source>Not Checked</source>
        <translation>Non verificato</translation>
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
        <source>the check failed</source>
        <translation>la verifica non è riuscita</translation>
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
        <source>the commit failed</source>
        <translation>il commit non è riuscito</translation>
    </message>
    <message>
        <source>the discard failed</source>
        <translation>l’annullamento delle modifiche non è riuscito</translation>
    </message>
    <message>
        <source>the switch failed</source>
        <translation>il cambio di branch non è riuscito</translation>
    </message>
    <message>
        <source>the branch change failed</source>
        <translation>la modifica del branch non è riuscita</translation>
    </message>
    <message>
        <source>The sign-in was cancelled.</source>
        <translation>L’accesso è stato annullato.</translation>
    </message>
    <message>
        <source>The check was cancelled.</source>
        <translation>La verifica è stata annullata.</translation>
    </message>
    <message>
        <source>The pull was cancelled.</source>
        <translation>Il pull è stato annullato.</translation>
    </message>
    <message>
        <source>Nothing to push: %1 already has every commit.</source>
        <translation>Niente da inviare: %1 ha già tutti i commit.</translation>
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
        <source>Cloned. The repository has no collection or environment files yet: choose one, or create a folder for the team space in it.</source>
        <translation>Clonato. Il repository non ha ancora file di collezione o di ambiente: scegline uno, oppure crea al suo interno una cartella per lo spazio del team.</translation>
    </message>
</context>
</TS>
