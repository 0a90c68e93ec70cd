// The reference for the WebSocket benchmarks: a plain npm ws client that echoes `count` small
// messages through the server, either one at a time (each sent when the echo of the one
// before arrived) or all at once (all sent on opening, then every echo awaited); or, in
// receive mode, only takes in the `count` messages the server pushes (its /push path).
//   node ws-client-bench.js <url> <count> <sequential|burst|receive>
// prints "seconds <s>" (from open to the last message)
const WebSocket = require('ws');

const [url, countText, mode] = process.argv.slice(2);
const burst = mode === 'burst';
const receiveOnly = mode === 'receive';
const count = Number(countText);
const message = 'kelvortrevix-echo-benchmark-0123';
const socket = new WebSocket(url);
let received = 0;
let start;

socket.on('open', () => {
    start = process.hrtime.bigint();
    if (receiveOnly)
        return;
    for (let i = 0; i < (burst ? count : 1); i += 1)
        socket.send(message);
});
socket.on('message', () => {
    received += 1;
    if (received < count) {
        if (!burst && !receiveOnly)
            socket.send(message);
        return;
    }
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    console.log(`seconds ${seconds}`);
    socket.close();
});
socket.on('error', (error) => {
    console.error(error.message);
    process.exit(1);
});
