<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>CollectionsSection</name>
    <message>
        <source>No collections</source>
        <translation>Nessuna raccolta</translation>
    </message>
    <message>
        <source>Create a collection or import one to get started.</source>
        <translation>Crea una raccolta o importane una per iniziare.</translation>
    </message>
    <message>
        <source>Enter Values</source>
        <translation>Inserisci i valori</translation>
    </message>
</context>
<context>
    <name>EnvironmentsSection</name>
    <message>
        <source>New Environment</source>
        <translation>Nuovo ambiente</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Mostra nel gestore file</translation>
    </message>
    <message>
        <source>Globals</source>
        <translation>Globali</translation>
    </message>
    <message>
        <source>Active environment</source>
        <translation>Ambiente attivo</translation>
    </message>
</context>
<context>
    <name>HistorySection</name>
    <message>
        <source>Clear History</source>
        <translation>Cancella cronologia</translation>
    </message>
    <message>
        <source>No history</source>
        <translation>Nessuna cronologia</translation>
    </message>
    <message>
        <source>Requests you send and connections you close appear here.</source>
        <translation>Qui compaiono le richieste che invii e le connessioni che chiudi.</translation>
    </message>
</context>
<context>
    <name>SidebarView</name>
    <message>
        <source>Show</source>
        <translation>Mostra</translation>
    </message>
    <message>
        <source>Don’t show these files again</source>
        <translation>Non mostrare più questi file</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filtra</translation>
    </message>
</context>
</TS>
