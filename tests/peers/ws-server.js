// A WebSocket server for the transport tests (npm ws), on 127.0.0.1.
//   node ws-server.js <port> [<certificate.pem> <key.pem>]   (with both files: wss)
// Each path is one behaviour:
//   /echo                 sends every message back with its type; chooses subprotocol "chat" when offered
//   /headers              sets a cookie, then sends the handshake's raw header list as JSON
//   /set-cookie           (plain HTTP) sets the cookie "fromhttp=1"
//   /close?code=&reason=&hex=   closes at once with the code and reason (hex: reason bytes in hex)
//   /big?size=            sends one binary message of size bytes
//   /push?count=          sends count small text messages at once, numbered from 0
//   /silent               never answers pings
//   /drop                 opens, then drops the socket without a close frame
//   /mute                 answers the upgrade itself and then never reads or writes again
//   /bad-accept           answers 101 with a wrong Sec-WebSocket-Accept
//   /hang                 never answers the upgrade request
//   /hangup               closes the connection without answering the upgrade request
//   /last-close           sends the close code and reason of the previous connection that closed
//   /refuse?status=&size=&binary=   refuses the upgrade with that status and an HTML (or binary) body
//   /redirect             refuses the upgrade with 301 to /echo
const fs = require('fs');
const http = require('http');
const https = require('https');
const crypto = require('crypto');
const { WebSocketServer } = require('ws');

const [port, certificate, key] = process.argv.slice(2);
const server = certificate
    ? https.createServer({ cert: fs.readFileSync(certificate), key: fs.readFileSync(key) })
    : http.createServer();

const chooseChat = (protocols) => (protocols.has('chat') ? 'chat' : false);
const answering = new WebSocketServer({ noServer: true, handleProtocols: chooseChat });
const silent = new WebSocketServer({ noServer: true, autoPong: false });
let lastClose = 'none';

answering.on('headers', (headers, request) => {
    if (request.url.startsWith('/headers'))
        headers.push('Set-Cookie: fromws=2; Path=/');
});

function refuse(socket, status, reason, headers, body) {
    const lines = [`HTTP/1.1 ${status} ${reason}`, ...headers, `Content-Length: ${body.length}`, 'Connection: close', '', ''];
    socket.end(Buffer.concat([Buffer.from(lines.join('\r\n')), body]));
}

function behave(ws, request, url) {
    ws.on('close', (code, reason) => { lastClose = `${code} ${reason.toString()}`; });
    switch (url.pathname) {
    case '/echo':
    case '/silent':
        ws.on('message', (data, isBinary) => ws.send(data, { binary: isBinary }));
        break;
    case '/headers':
        ws.send(JSON.stringify(request.rawHeaders));
        break;
    case '/close': {
        const code = Number(url.searchParams.get('code') || 1000);
        const hex = url.searchParams.get('hex');
        ws.close(code, hex !== null ? Buffer.from(hex, 'hex') : url.searchParams.get('reason') || '');
        break;
    }
    case '/push': {
        const count = Number(url.searchParams.get('count') || 0);
        for (let i = 0; i < count; i += 1)
            ws.send(`kelvortrevix-push-${String(i).padStart(8, '0')}`);
        break;
    }
    case '/big':
        ws.send(Buffer.alloc(Number(url.searchParams.get('size')), 7), { binary: true });
        break;
    case '/drop':
        setTimeout(() => ws.terminate(), 50);
        break;
    case '/last-close':
        ws.send(lastClose);
        break;
    default:
        ws.close(1011, 'unknown path');
    }
}

server.on('request', (request, response) => {
    if (request.url === '/set-cookie')
        response.setHeader('Set-Cookie', 'fromhttp=1; Path=/');
    response.end('plain');
});

server.on('upgrade', (request, socket, head) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    socket.on('error', () => {});
    if (url.pathname === '/refuse') {
        const status = Number(url.searchParams.get('status'));
        const size = Number(url.searchParams.get('size') || 0);
        let body = Buffer.from(`<html><body><h1>${status} refused</h1></body></html>`);
        if (size > 0)
            body = url.searchParams.get('binary') ? Buffer.alloc(size, 0xff) : Buffer.alloc(size, 'a');
        refuse(socket, status, http.STATUS_CODES[status] || 'Unknown',
               ['X-Zeta: last', 'Content-Type: text/html', 'x-alpha: first'], body);
        return;
    }
    if (url.pathname === '/hang')
        return;
    if (url.pathname === '/hangup') {
        socket.destroy();
        return;
    }
    if (url.pathname === '/redirect') {
        refuse(socket, 301, 'Moved Permanently', ['Location: /echo'], Buffer.from('moved'));
        return;
    }
    if (url.pathname === '/mute' || url.pathname === '/bad-accept') {
        const key = url.pathname === '/mute' ? request.headers['sec-websocket-key'] : 'wrong';
        const accept = crypto.createHash('sha1').update(key + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest('base64');
        socket.write(['HTTP/1.1 101 Switching Protocols', 'Upgrade: websocket', 'Connection: Upgrade',
                      `Sec-WebSocket-Accept: ${accept}`, '', ''].join('\r\n'));
        socket.pause();
        return;
    }
    const target = url.pathname === '/silent' ? silent : answering;
    target.handleUpgrade(request, socket, head, (ws) => behave(ws, request, url));
});

server.listen(Number(port), '127.0.0.1');
process.on('SIGTERM', () => process.exit(0));
