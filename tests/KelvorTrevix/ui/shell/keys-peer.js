// The peer of the keys whole-flow test: plain HTTP and WebSocket on one port of 127.0.0.1.
//   node keys-peer.js <log file> <port file>
// Each HTTP request adds the line "HTTP <method> <path> x-probe=<header> body=<body>" to the
// log and gets 200 "ok"; each WebSocket connection adds "WS <path>" and each message
// "WSMSG <text>", echoed back. The port is written to the port file once the server listens.
const fs = require('fs');
const http = require('http');
const { WebSocketServer } = require('ws');

const [logFile, portFile] = process.argv.slice(2);
const log = (line) => fs.appendFileSync(logFile, line + '\n');
const server = http.createServer((request, response) => {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
        const body = Buffer.concat(chunks).toString('utf8').replace(/\s+/g, ' ');
        log(`HTTP ${request.method} ${request.url} x-probe=${request.headers['x-probe'] ?? ''} body=${body}`);
        response.writeHead(200, { 'Content-Type': 'text/plain' });
        response.end('ok');
    });
});
const sockets = new WebSocketServer({ server });
sockets.on('connection', (socket, request) => {
    log(`WS ${request.url}`);
    socket.on('message', (data, isBinary) => {
        log(`WSMSG ${data.toString('utf8')}`);
        socket.send(data, { binary: isBinary });
    });
});
server.listen(0, '127.0.0.1', () => fs.writeFileSync(portFile, String(server.address().port)));
// The test ends the peer by closing its stdin, so it never outlives the test.
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
