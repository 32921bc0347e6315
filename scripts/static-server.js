// A static web server for the page's folder, on the loopback interface only: scripts/web serves build-web/ with
// it, the browser test its own build. Prints "serving http://HOST:PORT/" once it listens (port 0: any free one).
// usage: node static-server.js FOLDER [HOST] [PORT]
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const root = path.resolve(process.argv[2] || '.');
const host = process.argv[3] || '127.0.0.1';
const port = Number(process.argv[4] || 0);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.png': 'image/png', '.css': 'text/css; charset=utf-8', '.plt': 'text/plain; charset=iso-8859-1',
};

const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://localhost');
  let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
  if (!file.startsWith(root)) {
    response.writeHead(403).end();
    return;
  }
  if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
  fs.readFile(file, (error, body) => {
    if (error) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                              'Cache-Control': 'no-store' });
    response.end(body);
  });
});
server.listen(port, host, () => console.log(`serving http://${host}:${server.address().port}/`));
