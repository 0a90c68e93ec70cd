<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>Slots</name>
    <message>
        <source>Not available yet (%1)</source>
        <translation>Non ancora disponibile (%1)</translation>
    </message>
</context>
</TS>
