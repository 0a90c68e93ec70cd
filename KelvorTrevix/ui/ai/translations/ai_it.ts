<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>AIConfirmView</name>
    <message>
        <source>To</source>
        <translation>A</translation>
    </message>
    <message>
        <source>Changed</source>
        <translation>Modificato</translation>
    </message>
    <message>
        <source>Body</source>
        <translation>Corpo</translation>
    </message>
    <message>
        <source>Don’t Send</source>
        <translation>Non inviare</translation>
    </message>
    <message>
        <source>Allow Until Quit</source>
        <translation>Consenti fino all’uscita</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Invia</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>User info</source>
        <translation>Dati utente</translation>
    </message>
    <message>
        <source>None: the URL can’t be read</source>
        <translation>Nessuno: l’URL non si può leggere</translation>
    </message>
</context>
<context>
    <name>AISettingsView</name>
    <message>
        <source>Let AI apps use your requests</source>
        <translation>Consenti alle app di IA di usare le tue richieste</translation>
    </message>
    <message>
        <source>Claude Code, Claude Desktop, Codex and other MCP apps can list your requests and send them. They never see secret values.</source>
        <translation>Claude Code, Claude Desktop, Codex e altre app MCP possono elencare le tue richieste e inviarle. Non vedono mai i valori segreti.</translation>
    </message>
    <message>
        <source>While this is off, an AI app only gets a message that says where to turn it on.</source>
        <translation>Finché è disattivato, un’app di IA riceve solo un messaggio che dice dove attivarlo.</translation>
    </message>
    <message>
        <source>What the AI can do</source>
        <translation>Cosa può fare l’IA</translation>
    </message>
    <message>
        <source>GET, HEAD and OPTIONS go at once. POST, PUT, PATCH and DELETE wait for your OK, for 50 seconds.</source>
        <translation>GET, HEAD e OPTIONS partono subito. POST, PUT, PATCH e DELETE attendono il tuo OK per 50 secondi.</translation>
    </message>
    <message>
        <source>Can change parameters, body and variables for one send, never the server. Can’t edit requests or scripts.</source>
        <translation>Può cambiare parametri, corpo e variabili per un invio, mai il server. Non può modificare richieste o script.</translation>
    </message>
    <message>
        <source>Connect an app</source>
        <translation>Collega un’app</translation>
    </message>
    <message>
        <source>Install KelvorTrevix first: the AI apps start it from the path written now, and from here that path stops working.</source>
        <translation>Installa prima KelvorTrevix: le app di IA lo avviano dal percorso scritto ora, e da qui quel percorso smette di funzionare.</translation>
    </message>
    <message>
        <source>Claude Code</source>
        <translation>Claude Code</translation>
    </message>
    <message>
        <source>Run this once in a terminal.</source>
        <translation>Eseguilo una volta in un terminale.</translation>
    </message>
    <message>
        <source>Claude Desktop</source>
        <translation>Claude Desktop</translation>
    </message>
    <message>
        <source>Codex</source>
        <translation>Codex</translation>
    </message>
    <message>
        <source>Other apps</source>
        <translation>Altre app</translation>
    </message>
    <message>
        <source>Most MCP apps take this JSON in their settings.</source>
        <translation>La maggior parte delle app MCP accetta questo JSON nelle impostazioni.</translation>
    </message>
    <message>
        <source>Allowed until you quit</source>
        <translation>Consentite fino all’uscita</translation>
    </message>
    <message>
        <source>Added</source>
        <translation>Aggiunto</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Rimuovi</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copia</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>Copiato</translation>
    </message>
    <message>
        <source>Nothing yet. When you choose Allow Until Quit, the request shows here until you quit KelvorTrevix.</source>
        <translation>Ancora niente. Quando scegli Consenti fino all’uscita, la richiesta compare qui finché non esci da KelvorTrevix.</translation>
    </message>
    <message>
        <source>Revoke</source>
        <translation>Revoca</translation>
    </message>
</context>
<context>
    <name>KelvorTrevix</name>
    <message>
        <source>Not sent if you don’t answer in %1 s.</source>
        <translation>Non inviata se non rispondi entro %1 s.</translation>
    </message>
    <message>
        <source>No Environment</source>
        <translation>Nessun ambiente</translation>
    </message>
    <message>
        <source>%1 wants to send a request</source>
        <translation>%1 vuole inviare una richiesta</translation>
    </message>
    <message>
        <source>It changes data, so KelvorTrevix asks you first.</source>
        <translation>Modifica dei dati, quindi KelvorTrevix te lo chiede prima.</translation>
    </message>
    <message>
        <source>You allowed this request in %1, not in %2.</source>
        <translation>Hai consentito questa richiesta in %1, non in %2.</translation>
    </message>
    <message>
        <source>Uses the space and environment open in the window: now %1 · %2.</source>
        <translation>Usa lo spazio e l’ambiente aperti nella finestra: ora %1 · %2.</translation>
    </message>
    <message>
        <source>Its settings file starts another copy of KelvorTrevix. Update it to use this one.</source>
        <translation>Il suo file di impostazioni avvia un’altra copia di KelvorTrevix. Aggiornalo per usare questa.</translation>
    </message>
    <message>
        <source>Claude Desktop isn’t installed on this computer.</source>
        <translation>Claude Desktop non è installato su questo computer.</translation>
    </message>
    <message>
        <source>Adds KelvorTrevix to Claude Desktop’s settings file and keeps your other servers and settings.</source>
        <translation>Aggiunge KelvorTrevix al file di impostazioni di Claude Desktop e mantiene gli altri server e impostazioni.</translation>
    </message>
    <message>
        <source>Add to Claude Desktop</source>
        <translation>Aggiungi a Claude Desktop</translation>
    </message>
    <message>
        <source>Added to its settings file. Quit and reopen Claude Desktop to use it.</source>
        <translation>Aggiunto al suo file di impostazioni. Esci e riapri Claude Desktop per usarlo.</translation>
    </message>
    <message>
        <source>Update Claude Desktop</source>
        <translation>Aggiorna Claude Desktop</translation>
    </message>
    <message>
        <source>For the Codex app, CLI and editor extension. The longer wait leaves time for your OK.</source>
        <translation>Per l’app Codex, la CLI e l’estensione dell’editor. L’attesa più lunga lascia tempo per il tuo OK.</translation>
    </message>
    <message>
        <source>Add to Codex</source>
        <translation>Aggiungi a Codex</translation>
    </message>
    <message>
        <source>Added to %1. The Codex app, CLI and editor extension all read it.</source>
        <translation>Aggiunto a %1. L’app Codex, la CLI e l’estensione dell’editor lo leggono tutte.</translation>
    </message>
    <message>
        <source>Update Codex</source>
        <translation>Aggiorna Codex</translation>
    </message>
</context>
</TS>
