// A git smart-HTTP server that refuses every repository with an ERR packet, as a hostile or
// broken server can, on 127.0.0.1.
//   node git-err-server.js <port> <message>
// Answers any .../info/refs?service=git-upload-pack (or git-receive-pack) with the service
// announcement, a flush, then "ERR <message>".
const http = require('http');

const [port, message] = process.argv.slice(2);
const packet = (text) => {
    const body = Buffer.from(text, 'utf8');
    return Buffer.concat([Buffer.from((body.length + 4).toString(16).padStart(4, '0')), body]);
};

http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const service = url.searchParams.get('service');
    if (!url.pathname.endsWith('/info/refs') || !service) {
        response.writeHead(404);
        response.end();
        return;
    }
    response.writeHead(200, {
        'Content-Type': `application/x-${service}-advertisement`,
        'Cache-Control': 'no-cache',
    });
    response.end(Buffer.concat([packet(`# service=${service}\n`), Buffer.from('0000'), packet(`ERR ${message}`)]));
}).listen(Number(port), '127.0.0.1');
