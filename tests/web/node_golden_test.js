// The WebAssembly core under node against the native viewer: the same plot files and keys give the same pages and
// text cells byte for byte (the --dump and --dump-text bytes), the same text on the console and on the error output
// and the same exit status; and the same value texts convert to the same single-precision bits. nec2c output goes
// through the page's NEC module, loaded as the page loads it.
//
// usage: node node_golden_test.js SOURCE_DIR NATIVE_LOBEVIEW WEB_DIR
'use strict';

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { keyNamesOfScript } = require('./key_names.js');

const [sourceDir, nativeBinary, webDir] = process.argv.slice(2).map((p) => path.resolve(p));
const examplesDir = path.join(sourceDir, 'examples');
const examples = fs.readdirSync(examplesDir).filter((n) => n.endsWith('.plt')).map((n) => n.slice(0, -4)).sort();
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'lobeview-web-golden-'));

// Every view of every example, and the keys that reach the other states: prompts, the help panel and hint, the
// comparison, the end of a run.
const views = ['', 'L', '{Enter}', 'L{Enter}', 'P', 'P{Enter}'];
const cases = [];
for (const example of examples) for (const keys of views) cases.push({ name: example, keys });
const other = examples.find((e) => e !== 'yagi3_20m_fs');
cases.push(
  { name: 'yagi3_20m_fs', keys: 'PY30{Enter}' },
  { name: 'yagi3_20m_fs', keys: 'PY3x{Enter}12.5{Enter}{Enter}' },
  { name: 'yagi3_20m_fs', keys: '{F1}' },
  { name: 'yagi3_20m_fs', keys: 'X' },
  { name: 'yagi3_20m_fs', keys: `A${other}{Enter}` },
  { name: 'yagi3_20m_fs', keys: `A${other}{Enter}N` },
  { name: 'yagi3_20m_fs', keys: `A${other}{Enter}N{Space}P{Enter}{F1}` },
  { name: 'yagi3_20m_fs', keys: 'Anot_there{Enter}' },
  // Comparing designs: the overlay, the difference and the bearing cursor, with three antennas.
  { name: 'yagi3_20m_fs', keys: `A${other}{Enter}O{Right}{Right}{Right}` },
  { name: 'yagi3_20m_fs', keys: `A${other}{Enter}+dipole_20m_fs{Enter}OP{Enter}{Left}` },
  { name: 'yagi3_20m_fs', keys: `A${other}{Enter}+dipole_20m_fs{Enter}D{Home}{Right}{Right}` },
  { name: 'yagi3_20m_fs', keys: '{Right}{Right}L{F1}{End}' },
  { name: 'yagi3_20m_fs', keys: 'L{Esc}' },
  { name: '', keys: 'P', input: ['', 'yagi3_20m_fs'] },
  { name: 'not_there', keys: '', input: ['', 'gp_40m_gnd.plt'] },
  { name: 'broken', keys: '', files: { 'broken.plt': 'title\r\nF\r\nx\r\ny\r\n1e99\r\n' } },
);
// nec2c output, made here by nec2c from the examples' decks, opens by its name as on the command line: in free
// space and over ground, as the first antenna and as the comparison.
for (const deck of ['yagi3_20m_fs', 'gp_40m_gnd']) {
  const out = path.join(scratch, `${deck}.out`);
  const nec = spawnSync('nec2c', ['-i', path.join(examplesDir, `${deck}.nec`), '-o', out]);
  assert.equal(nec.status, 0, `nec2c did not run on ${deck}.nec: ${nec.error || nec.stderr}`);
  const files = { [`${deck}.out`]: fs.readFileSync(out, 'latin1') };
  cases.push({ name: `${deck}.out`, keys: '', files }, { name: `${deck}.out`, keys: 'P{Enter}', files });
  cases.push({ name: 'dipole_20m_fs', keys: `A${deck}.out{Enter}N`, files });
}
// What the NEC module says besides the plot: a note (an output without the elevation cut), and the refusal of an
// output that ends before its patterns, as nec2c leaves one that it stopped.
{
  const out = path.join(scratch, 'yagi2_10m_fs_az.out');
  const nec = spawnSync('nec2c', ['-i', path.join(examplesDir, 'yagi2_10m_fs_az.nec'), '-o', out]);
  assert.equal(nec.status, 0, `nec2c did not run on yagi2_10m_fs_az.nec: ${nec.error || nec.stderr}`);
  const text = fs.readFileSync(out, 'latin1');
  cases.push({ name: 'yagi2_10m_fs_az.out', keys: '', files: { 'yagi2_10m_fs_az.out': text } });
  const beforePatterns = text.slice(0, text.indexOf('RADIATION PATTERNS'));
  const stopped = beforePatterns.slice(0, beforePatterns.lastIndexOf('\n') + 1);
  cases.push({ name: 'stopped.out', keys: '', files: { 'stopped.out': stopped } });
}

// A sweep: nec2c over four frequencies, and a second antenna swept over three others. PgDn and PgUp step through it
// (the comparison to its nearest frequency), F shows its chart, which the steps move; the help box lists the keys.
{
  const deck = fs.readFileSync(path.join(sourceDir, 'tests/report/decks/vertical_sweep_gnd.nec'), 'latin1');
  const files = {};
  for (const [name, fr] of [['sweep', 'FR 0 4 0 0 14.0 0.1'], ['coarse', 'FR 0 3 0 0 13.95 0.2']]) {
    const input = path.join(scratch, `${name}.nec`);
    const out = path.join(scratch, `${name}.out`);
    fs.writeFileSync(input, deck.replace(/^FR .*$/m, fr).replace(/^RP .*$/m, 'RP 0 46 180 1000 0 0 2 2'), 'latin1');
    const nec = spawnSync('nec2c', ['-i', input, '-o', out]);
    assert.equal(nec.status, 0, `nec2c did not run on ${name}.nec: ${nec.error || nec.stderr}`);
    files[`${name}.out`] = fs.readFileSync(out, 'latin1');
  }
  for (const keys of ['{PgDn}', '{PgDn}{PgDn}{PgDn}{PgDn}', '{PgDn}{PgUp}{PgUp}', 'P{Enter}{PgDn}', '{F1}', 'F',
                      'F{PgDn}{PgDn}', 'F{PgDn}F', 'FF{PgUp}', 'Acoarse.out{Enter}{PgDn}{PgDn}{Space}',
                      'Acoarse.out{Enter}F{PgDn}{Space}', 'Acoarse.out{Enter}N{PgDn}', 'Adipole_20m_fs{Enter}F{Space}F']) {
    cases.push({ name: 'sweep.out', keys, files });
  }
  cases.push({ name: 'dipole_20m_fs', keys: 'Asweep.out{Enter}{PgDn}{Space}{PgDn}F', files });
}

// A lopsided source, drawn all round as it is: nec2c's inverted L over ground, in every view, beside its mirror
// image (overlaid, the difference, the cursor), and as the comparison of a plot file.
{
  const files = {};
  for (const name of ['invl_80m_gnd', 'invl_80m_gnd_mirrored']) {
    const out = path.join(scratch, `${name}.out`);
    const nec = spawnSync('nec2c', ['-i', path.join(sourceDir, 'tests/report/decks', `${name}.nec`), '-o', out]);
    assert.equal(nec.status, 0, `nec2c did not run on ${name}.nec: ${nec.error || nec.stderr}`);
    files[`${name}.out`] = fs.readFileSync(out, 'latin1');
  }
  for (const keys of views) cases.push({ name: 'invl_80m_gnd.out', keys, files });
  // The comparisons that take the whole circle: the overlay, the difference and the bearing cursor's read-out.
  for (const keys of ['O{Right}{Right}', 'PO{Left}', 'D{Home}{Right}', 'PD', '{Right}{Right}{Right}'])
    cases.push({ name: 'invl_80m_gnd.out', keys: `Ainvl_80m_gnd_mirrored.out{Enter}${keys}`, files });
  cases.push({ name: 'invl_80m_gnd.out', keys: 'Ainvl_80m_gnd_mirrored.out{Enter}P{Space}NL', files },
             { name: 'dipole_20m_fs', keys: 'Ainvl_80m_gnd.out{Enter}P{Space}{Space}', files });
}

// A whole elevation circle, drawn as it is: nec2c's dipole tilted in free space (its half below the horizon not the
// mirror image of the one above), in every view, beside its mirror image (overlaid, the difference, the cursor all
// round below the horizon, relative gain).
{
  const files = {};
  for (const name of ['tilted_dipole_fs', 'tilted_dipole_fs_mirrored']) {
    const out = path.join(scratch, `${name}.out`);
    const nec = spawnSync('nec2c', ['-i', path.join(sourceDir, 'tests/import/decks', `${name}.nec`), '-o', out]);
    assert.equal(nec.status, 0, `nec2c did not run on ${name}.nec: ${nec.error || nec.stderr}`);
    files[`${name}.out`] = fs.readFileSync(out, 'latin1');
  }
  for (const keys of views) cases.push({ name: 'tilted_dipole_fs.out', keys, files });
  for (const keys of ['{Enter}{Left}{Left}', 'P{Enter}{Home}{Left}', '{Enter}O{Left}{Left}{Left}', 'P{Enter}O',
                      'P{Enter}D{Home}{Left}', '{Enter}{Space}N'])
    cases.push({ name: 'tilted_dipole_fs.out', keys: `Atilted_dipole_fs_mirrored.out{Enter}${keys}`, files });
  // Sweeps of lopsided sources: the inverted L (a whole azimuth circle) and the tilted dipole (a whole elevation
  // circle), each at frequencies far enough apart that the lobes move. A step draws the frequency's own circle.
  for (const [name, deck, fr, rp] of [
    ['invl_sweep', 'tests/report/decks/invl_80m_gnd.nec', 'FR 0 2 0 0 3.6 3.5', 'RP 0 1 180 1000 80 0 0 2'],
    ['tilted_sweep', 'tests/import/decks/tilted_dipole_fs.nec', 'FR 0 2 0 0 14.15 14.0', null]]) {
    const input = path.join(scratch, `${name}.nec`);
    const out = path.join(scratch, `${name}.out`);
    let text = fs.readFileSync(path.join(sourceDir, deck), 'latin1').replace(/^FR .*$/m, fr);
    if (rp) text = text.replace(/^RP .*$/m, rp);
    fs.writeFileSync(input, text, 'latin1');
    const nec = spawnSync('nec2c', ['-i', input, '-o', out]);
    assert.equal(nec.status, 0, `nec2c did not run on ${name}.nec: ${nec.error || nec.stderr}`);
    files[`${name}.out`] = fs.readFileSync(out, 'latin1');
  }
  for (const keys of ['{PgDn}', 'P{PgDn}', '{PgDn}{PgUp}'])
    cases.push({ name: 'invl_sweep.out', keys, files });
  for (const keys of ['{Enter}{PgDn}', 'P{Enter}{PgDn}', '{Enter}{PgDn}{PgUp}'])
    cases.push({ name: 'tilted_sweep.out', keys, files });
}

function runNative(c, index) {
  const dump = path.join(scratch, `native${index}.dump`);
  const text = path.join(scratch, `native${index}.text`);
  const dir = path.join(scratch, `dir${index}`);
  fs.mkdirSync(dir);
  for (const e of examples) fs.copyFileSync(path.join(examplesDir, `${e}.plt`), path.join(dir, `${e}.plt`));
  for (const [name, body] of Object.entries(c.files || {})) fs.writeFileSync(path.join(dir, name), body, 'latin1');
  const args = ['--driver=headless', `--keys=${c.keys}`, `--dump=${dump}`, `--dump-text=${text}`];
  if (c.name) args.push(c.name);
  const run = spawnSync(nativeBinary, args, { cwd: dir, input: (c.input || []).map((l) => l + '\n').join('') });
  const read = (f) => (fs.existsSync(f) ? fs.readFileSync(f) : null);
  return { status: run.status, console: run.stdout.toString('utf8'), errors: run.stderr.toString('utf8'),
           pages: read(dump), text: read(text) };
}

// A host that types the key script, answers the text-mode prompts from the case's lines and keeps what the run
// writes as a piped terminal shows it.
// The NEC module, loaded once when the first nec2c output is opened, as the page loads it.
let necModule = null;
function loadNecModule() {
  if (!necModule) {
    const createLobeviewNec = require(path.join(webDir, 'lobeview_nec.js'));
    necModule = createLobeviewNec({ wasmBinary: fs.readFileSync(path.join(webDir, 'lobeview_nec.wasm')) });
  }
  return necModule;
}

function makeHost(c) {
  const lines = [...(c.input || [])];
  const result = { console: '', pages: null, text: null };
  let atLineStart = true;
  const host = {
    result,
    openGraphics: () => true,
    closeGraphics() {},
    present() {},
    pollKey: () => null,
    wait: () => Promise.resolve(),
    write(text) {
      result.console += text;
      if (text) atLineStart = false;
    },
    lineEnd() {
      result.console += '\n';
      atLineStart = true;
    },
    clearScreen() {
      if (!atLineStart) result.console += '\n';
      atLineStart = true;
    },
    setBright() {},
    readingAnswer() {},  // the key script types the answers of the prompts on the plot
    readLine() {
      if (lines.length === 0) return Promise.resolve(null);
      const line = lines.shift();
      result.console += '\n';
      atLineStart = true;
      return Promise.resolve(line);
    },
    necModule: loadNecModule,
    finalOutputs(page0, page1, shadow0, shadow1) {
      result.pages = Buffer.concat([page0, page1]);
      result.text = Buffer.concat([shadow0, shadow1]);
    },
  };
  return host;
}

async function main() {
  const createLobeview = require(path.join(path.resolve(webDir), 'lobeview.js'));
  let errors = '';
  const module = await createLobeview({ wasmBinary: fs.readFileSync(path.join(webDir, 'lobeview.wasm')),
                                        printErr: (line) => { errors += `${line}\n`; } });
  module.FS.mkdir('/plots');
  module.FS.chdir('/plots');
  for (const e of examples) module.FS.writeFile(`${e}.plt`, fs.readFileSync(path.join(examplesDir, `${e}.plt`)));

  let failures = 0;
  // One module runs every case in turn, as the page starts run after run.
  for (const [index, c] of cases.entries()) {
    for (const [name, body] of Object.entries(c.files || {})) module.FS.writeFile(name, Buffer.from(body, 'latin1'));
    const native = runNative(c, index);
    const host = makeHost(c);
    module.lobeviewHost = host;
    errors = '';
    const status = await module.ccall('lobeview_run', 'number', ['string', 'number', 'string'],
                                      [c.name, 1, keyNamesOfScript(c.keys).join('\n')], { async: true });
    const label = `${c.name || '(prompt)'} keys=${c.keys || '(none)'}`;
    try {
      assert.equal(status, native.status, 'exit status');
      assert.equal(host.result.console, native.console, 'console text');
      assert.equal(errors, native.errors, 'error output');
      assert.ok(native.pages === null || native.pages.length === 65536, 'native dump size');
      assert.deepEqual(host.result.pages, native.pages, 'page memory');
      assert.deepEqual(host.result.text, native.text, 'text cells');
      console.log(`ok ${index + 1} ${label}`);
    } catch (error) {
      ++failures;
      console.log(`not ok ${index + 1} ${label}: ${error.message.split('\n')[0]}`);
    }
  }

  // A page that cannot fetch the NEC module refuses nec2c output as a file that cannot be read, and says why.
  {
    const host = makeHost({ keys: '' });
    host.necModule = () => Promise.reject(new Error('fetch refused by the test'));
    module.lobeviewHost = host;
    errors = '';
    const status = await module.ccall('lobeview_run', 'number', ['string', 'number', 'string'],
                                      ['yagi3_20m_fs.out', 1, ''], { async: true });
    try {
      assert.equal(status, 1, 'exit status');
      assert.match(host.result.console, /Error in plot file/);
      assert.equal(errors, 'yagi3_20m_fs.out: the reader of pattern files (nec2c output and others) could not be loaded\n');
      console.log('ok the NEC module not loaded');
    } catch (error) {
      ++failures;
      console.log(`not ok the NEC module not loaded: ${error.message.split('\n')[0]}`);
    }
  }

  // Value texts: halfway cases between singles, long digit strings, the edges of the range, subnormals, forms the
  // readers refuse or read as 0.
  const corpus = fs.readFileSync(path.join(sourceDir, 'tests/web/value_texts.txt'), 'utf8').split('\n')
    .filter((l) => l && !l.startsWith('#'));
  const expected = new Map();
  for (const line of fs.readFileSync(path.join(sourceDir, 'tests/web/value_bits.txt'), 'utf8').split('\n')) {
    if (!line) continue;
    const [text, plotBits, answerBits] = line.split('\t');
    expected.set(text, [plotBits, answerBits]);
  }
  let valueFailures = 0;
  const bitsText = (v) => (v < 0 ? 'refused' : v.toString(16).padStart(8, '0'));
  for (const text of corpus) {
    const got = [0, 1].map((kind) => bitsText(module.ccall('lobeview_value_bits', 'number', ['string', 'number'],
                                                           [text, kind])));
    const want = expected.get(text);
    if (!want || got[0] !== want[0] || got[1] !== want[1]) {
      ++valueFailures;
      console.log(`not ok value "${text}": web ${got.join(' ')}, native ${want ? want.join(' ') : '(none)'}`);
    }
  }
  console.log(`${corpus.length} value texts, ${valueFailures} differ`);
  fs.rmSync(scratch, { recursive: true, force: true });
  if (corpus.length === 0 || failures + valueFailures > 0) process.exit(1);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
