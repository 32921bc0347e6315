// The page in a real browser (Debian's Chromium, headless, driven by puppeteer-core) against the native viewer.
// Files are picked with the page's file input or dropped on it, keys are pressed as real key events, and after each
// step the canvas at ?scale=1 must equal the native viewer's pages of the same files and keys pixel for pixel
// (--snapshot, and the shown page's bytes in --dump); the text phase, an unreadable file, the end of a run and
// "Save picture" (against --picture) are held against it too. Then the page's speed is measured, and a screenshot
// of the page is made for the README.
//
// usage: node browser_test.js SOURCE_DIR NATIVE_BUILD_DIR SITE_DIR OUTPUT_DIR
'use strict';

const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const vm = require('node:vm');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');
const { decodePng } = require('./png.js');
const { keyNamesOfScript } = require('./key_names.js');

const [sourceDir, nativeDir, siteDir, outputDir] = process.argv.slice(2).map((p) => path.resolve(p));
const nativeBinary = path.join(nativeDir, 'lobeview');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'lobeview-browser-'));
const deadline = 30000;  // for any one wait on the page: generous, the page answers in milliseconds

// The whole run is bounded: a browser that hangs must not hold CI.
const watchdog = setTimeout(() => {
  console.log('not ok: the browser test did not finish within 8 minutes');
  cleanUp();
  process.exit(1);
}, 8 * 60 * 1000);

let browser = null;
let server = null;
function cleanUp() {
  if (browser && browser.process()) browser.process().kill('SIGKILL');
  if (server) server.kill();
  fs.rmSync(scratch, { recursive: true, force: true });
}

// The files of the test: two antennas under names of their own (so that only the file input can have brought them)
// and a file whose number is too large for a single.
const plotDir = path.join(scratch, 'plots');
fs.mkdirSync(plotDir);
const example = (name) => fs.readFileSync(path.join(sourceDir, 'examples', `${name}.plt`));
for (const name of fs.readdirSync(path.join(sourceDir, 'examples')).filter((n) => n.endsWith('.plt'))) {
  fs.copyFileSync(path.join(sourceDir, 'examples', name), path.join(plotDir, name));
}
const testFiles = {
  'first_antenna.plt': example('yagi3_20m_fs'),
  'second_antenna.plt': example('yagi2_10m_fs_az'),
  'broken.plt': Buffer.from('A title\r\nFree space\r\nx\r\ny\r\n1e99\r\n', 'latin1'),
};
for (const [name, body] of Object.entries(testFiles)) fs.writeFileSync(path.join(plotDir, name), body);
// nec2c output, made by nec2c from an example's deck, under a name of its own.
const necRun = spawnSync('nec2c', ['-i', path.join(sourceDir, 'examples', 'yagi3_20m_fs.nec'), '-o',
                                   path.join(plotDir, 'nec_antenna.out')]);
assert.equal(necRun.status, 0, `nec2c did not run: ${necRun.error || necRun.stderr}`);
// A sweep over four frequencies (nec2c's vertical over ground), a lopsided source (its inverted L, a whole circle)
// and a dipole tilted in free space (a whole elevation circle whose lower half is not the upper's mirror image).
{
  const deck = fs.readFileSync(path.join(sourceDir, 'tests/report/decks/vertical_sweep_gnd.nec'), 'latin1');
  fs.writeFileSync(path.join(scratch, 'sweep.nec'), deck.replace(/^RP .*$/m, 'RP 0 46 180 1000 0 0 2 2'), 'latin1');
  for (const [input, output] of [[path.join(scratch, 'sweep.nec'), 'sweep.out'],
                                 [path.join(sourceDir, 'tests/report/decks/invl_80m_gnd.nec'), 'invl.out'],
                                 [path.join(sourceDir, 'tests/import/decks/tilted_dipole_fs.nec'), 'tilted.out']]) {
    const run = spawnSync('nec2c', ['-i', input, '-o', path.join(plotDir, output)]);
    assert.equal(run.status, 0, `nec2c did not run on ${input}: ${run.error || run.stderr}`);
  }
}

let runs = 0;
// The native viewer on the same files and keys: its shown page (snapshot), both pages (dump), its console.
function native(words, keys, options = {}) {
  const n = ++runs;
  const snapshot = path.join(scratch, `native${n}.png`);
  const dump = path.join(scratch, `native${n}.dump`);
  const args = ['--driver=headless', `--keys=${keys}`, `--snapshot=${snapshot}`, `--dump=${dump}`];
  if (options.picture) args.push(`--picture=${path.join(scratch, `native${n}.picture.png`)}`, ...options.picture);
  const run = spawnSync(nativeBinary, [...args, ...words], { cwd: plotDir, input: options.input || '' });
  const result = { status: run.status, console: run.stdout.toString('utf8'), stderr: run.stderr.toString('utf8') };
  if (fs.existsSync(snapshot)) {
    result.snapshot = decodePng(fs.readFileSync(snapshot));
    result.dump = fs.readFileSync(dump);
  }
  if (options.picture) result.picture = decodePng(fs.readFileSync(path.join(scratch, `native${n}.picture.png`)));
  return result;
}

// The canvas as page bytes in the adapter's layout, and the number of pixels that are neither lit (255, 255, 255)
// nor dark (0, 0, 0).
function readCanvas(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, 720, 348).data;
    const bytes = new Array(32768).fill(0);
    let odd = 0;
    for (let y = 0; y < 348; ++y) {
      for (let x = 0; x < 720; ++x) {
        const i = (y * 720 + x) * 4;
        const lit = data[i] === 255 && data[i + 1] === 255 && data[i + 2] === 255;
        if (!lit && !(data[i] === 0 && data[i + 1] === 0 && data[i + 2] === 0)) ++odd;
        if (lit) bytes[(y & 3) * 8192 + (y >> 2) * 90 + (x >> 3)] |= 0x80 >> (x & 7);
      }
    }
    return { size: [canvas.width, canvas.height], bytes, odd };
  });
}

function pageBytesOfSnapshot(snapshot) {
  const bytes = Buffer.alloc(32768);
  for (let y = 0; y < 348; ++y) {
    for (let x = 0; x < 720; ++x) {
      if (snapshot.pixels[y * 720 + x]) bytes[(y & 3) * 8192 + (y >> 2) * 90 + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  return bytes;
}

// Waits until the viewer has taken every key and waits for the next (or for a typed line, or has ended).
async function settle(page, phase) {
  await page.waitForFunction((p) => window.lobeviewPage && window.lobeviewPage.idle() &&
                                    (!p || window.lobeviewPage.phase === p), { timeout: deadline, polling: 5 }, phase);
}

let failures = 0;
let step = 0;
async function check(label, body) {
  ++step;
  try {
    await body();
    console.log(`ok ${step} ${label}`);
  } catch (error) {
    ++failures;
    console.log(`not ok ${step} ${label}: ${error.message.split('\n').slice(0, 3).join(' / ')}`);
  }
}

async function expectCanvas(page, words, keys, input) {
  const want = native(words, keys, { input });
  assert.ok(want.snapshot, `the native viewer showed no plot (status ${want.status})`);
  const got = await readCanvas(page);
  assert.deepEqual(got.size, [720, 348], 'canvas size');
  assert.equal(got.odd, 0, 'pixels that are neither lit white nor dark');
  const shown = pageBytesOfSnapshot(want.snapshot);
  const canvasBytes = Buffer.from(got.bytes);
  const differing = shown.reduce((n, b, i) => n + (b !== canvasBytes[i] ? 1 : 0), 0);
  assert.equal(differing, 0, `page bytes differing from the native snapshot (keys ${keys})`);
  const inDump = canvasBytes.equals(want.dump.subarray(0, 32768)) || canvasBytes.equals(want.dump.subarray(32768));
  assert.ok(inDump, 'the canvas is neither page of the native dump');
}

// Presses the keys of a --keys script as real key events, one at a time.
async function press(page, script) {
  for (const name of keyNamesOfScript(script)) {
    const key = name === ' ' ? 'Space' : name;
    await page.keyboard.press(key);
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function nativeMilliseconds(words, keys, times) {
  const samples = [];
  for (let i = 0; i < times; ++i) {
    const start = process.hrtime.bigint();
    spawnSync(nativeBinary, ['--driver=headless', `--keys=${keys}`, ...words], { cwd: plotDir });
    samples.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(samples);
}

async function main() {
  const chromium = spawnSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).stdout.trim();
  assert.ok(chromium, 'chromium is not on PATH');
  server = spawn(process.execPath, [path.join(sourceDir, 'scripts/static-server.js'), siteDir, '127.0.0.1', '0'],
                 { stdio: ['ignore', 'pipe', 'inherit'] });
  const base = await new Promise((resolve, reject) => {
    server.stdout.on('data', (chunk) => {
      const found = /serving (\S+)/.exec(chunk.toString());
      if (found) resolve(found[1]);
    });
    server.on('exit', () => reject(new Error('the static server ended')));
  });

  const profile = path.join(scratch, 'profile');
  const downloads = path.join(scratch, 'downloads');
  fs.mkdirSync(downloads);
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: chromium, headless: false, args, protocolTimeout: 60000 });
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 900 });
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

  // Without ?file= the example selected opens at once.
  await page.goto(`${base}?scale=1`);
  await check('the selected example opens at once', async () => {
    await settle(page, 'graphics');
    const selected = await page.evaluate(() => document.getElementById('examples').value);
    await expectCanvas(page, [selected], '');
    const icon = await page.evaluate(() => document.querySelector('link[rel=icon]').href);
    const fetched = await page.evaluate((url) => fetch(url).then((r) => r.status), icon);
    assert.equal(fetched, 200, 'the favicon');
  });
  // The text phase: a name that leads nowhere, so the viewer asks in the text area; a name typed there opens it.
  await page.goto(`${base}?scale=1&file=none_such`);
  await check('the start-up prompt appears in the text area', async () => {
    await settle(page, 'text');
    const text = await page.evaluate(() => window.lobeviewPage.consoleText);
    const nativeRun = native([], '', { input: 'none_such\nyagi3_20m_fs\n' });
    const prompt = nativeRun.console.slice(0, nativeRun.console.indexOf(']: ') + 3);
    // The page shows the answer it gave after the prompt, as a terminal echoes a typed one.
    assert.ok(text.startsWith(`${prompt}none_such\nFile not found\n`), text);
    assert.ok(text.endsWith(']: '), text);
    const firstInput = await page.evaluate(() => document.querySelector('input').type);
    assert.equal(firstInput, 'file', 'the first input of the page');
  });
  await check('Tab completes a file name in the text area', async () => {
    await page.type('#line', 'yagi3_2');
    await page.keyboard.press('Tab');
    const value = await page.evaluate(() => document.getElementById('line').value);
    assert.equal(value, 'yagi3_20m_fs.plt', 'the one name that fits');
    await page.evaluate(() => { document.getElementById('line').value = ''; });
  });
  await check('a name typed at the prompt opens the plot', async () => {
    await page.type('#line', 'yagi3_20m_fs');
    await page.keyboard.press('Enter');
    await settle(page, 'graphics');
    await expectCanvas(page, [], '', 'yagi3_20m_fs\n');
  });
  await check('Esc ends the run with the banner and a way to start again', async () => {
    await page.focus('#screen');
    await page.keyboard.press('Escape');
    await settle(page, 'ended');
    const { text, status, again } = await page.evaluate(() => ({
      text: window.lobeviewPage.consoleText, status: window.lobeviewPage.status,
      again: !document.getElementById('start-again').classList.contains('hidden'),
    }));
    const banner = native(['yagi3_20m_fs'], '{Esc}').console.trim();
    assert.equal(text.trim(), banner);
    assert.equal(status, 0);
    assert.ok(again, 'the start-again button is shown');
  });

  await check('Start again asks again; an empty answer lists the directory', async () => {
    await page.click('#start-again');
    await settle(page, 'text');
    await page.focus('#line');
    await page.keyboard.press('Enter');
    // The run started again over none_such: "File not found", the prompt, and after the empty answer the prompt
    // again.
    await page.waitForFunction(() => (window.lobeviewPage.consoleText.match(/\]: /g) || []).length === 3,
                               { timeout: deadline, polling: 5 });
    await settle(page, 'text');
    const text = await page.evaluate(() => window.lobeviewPage.consoleText);
    // The page's directory holds the examples alone so far.
    const examplesOnly = path.join(scratch, 'examples-only');
    fs.mkdirSync(examplesOnly);
    for (const name of fs.readdirSync(path.join(sourceDir, 'examples')).filter((n) => n.endsWith('.plt'))) {
      fs.copyFileSync(path.join(sourceDir, 'examples', name), path.join(examplesOnly, name));
    }
    const listing = spawnSync(nativeBinary, ['--driver=headless'], { cwd: examplesOnly, input: '\n' }).stdout.toString();
    const firstPrompt = listing.indexOf(']: ') + 3;
    const secondPrompt = listing.indexOf(']: ', firstPrompt) + 3;
    assert.ok(text.endsWith(listing.slice(firstPrompt, secondPrompt)), text);
  });

  // Two files picked with the page's file input while the viewer asks for a name: two antennas, as two names on the
  // command line; the first is shown.
  const input = await page.$('input[type=file]');
  await input.uploadFile(path.join(plotDir, 'first_antenna.plt'), path.join(plotDir, 'second_antenna.plt'));
  const words = ['first_antenna.plt', 'second_antenna.plt'];
  let keys = '';
  await check('two picked files are two antennas, the first plotted', async () => {
    await settle(page, 'graphics');
    await expectCanvas(page, words, keys);
  });
  const steps = [
    ['L', 'L: linear polar scale'],
    ['P', 'P: rectangular plot'],
    ['{Enter}', 'Enter: the elevation cut'],
    ['Y30{Enter}', 'Y with a cutoff of 30 dB'],
    ['Asecond_antennx{Bksp}a{Enter}', 'A with the second picked file (Backspace in the answer)'],
    ['{Space}', 'Space: the other antenna'],
    ['N', 'N: relative gain'],
    ['{F1}', 'F1: the help panel'],
    ['P', 'P: back to polar'],
    ['O', 'O: the overlay of both antennas'],
    ['{Right}{Right}{Right}', 'Right: the bearing cursor and its read-out'],
    ['D', 'D: the difference to the first antenna'],
    ['{Home}', 'Home: the cursor forward'],
    ['{End}D', 'End and D: the cursor hidden, the single view back'],
  ];
  for (const [more, label] of steps) {
    await check(label, async () => {
      await press(page, more);
      keys += more;
      await settle(page, 'graphics');
      await expectCanvas(page, words, keys);
      assert.equal(new URL(page.url()).search, '?scale=1&file=none_such', 'the page stayed where it was');
    });
  }

  // The prompts on the plot take their answers where the text screen's are typed: the line field, focused when
  // the prompt asks; Esc there leaves the comparison prompt; the keys after the answer go to the plot again.
  await check('the comparison prompt takes its answer in the line field, and Esc there', async () => {
    const fieldAsks = () => page.waitForFunction(() => document.activeElement === document.getElementById('line') &&
                                                       !document.getElementById('line').disabled,
                                                 { timeout: deadline, polling: 5 });
    await page.focus('#screen');
    await page.keyboard.press('A');
    await fieldAsks();
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.activeElement === document.getElementById('screen') &&
                                     document.getElementById('line').disabled, { timeout: deadline, polling: 5 });
    keys += 'A{Esc}';
    await settle(page, 'graphics');
    await expectCanvas(page, words, keys);
    await page.keyboard.press('A');
    await fieldAsks();
    await page.keyboard.type('first_antenna.plt');
    await page.keyboard.press('Enter');
    await page.keyboard.press('P');  // straight after: the plot takes it
    keys += 'Afirst_antenna.plt{Enter}P';
    await settle(page, 'graphics');
    await expectCanvas(page, words, keys);
    assert.equal(await page.evaluate(() => document.getElementById('line').disabled), true, 'the field rests');
  });

  await check('Save picture writes the picture --picture writes (green phosphor)', async () => {
    await page.select('#phosphor', 'green');
    await page.click('#save-picture');
    // Chromium writes the download under a temporary name and renames it when it is complete.
    const until = Date.now() + deadline;
    let file = null;
    while (!file) {
      const done = fs.readdirSync(downloads).filter((n) => n.endsWith('.png'));
      if (done.length > 0) file = path.join(downloads, done[0]);
      else if (Date.now() > until) throw new Error('no picture was saved');
      else await new Promise((r) => setTimeout(r, 50));
    }
    assert.match(path.basename(file), /^lobeview-\d{8}-\d{6}\.png$/);
    const got = decodePng(fs.readFileSync(file));
    const want = native(words, keys, { picture: ['--scale=2', '--phosphor=green'] }).picture;
    assert.deepEqual([got.width, got.height], [want.width, want.height]);
    let differing = 0;
    for (let i = 0; i < want.width * want.height; ++i) {
      for (let c = 0; c < 3; ++c) if (got.pixels[i * got.channels + c] !== want.pixels[i * 3 + c]) ++differing;
    }
    assert.equal(differing, 0, 'picture samples differing from --picture');
    await page.select('#phosphor', 'white');
  });

  // A file that cannot be read, dropped on the page: the viewer says so in the text area, with the reason the
  // native viewer writes on its error output, and asks again.
  await check('an unreadable dropped file gets "Error in plot file", its reason and the prompt again', async () => {
    await page.focus('#screen');
    await page.keyboard.press('Escape');
    await settle(page, 'ended');
    const body = testFiles['broken.plt'].toString('latin1');
    await page.evaluate((text) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([text], 'broken.plt'));
      document.querySelector('main').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true,
                                                                          cancelable: true }));
    }, body);
    await page.waitForFunction(() => window.lobeviewPage.phase === 'text' &&
                                     window.lobeviewPage.consoleText.includes('Error in plot file') &&
                                     window.lobeviewPage.consoleText.endsWith(']: '),
                               { timeout: deadline, polling: 5 });
    const text = await page.evaluate(() => window.lobeviewPage.consoleText);
    const want = native(['broken.plt'], '');
    const reason = want.stderr ? want.stderr.trim() : '';
    if (reason) assert.ok(text.includes(reason), `the reason ${reason} in ${text}`);
    assert.match(text, /Error in plot file/);
  });
  // A new file while a run is under way: the run at the prompt, or at the plot, gives way to one over the new file.
  await check('an example opened at the start-up prompt is plotted', async () => {
    await page.goto(`${base}?scale=1&file=none_such`);
    await settle(page, 'text');
    await page.select('#examples', 'gp_40m_gnd.plt');
    await page.click('#open-example');
    await page.waitForFunction(() => window.lobeviewPage.phase === 'graphics', { timeout: deadline, polling: 5 });
    await settle(page, 'graphics');
    await expectCanvas(page, ['gp_40m_gnd.plt'], '');
  });
  await check('an example opened while a plot is shown is plotted in a new run', async () => {
    await page.focus('#screen');
    await press(page, 'P');
    await settle(page, 'graphics');
    await page.select('#examples', 'dipole_20m_fs.plt');
    await page.click('#open-example');
    await page.waitForFunction(() => window.lobeviewPage.phase === 'graphics' &&
                                     document.title.includes('dipole'), { timeout: deadline, polling: 5 });
    await settle(page, 'graphics');
    await page.focus('#screen');
    await press(page, '{Enter}');
    await settle(page, 'graphics');
    await expectCanvas(page, ['dipole_20m_fs.plt'], '{Enter}');
  });
  // The reader of nec2c output is a second module, fetched only when the viewer first opens such a file.
  let necPlotMs = null;  // from the pick to the plot, the NEC module's fetch and compilation included
  const necFetches = () => page.evaluate(() => performance.getEntriesByType('resource')
    .map((entry) => new URL(entry.name).pathname.split('/').pop()).filter((name) => name.startsWith('lobeview_nec')));
  await check('picked nec2c output is plotted, by the NEC module fetched only then', async () => {
    await page.focus('#screen');
    await page.keyboard.press('Escape');
    await settle(page, 'ended');
    assert.deepEqual(await necFetches(), [], 'fetched before any nec2c output was opened');
    const pickedAt = await page.evaluate(() => performance.now());
    await (await page.$('input[type=file]')).uploadFile(path.join(plotDir, 'nec_antenna.out'));
    await page.waitForFunction(() => window.lobeviewPage.phase === 'graphics', { timeout: deadline, polling: 5 });
    await settle(page, 'graphics');
    necPlotMs = (await page.evaluate(() => window.lobeviewPage.lastPresentAt)) - pickedAt;
    await expectCanvas(page, ['nec_antenna.out'], '');
    assert.deepEqual((await necFetches()).sort(), ['lobeview_nec.js', 'lobeview_nec.wasm']);
  });
  // A sweep: its frequencies listed beside the canvas, PgDn, PgUp and F as natively, the list following them; a
  // click on a frequency shows it; "Save animation" downloads the GIF --animate writes.
  const shownFrequency = () => page.evaluate(() => {
    const view = document.getElementById('sweep');
    const buttons = [...document.querySelectorAll('#frequencies button')];
    return { shown: !view.classList.contains('hidden'), texts: buttons.map((b) => b.textContent),
             current: buttons.findIndex((b) => b.getAttribute('aria-current') === 'true') };
  });
  let sweepKeys = '';
  await check('a picked sweep is plotted and its frequencies are listed', async () => {
    await page.focus('#screen');
    await page.keyboard.press('Escape');
    await settle(page, 'ended');
    await (await page.$('input[type=file]')).uploadFile(path.join(plotDir, 'sweep.out'));
    await page.waitForFunction(() => window.lobeviewPage.phase === 'graphics', { timeout: deadline, polling: 5 });
    await settle(page, 'graphics');
    await expectCanvas(page, ['sweep.out'], '');
    assert.deepEqual(await shownFrequency(),
                     { shown: true, texts: ['14.000 MHz', '14.100 MHz', '14.200 MHz', '14.300 MHz'], current: 0 });
  });
  const sweepSteps = [['{PgDn}', 1], ['{PgDn}{PgDn}', 3], ['{PgDn}', 3], ['{PgUp}', 2], ['P', 2], ['F', 2],
                      ['{PgUp}', 1], ['F', 1]];
  for (const [more, current] of sweepSteps) {
    await check(`sweep keys ${more}: the native page, the list at ${current}`, async () => {
      await page.focus('#screen');
      await press(page, more);
      sweepKeys += more;
      await settle(page, 'graphics');
      await expectCanvas(page, ['sweep.out'], sweepKeys);
      assert.equal((await shownFrequency()).current, current);
    });
  }
  await check('a click on a frequency shows it as the steps to it do', async () => {
    await page.click('#frequencies li:nth-child(4) button');
    sweepKeys += '{PgDn}{PgDn}';
    await settle(page, 'graphics');
    await expectCanvas(page, ['sweep.out'], sweepKeys);
    assert.equal((await shownFrequency()).current, 3);
    await page.click('#frequencies li:nth-child(1) button');
    sweepKeys += '{PgUp}{PgUp}{PgUp}';
    await settle(page, 'graphics');
    await expectCanvas(page, ['sweep.out'], sweepKeys);
    assert.equal((await shownFrequency()).current, 0);
  });
  await check('Save animation downloads the GIF --animate writes, a frame per frequency', async () => {
    await page.focus('#screen');
    await press(page, '{PgDn}');
    sweepKeys += '{PgDn}';
    await settle(page, 'graphics');
    const before = new Set(fs.readdirSync(downloads));
    await page.click('#save-animation');
    const until = Date.now() + deadline;
    let file = null;
    while (!file) {
      const done = fs.readdirSync(downloads).filter((n) => n.endsWith('.gif') && !before.has(n));
      if (done.length > 0) file = path.join(downloads, done[0]);
      else if (Date.now() > until) throw new Error('no animation was saved');
      else await new Promise((r) => setTimeout(r, 50));
    }
    assert.match(path.basename(file), /^lobeview-\d{8}-\d{6}\.gif$/);
    await settle(page, 'graphics');
    // The page is back at the frequency it showed.
    await expectCanvas(page, ['sweep.out'], sweepKeys);
    assert.equal((await shownFrequency()).current, 1);
    const nativeGif = path.join(scratch, 'native.gif');
    spawnSync(nativeBinary, ['--driver=headless', `--keys=${sweepKeys}`, `--animate=${nativeGif}`, 'sweep.out'],
              { cwd: plotDir });
    // Both decoded by the browser's own GIF reader, frame by frame.
    const frames = (bytes) => page.evaluate(async (base64) => {
      const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const decoder = new ImageDecoder({ data, type: 'image/gif' });
      await decoder.tracks.ready;
      const count = decoder.tracks.selectedTrack.frameCount;
      const canvas = new OffscreenCanvas(720, 348);
      const context = canvas.getContext('2d');
      const out = [];
      for (let i = 0; i < count; ++i) {
        const { image } = await decoder.decode({ frameIndex: i });
        context.drawImage(image, 0, 0);
        image.close();
        const pixels = context.getImageData(0, 0, 720, 348).data;
        let lit = '';
        for (let p = 0; p < pixels.length; p += 4) lit += pixels[p] > 127 ? '1' : '0';
        out.push(lit);
      }
      return { size: [canvas.width, canvas.height], frames: out };
    }, bytes.toString('base64'));
    const got = await frames(fs.readFileSync(file));
    const want = await frames(fs.readFileSync(nativeGif));
    assert.equal(want.frames.length, 4, 'native frames');
    assert.equal(got.frames.length, want.frames.length, 'frames');
    got.frames.forEach((frame, i) => assert.ok(frame === want.frames[i], `frame ${i} differs from the native one`));
    assert.notEqual(got.frames[0], got.frames[1], 'the frames of two frequencies');
  });
  await check('a lopsided source is drawn all round as natively', async () => {
    await page.focus('#screen');
    await page.keyboard.press('Escape');
    await settle(page, 'ended');
    await (await page.$('input[type=file]')).uploadFile(path.join(plotDir, 'invl.out'));
    await page.waitForFunction(() => window.lobeviewPage.phase === 'graphics', { timeout: deadline, polling: 5 });
    await settle(page, 'graphics');
    await expectCanvas(page, ['invl.out'], '');
    assert.equal((await shownFrequency()).shown, false, 'no sweep');
    await page.focus('#screen');
    await press(page, 'P');
    await settle(page, 'graphics');
    await expectCanvas(page, ['invl.out'], 'P');
  });
  await check('a whole elevation circle is drawn as it is, as natively', async () => {
    await page.focus('#screen');
    await page.keyboard.press('Escape');
    await settle(page, 'ended');
    await (await page.$('input[type=file]')).uploadFile(path.join(plotDir, 'tilted.out'));
    await page.waitForFunction(() => window.lobeviewPage.phase === 'graphics', { timeout: deadline, polling: 5 });
    await settle(page, 'graphics');
    await page.focus('#screen');
    await press(page, '{Enter}');
    await settle(page, 'graphics');
    await expectCanvas(page, ['tilted.out'], '{Enter}');
    await press(page, 'P');
    await settle(page, 'graphics');
    await expectCanvas(page, ['tilted.out'], '{Enter}P');
  });
  // A file handed over (picked or dropped) opens by what it holds, whatever its name ends in: a plot file named
  // gp_40m_gnd.txt is that file, not the example gp_40m_gnd.plt that the typed name's rule would open; nec2c output
  // named .dat is converted as the .out it was.
  const handedOver = [
    ['a plot file named .txt', 'gp_40m_gnd.txt', fs.readFileSync(path.join(plotDir, 'first_antenna.plt')),
     'first_antenna.plt'],
    ['nec2c output named .dat', 'dipole_20m_fs.dat', fs.readFileSync(path.join(plotDir, 'nec_antenna.out')),
     'nec_antenna.out'],
  ];
  for (const [label, name, body, nativeName] of handedOver) {
    await check(`${label} dropped on the page opens by its content`, async () => {
      await page.focus('#screen');
      await page.keyboard.press('Escape');
      await settle(page, 'ended');
      await page.evaluate((fileName, text) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([Uint8Array.from(text, (c) => c.charCodeAt(0))], fileName));
        document.querySelector('main').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true,
                                                                            cancelable: true }));
      }, name, body.toString('latin1'));
      await page.waitForFunction(() => window.lobeviewPage.phase === 'graphics', { timeout: deadline, polling: 5 });
      await settle(page, 'graphics');
      await expectCanvas(page, [nativeName], '');
      // A typed name that is not handed over keeps its rule: A with gp_40m_gnd.dat loads the example gp_40m_gnd.plt.
      await press(page, 'Agp_40m_gnd.dat{Enter}');
      await settle(page, 'graphics');
      await expectCanvas(page, [nativeName], 'Agp_40m_gnd.dat{Enter}');
    });
  }
  // The page at a laptop's size, 1366 x 657: the canvas takes the room beside the text at the largest whole scale
  // that fits (1), nothing is cut off, and the canvas is the picture the window shows at that size (--picture-size).
  // In a narrower window the canvas is the area-averaged picture of the room it has, the same as --picture-size
  // writes, and Ctrl+S downloads it.
  const canvasPicture = () => page.evaluate(() => {
    const canvas = document.getElementById('screen');
    return { width: canvas.width, height: canvas.height,
             data: Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data) };
  });
  const pictureDiffers = (got, want) => {
    assert.deepEqual([got.width, got.height], [want.width, want.height], 'picture size');
    let differing = 0;
    for (let i = 0; i < want.width * want.height; ++i) {
      for (let c = 0; c < 3; ++c) if (got.data[i * 4 + c] !== want.pixels[i * want.channels + c]) ++differing;
    }
    return differing;
  };
  const sizedPicture = (width, height) =>
    native(['yagi3_20m_fs.plt'], '', { picture: [`--picture-size=${width}x${height}`, '--phosphor=green'] }).picture;
  await check('at 1366 x 657 the page fits and the canvas is the picture the window shows', async () => {
    await page.setViewport({ width: 1366, height: 657 });
    await page.goto(`${base}?file=yagi3_20m_fs.plt&phosphor=green`);
    await settle(page, 'graphics');
    const layout = await page.evaluate(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
      return { width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight,
               canvas: box('screen'), line: box('line'), console: box('console'), status: box('status') };
    });
    assert.ok(layout.width <= 1366 && layout.height <= 657, `the page is ${layout.width} x ${layout.height}`);
    for (const name of ['canvas', 'line', 'console', 'status']) {
      const b = layout[name];
      assert.ok(b.left >= 0 && b.top >= 0 && b.right <= 1366 && b.bottom <= 657, `${name} cut: ${JSON.stringify(b)}`);
    }
    const got = await canvasPicture();
    assert.deepEqual([got.width, got.height], [720, 522], 'scale 1 fits');
    assert.equal(pictureDiffers(got, sizedPicture(720, 522)), 0, 'samples differing from --picture-size=720x522');
  });
  await check('narrower, the canvas is the area-averaged picture of its room; Ctrl+S downloads it', async () => {
    await page.setViewport({ width: 800, height: 700 });
    await page.waitForFunction(() => window.lobeviewPage.picture && window.lobeviewPage.picture.width < 720,
                               { timeout: deadline, polling: 5 });
    const got = await canvasPicture();
    assert.ok(got.width < 720 && got.height < 522, `${got.width} x ${got.height}`);
    assert.equal(pictureDiffers(got, sizedPicture(got.width, got.height)), 0,
                 `samples differing from --picture-size=${got.width}x${got.height}`);
    const before = new Set(fs.readdirSync(downloads));
    await page.focus('#screen');
    await page.keyboard.down('Control');
    await page.keyboard.press('s');
    await page.keyboard.up('Control');
    const until = Date.now() + deadline;
    let file = null;
    while (!file) {
      const done = fs.readdirSync(downloads).filter((n) => n.endsWith('.png') && !before.has(n));
      if (done.length > 0) file = path.join(downloads, done[0]);
      else if (Date.now() > until) throw new Error('Ctrl+S saved no picture');
      else await new Promise((r) => setTimeout(r, 50));
    }
    assert.match(path.basename(file), /^lobeview-\d{8}-\d{6}(\s*\(\d+\))?\.png$/);
    const saved = decodePng(fs.readFileSync(file));
    const shown = { width: saved.width, height: saved.height, data: [] };
    for (let i = 0; i < saved.width * saved.height; ++i) {
      shown.data.push(...[0, 1, 2].map((c) => saved.pixels[i * saved.channels + c]), 255);
    }
    assert.equal(pictureDiffers(shown, { ...sizedPicture(got.width, got.height) }), 0, 'the download is not the canvas');
    assert.equal(await page.evaluate(() => window.lobeviewPage.phase), 'graphics', 'Ctrl+S reached the viewer');
    await page.setViewport({ width: 1000, height: 900 });
  });
  await check('the page raised no script error', async () => assert.deepEqual(pageErrors, []));
  // Hostile inputs of the page: a damaged NEC module, ?file= and ?phosphor= values that are not the page's, a
  // dropped folder or a name that leads out, two runs asked for in one event turn.
  const statusText = () => page.evaluate(() => document.getElementById('status').textContent);
  const cutScriptErrors = new Set();
  await check('a damaged NEC module is said on the page, which stays usable (was: the run waited forever)', async () => {
    const whole = fs.readFileSync(path.join(siteDir, 'lobeview_nec.js'));
    const cut = (request) => {
      if (new URL(request.url()).pathname.endsWith('/lobeview_nec.js')) {
        // Cut between two statements in the script's second half (before a function), so that it ends inside the
        // module's function whatever the build puts where: its one error is the end of the input.
        const at = whole.indexOf(';function ', whole.length >> 1) + 1;
        request.respond({ status: 200, contentType: 'text/javascript', body: whole.subarray(0, at) });
      } else {
        request.continue();
      }
    };
    const errorsBefore = pageErrors.length;
    await page.setRequestInterception(true);
    page.on('request', cut);
    try {
      await page.goto(`${base}?scale=1`);
      await settle(page);
      await page.focus('#screen');
      await page.keyboard.press('Escape');
      await settle(page, 'ended');
      await (await page.$('input[type=file]')).uploadFile(path.join(plotDir, 'nec_antenna.out'));
      await page.waitForFunction(() => document.getElementById('status').textContent.includes('could not be loaded'),
                                 { timeout: deadline, polling: 5 });
      assert.match(await statusText(), /lobeview_nec\.js is damaged/);
    } finally {
      page.off('request', cut);
      await page.setRequestInterception(false);
      // The cut script's own syntax errors, which may still be on their way to this process: each of them is
      // left out of the last check. Which error it is depends on where the half of the module's script ends, so
      // node's own engine is asked too.
      cutScriptErrors.add('Unexpected end of input');
      try {
        new vm.Script(whole.subarray(0, whole.length >> 1).toString());
      } catch (error) {
        cutScriptErrors.add(error.message);
      }
      pageErrors.splice(errorsBefore);
    }
    await page.select('#examples', 'gp_40m_gnd.plt');
    await page.click('#open-example');
    await page.waitForFunction(() => window.lobeviewPage.phase === 'graphics', { timeout: deadline, polling: 5 });
    await settle(page, 'graphics');
    await expectCanvas(page, ['gp_40m_gnd.plt'], '');
  });
  await check('?file= and ?phosphor= values that are not the page\'s give the defaults and a message', async () => {
    for (const query of ['file=//example.com/x.plt', 'file=http://example.com/x.plt', 'file=examples/..', 'file=.',
                         'file=__proto__', 'file=constructor', 'file=missing.plt', 'phosphor=__proto__',
                         'phosphor=constructor', 'phosphor=blue']) {
      await page.goto(`${base}?scale=1&${query}`);
      await settle(page);
      await page.waitForFunction(() => document.getElementById('status').textContent !== '',
                                 { timeout: deadline, polling: 5 });
      const said = await statusText();
      assert.ok(query.startsWith('file=missing') ? said.includes('could not be fetched') : /\?(file|phosphor)=/.test(said),
                `${query}: ${said}`);
      assert.equal(await page.evaluate(() => document.getElementById('phosphor').value), 'white', query);
    }
  });
  await check('a dropped folder or a name that leads out is said and skipped; the other file loads', async () => {
    await page.goto(`${base}?scale=1`);
    await settle(page);
    await page.focus('#screen');
    await page.keyboard.press('Escape');
    await settle(page, 'ended');
    await page.evaluate((text) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([text], '..'));
      transfer.items.add(new File([text], 'first_antenna.plt'));
      document.querySelector('main').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true,
                                                                          cancelable: true }));
    }, testFiles['first_antenna.plt'].toString('latin1'));
    await page.waitForFunction(() => window.lobeviewPage.phase === 'graphics', { timeout: deadline, polling: 5 });
    await settle(page, 'graphics');
    await expectCanvas(page, ['first_antenna.plt'], '');
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('Not taken'),
                               { timeout: deadline, polling: 5 });
  });
  // The same names dropped again and again replace their files: the viewer's directory and the module's memory stay
  // as they were after the first drop.
  await check('many drops of the same files keep the page\'s memory bounded', async () => {
    await page.goto(`${base}?scale=1`);
    await settle(page, 'graphics');
    const body = testFiles['first_antenna.plt'].toString('latin1');
    let first = null;
    for (let round = 0; round < 40; ++round) {
      await page.evaluate((text) => {
        document.getElementById('status').textContent = '';
        const transfer = new DataTransfer();
        for (const name of ['a.plt', 'b.plt', 'c.plt', 'first_antenna.plt']) transfer.items.add(new File([text], name));
        document.querySelector('main').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true,
                                                                            cancelable: true }));
      }, body);
      await page.waitForFunction(() => document.getElementById('status').textContent.includes('now in the viewer'),
                                 { timeout: deadline, polling: 5 });
      const memory = await page.evaluate(() => window.lobeviewPage.memory);
      if (round === 0) first = memory;
      else assert.deepEqual(memory, first, `after drop ${round + 1}`);
    }
    assert.ok(first.files >= 4 && first.fileBytes >= 4 * body.length, JSON.stringify(first));
  });
  await check('two runs asked for in one event turn take turns (the second is shown)', async () => {
    await page.goto(`${base}?scale=1`);
    await settle(page);
    await page.evaluate(() => {
      const open = document.getElementById('open-example');
      document.getElementById('examples').value = 'dipole_20m_fs.plt';
      open.click();
      document.getElementById('examples').value = 'gp_40m_gnd.plt';
      open.click();
    });
    await page.waitForFunction(() => window.lobeviewPage.phase === 'graphics' && document.title.includes('gp_40m'),
                               { timeout: deadline, polling: 5 });
    await settle(page, 'graphics');
    await expectCanvas(page, ['gp_40m_gnd.plt'], '');
  });
  await check('the page raised no script error', async () => {
    const errors = pageErrors.filter((message) => !cutScriptErrors.has(message));
    assert.deepEqual(errors, [], errors.join(' / '));
  });

  // Speed: page load to the first plot on the canvas, and a key to the redrawn canvas.
  const loads = [];
  for (let i = 0; i < 7; ++i) {
    await page.goto(`${base}?scale=1&file=yagi3_20m_fs.plt`);
    await settle(page, 'graphics');
    loads.push(await page.evaluate(() => window.lobeviewPage.firstPresentAt));
  }
  await check('?file= opens an example at start', async () => expectCanvas(page, ['yagi3_20m_fs.plt'], ''));
  const keyTimes = [];
  await page.focus('#screen');
  for (let i = 0; i < 21; ++i) {
    await page.keyboard.press('P');
    await settle(page, 'graphics');
    keyTimes.push(await page.evaluate(() => window.lobeviewPage.lastPresentAt - window.lobeviewPage.lastKeyAt));
  }
  const size = (name) => {
    const bytes = fs.readFileSync(path.join(siteDir, name));
    return { raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  };
  const nativeFirst = nativeMilliseconds(['yagi3_20m_fs'], '', 21);
  const nativeKeys = (nativeMilliseconds(['yagi3_20m_fs'], 'P'.repeat(1000), 11) - nativeFirst) / 1000;
  const figures = {
    firstPlotMs: median(loads), firstPlotRangeMs: [Math.min(...loads), Math.max(...loads)],
    keyMs: median(keyTimes), keyRangeMs: [Math.min(...keyTimes), Math.max(...keyTimes)],
    wasm: size('lobeview.wasm'), moduleJs: size('lobeview.js'), pageJs: size('page.js'), html: size('index.html'),
    necWasm: size('lobeview_nec.wasm'), necJs: size('lobeview_nec.js'), necFirstPlotMs: necPlotMs,
    nativeHeadlessRunMs: nativeFirst, nativeKeyMs: nativeKeys, browser: await browser.version(),
  };
  console.log(`figures ${JSON.stringify(figures)}`);
  // The page's size budget: what it loads at the start stays under 200 KB of WebAssembly.
  await check('the module loaded at the start is under 200 KB', async () => {
    assert.ok(figures.wasm.raw < 200000, `lobeview.wasm is ${figures.wasm.raw} bytes`);
  });
  fs.mkdirSync(outputDir, { recursive: true });
  fs.writeFileSync(path.join(outputDir, 'performance.json'), JSON.stringify(figures, null, 2) + '\n');

  // The README's picture of the page.
  await page.goto(`${base}?file=yagi3_20m_fs.plt&phosphor=green`);
  await settle(page, 'graphics');
  await page.screenshot({ path: path.join(outputDir, 'web_page.png') });

  await browser.close();
  browser = null;
  console.log(`${step - failures} passed, ${failures} failed`);
  return failures === 0;
}

main().then((passed) => {
  clearTimeout(watchdog);
  cleanUp();
  process.exit(passed ? 0 : 1);
}, (error) => {
  console.log(`not ok: ${error.stack}`);
  cleanUp();
  process.exit(1);
});
