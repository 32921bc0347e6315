// The lobeview page. The viewer itself runs in the WebAssembly module (lobeview.js); this script is its host: it
// draws the shown page on the canvas, hands it the keys typed on the plot, shows the text phase (the start-up
// prompt, the listing, the quit question, "Error in plot file") in the text area and takes the typed line, and puts
// the files the user picks or drops into the viewer's directory in the module's file system.
//
// Query: ?file=NAME opens NAME at start (an example, or a file of the page's folder); ?scale=1 draws one canvas
// pixel per page pixel (720 x 348), ?scale=N the picture size N x 720 by N x 522, none: the picture that fits the
// room the page has (the largest whole scale where one fits, else area-averaged, as the window shows it at that
// size); ?phosphor=white|green|amber. Ctrl+S downloads the picture shown. For a sweep the page lists its
// frequencies beside the canvas and saves its animation (gif.js).
'use strict';

(() => {
  const kPageBytes = 32768;
  const kPageWidth = 720;
  const kPageHeight = 348;
  const kDirectory = '/plots';
  // The colour of a lit pixel; dark ones are black.
  const kPhosphors = { white: [255, 255, 255], green: [51, 255, 51], amber: [255, 176, 0] };
  // The keys that type no character and mean something to the viewer (KeyboardEvent.key names).
  const kNamedKeys = new Set(['Enter', 'Escape', 'Backspace', 'Tab', 'Home', 'End', 'PageUp', 'PageDown', 'Insert',
    'Delete', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
    ...Array.from({ length: 12 }, (_, i) => `F${i + 1}`)]);

  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const image = context.createImageData(kPageWidth, kPageHeight);
  const imageWords = new Uint32Array(image.data.buffer);
  const mainView = document.querySelector('main');
  const headerView = document.querySelector('header');
  const sideView = document.getElementById('side');
  const consoleView = document.getElementById('console');
  const lineInput = document.getElementById('line');
  const statusView = document.getElementById('status');
  const startAgain = document.getElementById('start-again');
  const phosphorChoice = document.getElementById('phosphor');
  const examples = [...document.getElementById('examples').options].map((o) => o.value);

  const shownPage = new Uint8Array(kPageBytes);
  const state = {
    phase: 'loading',  // then 'text', 'graphics', 'ended'
    keys: [],
    wake: null,  // ends the viewer's wait for a key
    lineWaiter: null,  // takes the typed line
    aborting: false,  // the run is being ended for a new one
    run: null,
    commandLine: '',
    status: null,
    note: '',  // a failure of the page's own during the run, kept for the status line at its end
    bright: false,
    atLineStart: true,
    presents: 0,
    firstPresentAt: null,
    firstAnswer: '',  // the first file, given to the file prompt when it asks
    answering: false,  // a prompt on the plot reads its answer (from the line field)
    lastKeyAt: null,
    lastPresentAt: null,
  };
  let module = null;
  let necModule = null;  // a promise of the NEC module, once asked for

  // ---- the screen ----

  // Only the page's own names count ("__proto__" and "constructor" are names of every object, not phosphors).
  const askedPhosphor = params.get('phosphor');
  let phosphor = askedPhosphor !== null && Object.hasOwn(kPhosphors, askedPhosphor) ? askedPhosphor : 'white';
  phosphorChoice.value = phosphor;
  const startNotes = [];
  if (askedPhosphor !== null && phosphor !== askedPhosphor) startNotes.push('?phosphor= is white, green or amber');

  function litWord() {
    const [r, g, b] = kPhosphors[phosphor];
    return (0xff000000 | (b << 16) | (g << 8) | r) >>> 0;  // RGBA bytes of a little-endian word
  }

  // The canvas's picture: null while the canvas shows the page's own pixels (?scale=1), else its size.
  let picture = null;
  const scaler = { page: 0, grey: 0, greyBytes: 0 };

  // Pixel (x, y) is bit 7 - x mod 8 of byte (y mod 4) * 8192 + (y div 4) * 90 + x div 8.
  function paintPage() {
    const lit = litWord();
    const dark = 0xff000000;
    let out = 0;
    for (let y = 0; y < kPageHeight; ++y) {
      const row = (y & 3) * 8192 + (y >> 2) * 90;
      for (let b = 0; b < 90; ++b) {
        const byte = shownPage[row + b];
        for (let bit = 7; bit >= 0; --bit) imageWords[out++] = (byte >> bit) & 1 ? lit : dark;
      }
    }
    context.putImageData(image, 0, 0);
  }

  // A channel at a grey level, as the native front ends shade it.
  const shade = (channel, grey) => Math.floor((channel * grey + 127) / 255);

  // The picture is the module's one scaler's, its grey levels in the phosphor's colour.
  function paint() {
    if (picture === null) {
      paintPage();
      return;
    }
    const { width, height } = picture;
    if (!module) {
      context.fillStyle = '#000';
      context.fillRect(0, 0, width, height);
      return;
    }
    if (!scaler.page) scaler.page = module._malloc(kPageBytes);
    if (scaler.greyBytes < width * height) {
      if (scaler.grey) module._free(scaler.grey);
      scaler.grey = module._malloc(width * height);
      scaler.greyBytes = width * height;
    }
    module.HEAPU8.set(shownPage, scaler.page);
    module._lobeview_scale_page(scaler.page, width, height, scaler.grey);
    const grey = module.HEAPU8.subarray(scaler.grey, scaler.grey + width * height);
    const [r, g, b] = kPhosphors[phosphor];
    const shades = new Uint32Array(256);
    for (let v = 0; v < 256; ++v) shades[v] = (0xff000000 | (shade(b, v) << 16) | (shade(g, v) << 8) | shade(r, v)) >>> 0;
    const pixels = context.createImageData(width, height);
    const words = new Uint32Array(pixels.data.buffer);
    for (let i = 0; i < width * height; ++i) words[i] = shades[grey[i]];
    context.putImageData(pixels, 0, 0);
  }

  // The picture for a box of canvas pixels, as the core's fittedPictureSize has it with sharp pixels (kept here, not
  // asked of the module, whose size has a budget): the largest whole scale that fits, else the largest picture of
  // the 720 : 522 shape, its other side rounded to the nearest.
  function fittedPicture(w, h) {
    w = Math.max(1, w);
    h = Math.max(1, h);
    const scale = Math.min(Math.floor(w / kPageWidth), Math.floor(h / 522));
    if (scale >= 1) return { width: kPageWidth * scale, height: 522 * scale };
    if (w * 522 <= h * kPageWidth) return { width: w, height: Math.max(1, Math.min(h, Math.floor((w * 522 + 360) / 720))) };
    return { width: Math.max(1, Math.min(w, Math.floor((h * kPageWidth + 261) / 522))), height: h };
  }

  // The canvas takes the room the page has: beside the text when that gives the larger picture (a wide, low
  // window: a laptop's browser), else above it. Its pixels are the screen's (devicePixelRatio).
  function fitCanvas() {
    const scale = Number.parseInt(params.get('scale'), 10);
    const ratio = window.devicePixelRatio || 1;
    let size;
    if (scale === 1) {
      picture = null;
      mainView.classList.remove('beside');
      canvas.width = kPageWidth;
      canvas.height = kPageHeight;
      canvas.style.width = `${kPageWidth}px`;
      canvas.style.height = `${kPageHeight}px`;
      paintPage();
      return;
    }
    if (scale > 1) {
      size = { width: kPageWidth * scale, height: (kPageHeight * scale * 3) / 2 };
    } else {
      const fit = (w, h) => fittedPicture(Math.floor(w * ratio), Math.floor(h * ratio));
      const gap = 16;
      const room = window.innerHeight - headerView.offsetHeight - 2 * gap;
      mainView.classList.add('beside');
      const beside = fit(mainView.clientWidth - sideView.offsetWidth - 3 * gap, room);
      mainView.classList.remove('beside');
      const above = fit(mainView.clientWidth - 2 * gap, room - sideView.offsetHeight - gap);
      const besideIsLarger = beside.width > above.width;
      mainView.classList.toggle('beside', besideIsLarger);
      size = besideIsLarger ? beside : above;
    }
    picture = size;
    canvas.width = size.width;
    canvas.height = size.height;
    canvas.style.width = `${size.width / ratio}px`;
    canvas.style.height = `${size.height / ratio}px`;
    paint();
  }

  // The picture --picture writes: 720 N x 522 N, picture row y showing page row y * 2 / (3 N) rounded down.
  function pictureCanvas(scale) {
    const width = kPageWidth * scale;
    const height = (kPageHeight * scale * 3) / 2;
    const picture = document.createElement('canvas');
    picture.width = width;
    picture.height = height;
    const pictureContext = picture.getContext('2d');
    const pixels = pictureContext.createImageData(width, height);
    const words = new Uint32Array(pixels.data.buffer);
    const lit = litWord();
    for (let y = 0; y < height; ++y) {
      const pageRow = Math.floor((y * 2) / (3 * scale));
      const row = (pageRow & 3) * 8192 + (pageRow >> 2) * 90;
      for (let x = 0; x < width; ++x) {
        const column = Math.floor(x / scale);
        words[y * width + x] = (shownPage[row + (column >> 3)] >> (7 - (column & 7))) & 1 ? lit : 0xff000000;
      }
    }
    pictureContext.putImageData(pixels, 0, 0);
    return picture;
  }

  function picturePng(scale) {
    return new Promise((resolve) => pictureCanvas(scale).toBlob(resolve, 'image/png'));
  }

  function pictureName(now) {
    const two = (n) => String(n).padStart(2, '0');
    return `lobeview-${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}-` +
           `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}.png`;
  }

  async function savePicture() {
    download(await picturePng(2));
  }

  // Ctrl+S: the picture shown, as the canvas has it.
  function saveShownPicture() {
    canvas.toBlob(download, 'image/png');
  }

  function download(blob, name = pictureName(new Date())) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // ---- the text phase ----

  function show(text) {
    if (state.aborting || text === '') return;
    if (state.bright) {
      const b = document.createElement('b');
      b.textContent = text;
      consoleView.append(b);
    } else {
      consoleView.append(text);
    }
    state.atLineStart = text.endsWith('\n');
    consoleView.scrollTop = consoleView.scrollHeight;
  }

  // What the viewer writes on its output and error streams (a conversion's notes, the asymmetry warning, why a
  // file could not be read) is shown on the page, as the native viewer shows it on the terminal.
  function showStream(text, isError) {
    if (isError) console.error(text);
    if (state.aborting) return;
    const line = document.createElement('span');
    line.className = isError ? 'stderr' : 'stdout';
    line.textContent = `${text}\n`;
    if (!state.atLineStart) consoleView.append('\n');
    consoleView.append(line);
    state.atLineStart = true;
    consoleView.scrollTop = consoleView.scrollHeight;
  }

  function askForLine() {
    return new Promise((resolve) => {
      state.lineWaiter = resolve;
      lineInput.disabled = false;
      lineInput.value = '';
      lineInput.focus();
    });
  }

  function takeLine(line) {
    const waiter = state.lineWaiter;
    if (!waiter) return;
    state.lineWaiter = null;
    lineInput.disabled = true;
    lineInput.value = '';
    if (line !== null) show(`${line}\n`);
    waiter(line);
  }

  // ---- the viewer's host ----

  function wake() {
    const w = state.wake;
    state.wake = null;
    if (w) w();
  }

  const host = {
    openGraphics(title) {
      document.title = title;
      state.phase = 'graphics';
      canvas.focus();
      return true;
    },
    closeGraphics() {
      if (state.phase === 'graphics') state.phase = 'text';
    },
    present(bytes) {
      shownPage.set(bytes);
      paint();
      state.lastPresentAt = performance.now();
      if (state.firstPresentAt === null) state.firstPresentAt = state.lastPresentAt;
      ++state.presents;
    },
    pollKey() {
      if (state.aborting) return null;
      return state.keys.length > 0 ? state.keys.shift() : '';
    },
    wait(milliseconds) {
      if (state.keys.length > 0 || state.aborting) return Promise.resolve();
      return new Promise((resolve) => {
        const timer = setTimeout(() => {
          state.wake = null;
          resolve();
        }, milliseconds);
        state.wake = () => {
          clearTimeout(timer);
          resolve();
        };
      });
    },
    write: (text) => show(text),
    lineEnd: () => show('\n'),
    clearScreen() {
      if (!state.aborting) consoleView.textContent = '';
      state.atLineStart = true;
    },
    setBright(bright) {
      state.bright = bright;
    },
    // A prompt on the plot (the comparison's, the cutoff's) reads its answer: it is typed in the line field, as the
    // text screen's are, and handed to the viewer as the keys that type it.
    readingAnswer(reading) {
      state.answering = reading;
      if (reading) {
        lineInput.disabled = false;
        lineInput.value = '';
        lineInput.focus();
      } else if (!state.lineWaiter) {
        lineInput.disabled = true;
        lineInput.value = '';
        if (state.phase === 'graphics') canvas.focus();
      }
    },
    readLine() {
      if (state.aborting) return Promise.resolve(null);
      state.phase = 'text';
      if (state.firstAnswer) {
        const answer = state.firstAnswer;
        state.firstAnswer = '';
        show(`${answer}\n`);
        return Promise.resolve(answer);
      }
      return askForLine();
    },
    finalOutputs() {},
    // The reader of nec2c output is a module of its own, fetched the first time the viewer opens such a file.
    necModule() {
      if (!necModule) {
        necModule = new Promise((resolve, reject) => {
          const script = document.createElement('script');
          script.src = 'lobeview_nec.js';
          // A damaged script (cut short in its fetch) still fires load: it then defines no module, or one that
          // never starts; either is an error, never a wait without end.
          script.onload = () => {
            if (typeof createLobeviewNec !== 'function') {
              reject(new Error('lobeview_nec.js is damaged (it defines no module)'));
              return;
            }
            const timer = setTimeout(() => reject(new Error('lobeview_nec.js did not start within 30 s')), 30000);
            Promise.resolve().then(() => createLobeviewNec()).then((nec) => {
              clearTimeout(timer);
              resolve(nec);
            }, (error) => {
              clearTimeout(timer);
              reject(error);
            });
          };
          script.onerror = () => reject(new Error('lobeview_nec.js could not be fetched'));
          document.head.append(script);
        });
        // Said on the page; a failed fetch is tried again by the next file that needs it (the script is fetched
        // anew), and plot files open as before.
        necModule.catch((error) => {
          necModule = null;
          state.note = `The reader of nec2c output could not be loaded: ${error.message}. Plot files still open.`;
          setStatus(state.note);
        });
      }
      return necModule;
    },
  };

  // ---- sweeps ----
  // The antenna on display holds a sweep (nec2c output over several frequencies, kept by the import module): its
  // frequencies are listed beside the canvas, the one shown marked. A click steps there as PgDn and PgUp do, and
  // "Save animation" downloads the GIF --animate writes: a frame per frequency in the view shown.

  const sweepView = document.getElementById('sweep');
  const frequencyList = document.getElementById('frequencies');
  const sweep = { list: null, index: -1, count: 0, saving: false };
  let gifWriter = null;  // a promise of gif.js, once asked for

  // The sweep of the antenna on display, { index, frequencies }, or null. The import module is there once the
  // viewer converted a file with it (the module's host call keeps it as lobeviewNec).
  function shownSweep() {
    const nec = module && module.lobeviewNec;
    if (!nec || state.phase !== 'graphics') return null;
    const heap = module.HEAPU8;
    const start = module._lobeview_shown_file();
    let end = start;
    while (heap[end]) ++end;
    if (end === start) return null;
    const name = nec._malloc(end - start + 1);
    if (!name) return null;
    nec.HEAPU8.set(heap.subarray(start, end + 1), name);
    const packed = nec._lobeview_sweep_frequencies(name);
    nec._free(name);
    const size = nec.HEAPU32[packed >> 2];
    if (size === 0) return null;
    const lines = new TextDecoder().decode(nec.HEAPU8.subarray(packed + 4, packed + 4 + size)).split('\n');
    lines.pop();
    return { index: Number(lines[0]), frequencies: lines.slice(1) };
  }

  function showSweep() {
    const shown = shownSweep();
    if (sweepView.classList.contains('hidden') === !!shown) {
      sweepView.classList.toggle('hidden', !shown);
      fitCanvas();  // the list takes room beside or under the canvas
    }
    if (!shown) {
      sweep.list = null;
      sweep.count = 0;
      return;
    }
    const list = shown.frequencies.join('\n');
    if (list !== sweep.list) {
      frequencyList.replaceChildren(...shown.frequencies.map((text, i) => {
        const item = document.createElement('li');
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = text;
        button.addEventListener('click', () => stepToFrequency(i));
        item.append(button);
        return item;
      }));
      sweep.list = list;
    }
    frequencyList.querySelectorAll('button').forEach((button, i) => {
      button.setAttribute('aria-current', String(i === shown.index));
    });
    sweep.index = shown.index;
    sweep.count = shown.frequencies.length;
  }

  // The page follows the viewer: every page it shows, and the end of the plot.
  for (const call of ['present', 'closeGraphics']) {
    const hostCall = host[call];
    host[call] = (...args) => {
      hostCall(...args);
      showSweep();
    };
  }

  function pressKeys(names) {
    if (names.length === 0) return;
    state.keys.push(...names);
    state.lastKeyAt = performance.now();
    wake();
  }

  function stepToFrequency(index) {
    if (state.phase !== 'graphics' || sweep.saving) return;
    const steps = index - sweep.index;
    pressKeys(Array(Math.abs(steps)).fill(steps > 0 ? 'PageDown' : 'PageUp'));
    canvas.focus();
  }

  // Resolves when the viewer has taken every key and waits for the next (or the plot has ended).
  function viewerWaits() {
    return new Promise((resolve) => {
      const look = () => {
        if ((state.keys.length === 0 && state.wake !== null) || state.phase !== 'graphics') resolve();
        else setTimeout(look, 5);
      };
      look();
    });
  }

  function loadGifWriter() {
    if (!gifWriter) {
      gifWriter = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'gif.js';
        script.onload = () => resolve(window.lobeviewGif);
        script.onerror = () => reject(new Error('gif.js could not be fetched'));
        document.head.append(script);
      });
      gifWriter.catch(() => {
        gifWriter = null;
      });
    }
    return gifWriter;
  }

  // Steps to each frequency in turn from the first, keeping each page shown, and back to the one shown before.
  async function saveAnimation() {
    if (state.phase !== 'graphics' || sweep.count < 2 || sweep.saving) return;
    sweep.saving = true;
    try {
      const writer = loadGifWriter();
      const back = sweep.index;
      const count = sweep.count;
      const frames = [];
      pressKeys(Array(back).fill('PageUp'));
      await viewerWaits();
      frames.push(shownPage.slice());
      for (let i = 1; i < count && state.phase === 'graphics'; ++i) {
        pressKeys(['PageDown']);
        await viewerWaits();
        frames.push(shownPage.slice());
      }
      if (frames.length !== count) return;
      pressKeys(Array(count - 1 - back).fill('PageUp'));
      const gif = (await writer).encodePagesGif(frames);
      download(new Blob([gif], { type: 'image/gif' }), pictureName(new Date()).replace(/png$/, 'gif'));
    } catch (error) {
      setStatus(`The animation could not be saved: ${error.message}`);
    } finally {
      sweep.saving = false;
      canvas.focus();
    }
  }

  document.getElementById('save-animation').addEventListener('click', saveAnimation);

  // ---- runs ----

  function setStatus(text) {
    statusView.textContent = text;
  }

  // Runs are started one at a time: two asked for in one event turn (two clicks, a drop and a pick) take turns, and
  // the second ends the first, rather than both entering the module at once.
  let starting = Promise.resolve();
  function startRun(commandLine) {
    starting = starting.then(() => startOneRun(commandLine)).catch((error) => setStatus(`${error}`));
    return starting;
  }

  // Ends the run under way, if any, without a word on the screen, and starts one over commandLine (the plot-file
  // words, as on the command line; empty: the viewer asks for a name). Resolves once the new run has begun.
  async function startOneRun(firstFile) {
    if (state.run) {
      state.aborting = true;
      wake();
      takeLine(null);
      await state.run;
    }
    state.aborting = false;
    state.keys = [];
    state.commandLine = firstFile;
    // One first file is given as the answer to the file prompt rather than on the command line, so that a file
    // that cannot be read gets "Error in plot file" and the prompt again instead of ending the run; several (one a
    // line) are the command line's antennas.
    const several = firstFile.includes('\n');
    state.firstAnswer = several ? '' : firstFile;
    state.phase = 'text';
    state.status = null;
    state.bright = false;
    state.note = '';
    consoleView.textContent = '';
    startAgain.classList.add('hidden');
    setStatus('');
    module.FS.chdir(kDirectory);
    const run = module.ccall('lobeview_run', 'number', ['string', 'number', 'string'],
                             [several ? firstFile : '', 0, ''], { async: true });
    state.run = run;
    run.then((status) => endOfRun(run, status));
  }

  function endOfRun(run, status) {
    if (state.run === run) state.run = null;
    if (state.aborting) return;
    state.phase = 'ended';
    state.status = status;
    lineInput.disabled = true;
    startAgain.classList.remove('hidden');
    // What went wrong in the page during the run (the NEC module) stays said beside the end.
    setStatus((status === 0 ? 'The viewer has ended.' : `The viewer has ended (exit status ${status}).`) +
              (state.note ? ` ${state.note}` : ''));
    startAgain.focus();
  }

  // A name a file may have in the viewer's directory: one name, no folder, nothing that leads out of it.
  const isPlainName = (name) => name !== '' && name !== '.' && name !== '..' && !/[/\\\0]/.test(name) &&
                                name.length <= 255;

  // The name goes through the module's heap, not its stack: the run may be paused mid-call (Asyncify), its frames
  // on that stack.
  function handOver(name) {
    const bytes = new TextEncoder().encode(name);
    const at = module._malloc(bytes.length + 1);
    module.HEAPU8.set(bytes, at);
    module.HEAPU8[at + bytes.length] = 0;
    module._lobeview_hand_over(at);
    module._free(at);
  }

  async function addFiles(fileList) {
    const picked = [...fileList];
    if (picked.length === 0 || !module) return;
    const files = [];
    const skipped = [];
    for (const file of picked) {
      let bytes = null;
      if (isPlainName(file.name)) {
        try {
          bytes = new Uint8Array(await file.arrayBuffer());  // a folder cannot be read
        } catch {
          bytes = null;
        }
      }
      if (bytes === null) {
        skipped.push(file.name);
        continue;
      }
      // The same name again replaces the file, and its memory goes with the old contents. A file handed over opens
      // by what it holds, whatever its name ends in (a plot file named x.txt, nec2c output named y.dat).
      module.FS.writeFile(`${kDirectory}/${file.name}`, bytes);
      handOver(file.name);
      files.push(file);
    }
    const skippedNote = skipped.length > 0 ? ` Not taken (a folder, or not a file's name): ${skipped.join(', ')}.` : '';
    if (files.length === 0) {
      setStatus(skippedNote.trim());
      return;
    }
    const names = files.map((f) => f.name).join(', ');
    if (state.phase === 'graphics') {
      setStatus(`${names} now in the viewer's directory: A or + loads one beside the plot.${skippedNote}`);
      canvas.focus();
    } else {
      // Up to eight files picked together are that many antennas, as on the command line: one name a line.
      startRun(files.slice(0, 8).map((f) => f.name).join('\n')).then(() => {
        if (skippedNote) setStatus(skippedNote.trim());
      });
    }
  }

  // ---- input ----

  window.addEventListener('keydown', (event) => {
    const target = document.activeElement;
    const typing = target === lineInput || target instanceof HTMLSelectElement;
    // The browser's own F1 (help) and Backspace (back, in some browsers) are not wanted while the page has focus.
    if (event.key === 'F1' || (event.key === 'Backspace' && !typing)) event.preventDefault();
    if (event.ctrlKey && !event.altKey && !event.metaKey && (event.key === 's' || event.key === 'S')) {
      event.preventDefault();  // the browser's own Save Page
      saveShownPicture();
      return;
    }
    if (state.phase !== 'graphics' || (target && target !== canvas && target !== document.body)) return;
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    const name = event.key;
    if (!kNamedKeys.has(name) && [...name].length !== 1) return;
    event.preventDefault();
    state.keys.push(name);
    state.lastKeyAt = performance.now();
    wake();
  }, true);

  // The names Tab offers: the viewer's directory (examples, picked and dropped files) and its folders.
  function completeName(typed) {
    const quote = typed.startsWith('"') ? '"' : '';
    const text = typed.slice(quote.length);
    const slash = text.lastIndexOf('/');
    const folder = slash < 0 ? '' : text.slice(0, slash + 1);
    const stem = text.slice(slash + 1);
    let names = [];
    try {
      names = module.FS.readdir(folder === '' ? '.' : folder)
        .filter((name) => name !== '.' && name !== '..' && name.startsWith(stem) &&
                          (stem.startsWith('.') || !name.startsWith('.')))
        .map((name) => (module.FS.isDir(module.FS.stat(`${folder}${name}`).mode) ? `${name}/` : name))
        .sort();
    } catch (error) {
      names = [];
    }
    if (names.length === 0) return null;
    let common = names[0];
    for (const name of names) while (!name.startsWith(common)) common = common.slice(0, -1);
    return { text: quote + folder + common, candidates: names.length > 1 ? names : [] };
  }

  lineInput.addEventListener('keydown', (event) => {
    if (event.key === 'Tab' && module) {
      event.preventDefault();
      const completion = completeName(lineInput.value);
      if (!completion) return;
      lineInput.value = completion.text;
      if (completion.candidates.length > 0) showStream(completion.candidates.join('  '), false);
      return;
    }
    if (state.lineWaiter) {
      if (event.key !== 'Enter') return;
      event.preventDefault();
      takeLine(lineInput.value);
      return;
    }
    if (!state.answering || (event.key !== 'Enter' && event.key !== 'Escape')) return;
    event.preventDefault();
    state.lastKeyAt = performance.now();
    if (event.key === 'Escape') {
      // For a prompt that may be left (the comparison's); the others pass it over and the field stays as it is.
      state.keys.push('Escape');
      wake();
      return;
    }
    // The answer goes to the plot's prompt as the keys that type it, then Enter. Keys typed after it go to the
    // plot: the field takes the next answer when a prompt asks again ("Redo from start").
    state.keys.push(...lineInput.value, 'Enter');
    lineInput.value = '';
    lineInput.disabled = true;
    canvas.focus();
    wake();
  });

  canvas.addEventListener('pointerdown', () => canvas.focus());
  document.getElementById('files').addEventListener('change', (event) => {
    addFiles(event.target.files);
    event.target.value = '';
  });
  document.getElementById('open-example').addEventListener('click', () => {
    startRun(document.getElementById('examples').value);
  });
  document.getElementById('examples').addEventListener('change', (event) => startRun(event.target.value));
  document.getElementById('save-picture').addEventListener('click', savePicture);
  startAgain.addEventListener('click', () => startRun(state.commandLine));
  phosphorChoice.addEventListener('change', () => {
    phosphor = phosphorChoice.value;
    document.documentElement.style.setProperty('--lit', `rgb(${kPhosphors[phosphor].join(',')})`);
    paint();
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    addFiles(event.dataTransfer.files);
  });
  window.addEventListener('resize', fitCanvas);

  // For the tests and the curious: the page's state, and whether the viewer has taken every key and waits.
  window.lobeviewPage = {
    get phase() { return state.phase; },
    get status() { return state.status; },
    get presents() { return state.presents; },
    get firstPresentAt() { return state.firstPresentAt; },
    get lastKeyAt() { return state.lastKeyAt; },
    get lastPresentAt() { return state.lastPresentAt; },
    get consoleText() { return consoleView.textContent; },
    get picture() { return picture; },
    // What the viewer's files and its module's memory take: many drops must not make them grow.
    get memory() {
      if (!module) return null;
      const files = module.FS.readdir(kDirectory).filter((name) => name !== '.' && name !== '..');
      const fileBytes = files.reduce((sum, name) => sum + module.FS.stat(`${kDirectory}/${name}`).size, 0);
      return { files: files.length, fileBytes, heapBytes: module.HEAPU8.length };
    },
    idle: () => state.keys.length === 0 && (state.wake !== null || state.lineWaiter !== null || state.phase === 'ended'),
    picturePng,
  };

  // ---- start ----

  fitCanvas();
  paint();
  // ?file= names a file of the page's own folder: no other site, no other folder, no name of every object.
  const askedFile = params.get('file') || '';
  const fileOfThisFolder = isPlainName(askedFile) && !askedFile.startsWith('.') && !/[:?#%]/.test(askedFile) &&
                           !Object.hasOwn(Object.prototype, askedFile);
  const wanted = fileOfThisFolder ? askedFile : '';
  if (askedFile && !fileOfThisFolder) startNotes.push(`?file= names a file of this page's folder, not ${askedFile}`);
  const shipped = (name) => examples.includes(name) || examples.includes(`${name}.plt`);
  const fetchBytes = (url) => fetch(url).then((r) => (r.ok ? r.arrayBuffer() : null)).catch(() => null);
  Promise.all([
    createLobeview({
      lobeviewHost: host,
      print: (text) => showStream(text, false),
      printErr: (text) => showStream(text, true),
    }),
    Promise.all(examples.map((name) => fetchBytes(`examples/${encodeURIComponent(name)}`))),
    wanted && !shipped(wanted) ? fetchBytes(wanted) : null,
  ]).then(([instance, exampleBytes, wantedBytes]) => {
    module = instance;
    paint();
    module.FS.mkdir(kDirectory);
    examples.forEach((name, i) => {
      if (exampleBytes[i]) module.FS.writeFile(`${kDirectory}/${name}`, new Uint8Array(exampleBytes[i]));
    });
    if (wantedBytes) module.FS.writeFile(`${kDirectory}/${wanted}`, new Uint8Array(wantedBytes));
    // A name of this folder that could not be fetched is still given to the viewer, which says "File not found" and
    // asks again; without a ?file= of this folder the example selected opens at once.
    if (wanted && !wantedBytes && !shipped(wanted)) startNotes.push(`${wanted} could not be fetched from this page's folder`);
    startRun(wanted || document.getElementById('examples').value).then(() => {
      if (startNotes.length > 0) setStatus(`${startNotes.join('; ')}.`);
    });
  }).catch((error) => setStatus(`lobeview could not start here: ${error}`));
})();
