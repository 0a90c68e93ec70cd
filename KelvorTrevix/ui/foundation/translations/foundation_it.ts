<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>Slots</name>
    <message>
        <source>Not available yet</source>
        <translation>Non ancora disponibile</translation>
    </message>
</context>
</TS>
