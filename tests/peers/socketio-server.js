// A Socket.IO 4 server for the transport's peer tests, on 127.0.0.1.
//   node socketio-server.js <port> [mode] [--tls <certificate.pem> <key.pem>]
// Modes (server options):
//   default    the defaults
//   heartbeat  pings every 300 ms, 300 ms to answer
//   polling    HTTP long-polling only (a WebSocket is refused with code 0)
//   guarded    a handshake without the header x-key: k1 is refused by allowRequest
//              ("Missing key", HTTP 403 to polling)
//   maxpayload maxHttpBufferSize 1000 (announced as maxPayload)
// Namespaces:
//   /, /chat   accept every client; /admin accepts the auth {"token":"secret"} only, else a
//              connect error "Not authorized" with data {"need":"token"}; /refuse refuses all
//              with "Closed for repairs"; /refuse-reversed refuses all with a message that holds
//              a right-to-left override ("Closed \u202Erof sriaper").
// Events of an accepted client:
//   on connecting the server emits "handshake" with the client's auth
//   echo ...args     emits "echo" with the same arguments; acknowledges with them when asked
//   late ms          acknowledges with "late" after ms milliseconds
//   say name ...args emits the event `name` with the arguments (any spelling of the name)
//   ask              emits "question" ("ready?") asking the client for an acknowledgement
//   bytes            emits "bytes" with the bytes 01 02 03 and {"n":1}
//   kick             the server disconnects the client (a disconnect packet)
//   drop             the server closes the underlying connection
// Other paths: /stats gives {"clients": <open Engine.IO sessions>}, /gateway/ answers 502,
// anything else 404.
'use strict';
const fs = require('fs');
const http = require('http');
const https = require('https');
const { Server } = require('socket.io');

const args = process.argv.slice(2);
const port = Number(args[0]);
const mode = args[1] && !args[1].startsWith('--') ? args[1] : 'default';
const tlsAt = args.indexOf('--tls');

let io = null;
function answer(request, response) {
  if (request.url.startsWith('/stats')) {
    response.writeHead(200, { 'Content-Type': 'application/json' });
    response.end(JSON.stringify({ clients: io ? io.engine.clientsCount : 0 }));
  } else if (request.url.startsWith('/gateway/')) {
    response.writeHead(502, { 'Content-Type': 'text/plain' });
    response.end('Bad gateway');
  } else {
    response.writeHead(404, { 'Content-Type': 'text/plain' });
    response.end('Not found');
  }
}

const server = tlsAt >= 0
  ? https.createServer({ cert: fs.readFileSync(args[tlsAt + 1]), key: fs.readFileSync(args[tlsAt + 2]) }, answer)
  : http.createServer(answer);

const options = {
  default: {},
  heartbeat: { pingInterval: 300, pingTimeout: 300 },
  polling: { transports: ['polling'] },
  guarded: {
    allowRequest: (request, callback) => {
      const ok = request.headers['x-key'] === 'k1';
      callback(ok ? null : 'Missing key', ok);
    },
  },
  maxpayload: { maxHttpBufferSize: 1000 },
}[mode];
if (!options) {
  console.error(`unknown mode ${mode}`);
  process.exit(2);
}
io = new Server(server, options);

function serve(nsp) {
  nsp.on('connection', (socket) => {
    socket.emit('handshake', socket.handshake.auth);
    socket.on('echo', (...values) => {
      const ack = typeof values[values.length - 1] === 'function' ? values.pop() : null;
      socket.emit('echo', ...values);
      if (ack) ack(...values);
    });
    socket.on('late', (ms, ack) => {
      if (typeof ack === 'function') setTimeout(() => ack('late'), Number(ms));
    });
    socket.on('say', (name, ...values) => socket.emit(String(name), ...values));
    socket.on('ask', () => socket.emit('question', 'ready?', () => {}));
    socket.on('bytes', () => socket.emit('bytes', Buffer.from([1, 2, 3]), { n: 1 }));
    socket.on('kick', () => socket.disconnect(true));
    socket.on('drop', () => socket.conn.close());
  });
}

serve(io.of('/'));
serve(io.of('/chat'));
const admin = io.of('/admin');
admin.use((socket, next) => {
  if (socket.handshake.auth && socket.handshake.auth.token === 'secret') return next();
  const error = new Error('Not authorized');
  error.data = { need: 'token' };
  next(error);
});
serve(admin);
io.of('/refuse').use((socket, next) => next(new Error('Closed for repairs')));
io.of('/refuse-reversed').use((socket, next) => next(new Error('Closed \u202Erof sriaper')));

server.listen(port, '127.0.0.1');
process.on('SIGTERM', () => process.exit(0));
