// scripts/static-server.js against hostile requests: "/%" and "/%00" get an answer and the server goes on (they
// ended it); nothing outside its folder is served, neither a sibling folder whose name starts with the folder's (its
// root check was a string prefix) nor a file reached through "..", its escapes or a link that leads out.
//   node tests/web/static_server_test.js
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'lobeview-server-'));
const site = path.join(scratch, 'site');
fs.mkdirSync(path.join(site, 'examples'), { recursive: true });
fs.mkdirSync(path.join(scratch, 'site-secret'));
fs.writeFileSync(path.join(site, 'index.html'), 'page\n');
fs.writeFileSync(path.join(site, 'examples', 'yagi.plt'), 'plot\n');
fs.writeFileSync(path.join(scratch, 'site-secret', 'key.txt'), 'secret\n');
fs.writeFileSync(path.join(scratch, 'outside.txt'), 'secret\n');
fs.symlinkSync(path.join(scratch, 'outside.txt'), path.join(site, 'link.txt'));

function get(port, rawPath) {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port, path: rawPath, method: 'GET' }, (response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, body }));
    });
    request.on('error', reject);
    request.setTimeout(20000, () => request.destroy(new Error(`no answer to ${rawPath}`)));
    request.end();
  });
}

async function main() {
  const server = spawn(process.execPath, [path.join(__dirname, '../../scripts/static-server.js'), site, '127.0.0.1', '0'],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const m = /serving http:\/\/127\.0\.0\.1:(\d+)\//.exec(said);
      if (m) resolve(Number(m[1]));
    });
    server.on('exit', (code) => reject(new Error(`the server ended (${code}) before it listened`)));
  });
  let failures = 0;
  const cases = [
    ['/%', 400], ['/%00', 400], ['/examples/%00yagi.plt', 400], ['/%E0%A4%A', 400],
    // (A URL's own ".." ends at its root: those are looked for inside the folder, and not found.)
    ['/../site-secret/key.txt', 404], ['/%2e%2e/site-secret/key.txt', 404], ['/..%2fsite-secret%2fkey.txt', 403],
    ['/%2e%2e/outside.txt', 404], ['/..%2foutside.txt', 403], ['/link.txt', 403], ['/missing.plt', 404],
    ['/', 200], ['/examples/yagi.plt', 200],
  ];
  try {
    for (const [rawPath, status] of cases) {
      const answer = await get(port, rawPath);
      try {
        assert.strictEqual(answer.status, status, `${rawPath}: ${answer.status}, not ${status}`);
        assert.ok(!answer.body.includes('secret'), `${rawPath} served a file outside the folder`);
      } catch (error) {
        console.error(`FAIL: ${error.message}`);
        failures++;
      }
    }
    assert.strictEqual(server.exitCode, null, 'the server ended');
  } finally {
    server.kill();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  if (failures > 0) {
    console.error(`${failures} failures`);
    process.exit(1);
  }
  console.log(`static server: ${cases.length} requests answered, nothing outside its folder served`);
}

main().catch((error) => {
  console.error(`FAIL: ${error.message}`);
  process.exit(1);
});
