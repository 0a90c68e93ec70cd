// A gRPC server for the gRPC client tests (npm @grpc/grpc-js), on 127.0.0.1.
//   node grpc-server.js <port> <reflection: both|v1alpha|none> [<certificate.pem> <key.pem> [<client-ca.pem>]]
// With a certificate: TLS; with a client CA too: the client must present a certificate it signed.
// Methods of peer.Echo (tests/fixtures/proto/grpc/peer.proto):
//   Say       answers the note; echoes each request metadata entry as a header "echo-<key>";
//             sends the trailer "done: yes"
//   Repeat    streams `count` notes "<text> <n>"
//   Collect   answers the texts received joined with "+" and their number
//   Chat      answers every note as it comes, then ends when the client does
//   Fail      ends with status `count` and message `text`, trailers "why" and "why-bin"
//   Slow      answers after `count` milliseconds
//   Garbage   answers bytes that are no Note
//   Big       answers a note whose text is `count` bytes
const fs = require('fs');
const path = require('path');
const grpc = require('@grpc/grpc-js');
const loader = require('@grpc/proto-loader');
const { ReflectionService } = require('@grpc/reflection');

const [port, reflection, certificate, key, clientCA] = process.argv.slice(2);
const protoFile = path.join(__dirname, '..', 'fixtures', 'proto', 'grpc', 'peer.proto');
const definition = loader.loadSync(protoFile, { keepCase: true, defaults: true });
const Echo = grpc.loadPackageDefinition(definition).peer.Echo;

const handlers = {
    Say(call, callback) {
        const headers = new grpc.Metadata();
        for (const [name, values] of Object.entries(call.metadata.getMap())) {
            if (name.startsWith('grpc-') || name === 'user-agent') continue;
            headers.set('echo-' + name, values);
        }
        call.sendMetadata(headers);
        const trailers = new grpc.Metadata();
        trailers.set('done', 'yes');
        callback(null, call.request, trailers);
    },
    Repeat(call) {
        for (let n = 1; n <= call.request.count; n++) call.write({ text: `${call.request.text} ${n}`, count: n });
        call.end();
    },
    Collect(call, callback) {
        const texts = [];
        call.on('data', (note) => texts.push(note.text));
        call.on('end', () => callback(null, { text: texts.join('+'), count: texts.length }));
    },
    Chat(call) {
        call.on('data', (note) => call.write(note));
        call.on('end', () => call.end());
    },
    Fail(call, callback) {
        const trailers = new grpc.Metadata();
        trailers.set('why', 'because');
        trailers.set('why-bin', Buffer.from([0, 1, 2, 255]));
        callback({ code: call.request.count, details: call.request.text, metadata: trailers });
    },
    Slow(call, callback) {
        setTimeout(() => callback(null, call.request), call.request.count);
    },
    Garbage(call, callback) {
        callback(null, Buffer.from([0x0a, 0x05, 0x41]));   // a string field cut off
    },
    Big(call, callback) {
        callback(null, { text: 'x'.repeat(call.request.count), count: call.request.count });
    },
};

// Garbage answers raw bytes: its response serializer passes them through.
const service = { ...Echo.service };
service.Garbage = { ...service.Garbage, responseSerialize: (bytes) => bytes };

const server = new grpc.Server();
server.addService(service, handlers);
const reflectionService = new ReflectionService(definition);
if (reflection === 'both') reflectionService.addToServer(server);
else if (reflection === 'v1alpha') reflectionService.v1Alpha.addToServer(server);

const credentials = certificate
    ? grpc.ServerCredentials.createSsl(clientCA ? fs.readFileSync(clientCA) : null,
        [{ cert_chain: fs.readFileSync(certificate), private_key: fs.readFileSync(key) }], !!clientCA)
    : grpc.ServerCredentials.createInsecure();
server.bindAsync(`127.0.0.1:${port}`, credentials, (error) => {
    if (error) {
        console.error(error.message);
        process.exit(1);
    }
});
