<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>KelvorTrevix</name>
    <message>
        <source>No collections</source>
        <translation>Nessuna collezione</translation>
    </message>
    <message>
        <source>Group your requests in collections to save and share them.</source>
        <translation>Raggruppa le richieste in collezioni per salvarle e condividerle.</translation>
    </message>
    <message>
        <source>New Collection</source>
        <translation>Nuova collezione</translation>
    </message>
    <message>
        <source>Import…</source>
        <translation>Importa…</translation>
    </message>
    <message>
        <source>Switch space or add a team space</source>
        <translation>Cambia spazio o aggiungi uno spazio del team</translation>
    </message>
    <message>
        <source>Sent by %1</source>
        <translation>Inviata da %1</translation>
    </message>
    <message>
        <source>The repository’s globals file isn’t on this branch, or can’t be read, so the globals weren’t saved.</source>
        <translation>Il file delle variabili globali del repository non è su questo branch o non si può leggere, quindi le variabili globali non sono state salvate.</translation>
    </message>
</context>
<context>
    <name>SidebarText</name>
    <message>
        <source>Enter Values</source>
        <translation>Inserisci i valori</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>This item was deleted</source>
        <translation>Questo elemento è stato eliminato</translation>
    </message>
    <message>
        <source>Add Request</source>
        <translation>Aggiungi richiesta</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Esporta</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Panoramica</translation>
    </message>
    <message>
        <source>Authorization</source>
        <translation>Autorizzazione</translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation>Script</translation>
    </message>
    <message>
        <source>Variables</source>
        <translation>Variabili</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descrizione</translation>
    </message>
    <message>
        <source>Describe what this contains and how to use it.</source>
        <translation>Descrivi cosa contiene e come usarlo.</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Variabile</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valore</translation>
    </message>
    <message>
        <source>This environment was deleted</source>
        <translation>Questo ambiente è stato eliminato</translation>
    </message>
    <message>
        <source>Globals</source>
        <translation>Globali</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Attivo</translation>
    </message>
    <message>
        <source>Use this environment’s variables when sending</source>
        <translation>Usa le variabili di questo ambiente durante l’invio</translation>
    </message>
    <message>
        <source>On this computer</source>
        <translation>Su questo computer</translation>
    </message>
    <message>
        <source>Scripts set these values while sending. They stay on this computer and are used instead of the team’s value; the environment file doesn’t change.</source>
        <translation>Gli script impostano questi valori durante l’invio. Restano su questo computer e sono usati al posto del valore del team; il file dell’ambiente non cambia.</translation>
    </message>
    <message>
        <source>switched on here, off in the file</source>
        <translation>attivato qui, disattivato nel file</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Ripristina</translation>
    </message>
    <message>
        <source>Use the team’s value again</source>
        <translation>Usa di nuovo il valore del team</translation>
    </message>
    <message>
        <source>New Environment</source>
        <translation>Nuovo ambiente</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Mostra nel gestore file</translation>
    </message>
    <message>
        <source>Active environment</source>
        <translation>Ambiente attivo</translation>
    </message>
    <message>
        <source>Clear History</source>
        <translation>Svuota cronologia</translation>
    </message>
    <message>
        <source>No history</source>
        <translation>Nessuna cronologia</translation>
    </message>
    <message>
        <source>Requests you send and connections you close appear here.</source>
        <translation>Qui compaiono le richieste che invii e le connessioni che chiudi.</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Mostra</translation>
    </message>
    <message>
        <source>Hide: they stay out of this space</source>
        <translation>Nascondi: restano fuori da questo spazio</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filtra</translation>
    </message>
</context>
</TS>
