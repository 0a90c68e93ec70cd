// A gRPC server whose reflection service misbehaves (npm @grpc/grpc-js), on 127.0.0.1, for the
// reflection client's tests. Both reflection versions answer alike; messages are built by hand.
//   node grpc-reflection-hostile.js <port> <mode>
// Modes:
//   sprawl   every file it hands out depends on 1,000 files never named before
//   heavy    every file it hands out carries 40 MiB and depends on one file never named before
//   linger   describes one small file, then keeps the stream open for 5 s after the client ends its side
//   stall    answers the list of services, then nothing more, and never ends the stream
// hostile.Probe/Open answers one byte: the number of reflection streams still open.
const grpc = require('@grpc/grpc-js');

const [port, mode] = process.argv.slice(2);

function varint(value) {
    const bytes = [];
    while (value > 0x7f) {
        bytes.push((value & 0x7f) | 0x80);
        value = Math.floor(value / 128);
    }
    bytes.push(value);
    return Buffer.from(bytes);
}

// One length-delimited field.
function field(number, payload) {
    const bytes = Buffer.isBuffer(payload) ? payload : Buffer.from(payload, 'utf8');
    return Buffer.concat([varint(number * 8 + 2), varint(bytes.length), bytes]);
}

// A FileDescriptorProto: name, package, dependencies, services without methods and, when
// asked, a field no descriptor defines that pads it.
function file(name, dependencies, services = [], padding = 0) {
    return Buffer.concat([field(1, name), field(2, 'hostile'), ...dependencies.map((d) => field(3, d)),
        ...services.map((s) => field(6, field(1, s))), ...(padding ? [field(100, Buffer.alloc(padding, 0x78))] : [])]);
}

const listAnswer = (names) => field(6, Buffer.concat(names.map((n) => field(1, field(1, n)))));
const filesAnswer = (files) => field(4, Buffer.concat(files.map((f) => field(1, f))));

// The one field of a ServerReflectionRequest: its number and text.
function request(bytes) {
    let position = 0;
    const read = () => {
        let value = 0;
        let shift = 1;
        for (;;) {
            const byte = bytes[position++];
            value += (byte & 0x7f) * shift;
            if (byte < 0x80) return value;
            shift *= 128;
        }
    };
    const key = read();
    const length = read();
    return { number: key >> 3, text: bytes.subarray(position, position + length).toString('utf8') };
}

let named = 0;
const freshNames = (count) => Array.from({ length: count }, () => `n${named++}.proto`);

let open = 0;

function reflect(call) {
    open++;
    let closed = false;
    const close = () => {
        if (!closed) open--;
        closed = true;
    };
    call.on('cancelled', close);
    call.on('error', close);
    call.on('data', (bytes) => {
        const { number, text } = request(bytes);
        if (number === 7) {
            call.write(listAnswer(['hostile.Service']));
        } else if (mode === 'sprawl') {
            call.write(filesAnswer([file(number === 4 ? 'root.proto' : text, freshNames(1000), ['Service'])]));
        } else if (mode === 'heavy') {
            call.write(filesAnswer([file(number === 4 ? 'root.proto' : text, freshNames(1), ['Service'], 40 * 1024 * 1024)]));
        } else if (mode === 'linger') {
            call.write(filesAnswer([file('linger.proto', [], ['Service'])]));
        }
    });
    call.on('end', () => {
        if (mode === 'linger') {
            setTimeout(() => {
                close();
                call.end();
            }, 5000);
        } else if (mode !== 'stall') {
            close();
            call.end();
        }
    });
}

const raw = {
    requestSerialize: (b) => b, requestDeserialize: (b) => b,
    responseSerialize: (b) => b, responseDeserialize: (b) => b,
};
const server = new grpc.Server();
for (const version of ['v1', 'v1alpha']) {
    server.addService({
        ServerReflectionInfo: {
            path: `/grpc.reflection.${version}.ServerReflection/ServerReflectionInfo`,
            requestStream: true, responseStream: true, ...raw,
        },
    }, { ServerReflectionInfo: reflect });
}
server.addService({ Open: { path: '/hostile.Probe/Open', requestStream: false, responseStream: false, ...raw } },
    { Open: (call, callback) => callback(null, Buffer.from([open])) });

server.bindAsync(`127.0.0.1:${port}`, grpc.ServerCredentials.createInsecure(), (error) => {
    if (error) {
        console.error(error.message);
        process.exit(1);
    }
});
