// A static web server for the page's folder, on the loopback interface only: scripts/web serves build-web/ with
// it, the browser test its own build. Prints "serving http://HOST:PORT/" once it listens (port 0: any free one).
// usage: node static-server.js FOLDER [HOST] [PORT]
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

// The folder as the file system names it, so that a link inside it that leads out is seen to.
const root = fs.realpathSync(path.resolve(process.argv[2] || '.'));
const host = process.argv[3] || '127.0.0.1';
const port = Number(process.argv[4] || 0);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.png': 'image/png', '.css': 'text/css; charset=utf-8', '.plt': 'text/plain; charset=iso-8859-1',
};

// Within the folder: the folder itself or below it. (A prefix of the name is not enough: the folder "site" is a
// prefix of its sibling "site-secret".)
function inside(file) {
  const relative = path.relative(root, file);
  return relative === '' || (!relative.startsWith('..') && !path.isAbsolute(relative));
}

function refuse(response, status) {
  response.writeHead(status, { 'Content-Type': 'text/plain' }).end(`${http.STATUS_CODES[status]}\n`);
}

function serve(request, response) {
  let pathname;
  try {
    pathname = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  } catch {
    refuse(response, 400);  // "/%", a malformed escape
    return;
  }
  if (pathname.includes('\0')) {
    refuse(response, 400);  // "/%00": no file name holds a NUL
    return;
  }
  let file = path.join(root, pathname);
  if (!inside(file)) {
    refuse(response, 403);
    return;
  }
  fs.realpath(file, (error, real) => {
    if (error) return refuse(response, 404);
    if (!inside(real)) return refuse(response, 403);
    file = fs.statSync(real).isDirectory() ? path.join(real, 'index.html') : real;
    fs.readFile(file, (readError, body) => {
      if (readError) return refuse(response, 404);
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                                'Cache-Control': 'no-store' });
      response.end(body);
    });
  });
}

// Whatever a request holds, the server answers it and goes on.
const server = http.createServer((request, response) => {
  try {
    serve(request, response);
  } catch {
    if (!response.headersSent) refuse(response, 500);
  }
});
server.listen(port, host, () => console.log(`serving http://${host}:${server.address().port}/`));
