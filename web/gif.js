// The page's animated GIF of a sweep ("Save animation"): the pages of its frequencies as one looping GIF, laid out
// as the command line's --animate writes it (720 x 348, two colours, a quarter second a frame, each frame after the
// first only the rows and byte columns that changed). The browser has no GIF writer of its own and Debian's giflib
// has no WebAssembly build, so the format's LZW coding is written here; the page fetches this file only when an
// animation is saved.
'use strict';

(() => {
  const kWidth = 720;
  const kHeight = 348;
  const kRowBytes = 90;
  const kDelayCentiseconds = 25;

  // Page row y starts at this byte of the page (its four interleaved banks).
  const rowStart = (y) => (y & 3) * 8192 + (y >> 2) * kRowBytes;

  // The rows and byte columns in which two pages differ, or null when they are equal.
  function changedBox(before, after) {
    let top = kHeight, bottom = -1, left = kRowBytes, right = -1;
    for (let y = 0; y < kHeight; ++y) {
      const row = rowStart(y);
      for (let x = 0; x < kRowBytes; ++x) {
        if (before[row + x] === after[row + x]) continue;
        top = Math.min(top, y);
        bottom = y;
        left = Math.min(left, x);
        right = Math.max(right, x);
      }
    }
    return bottom < 0 ? null : { top, bottom, left, right };
  }

  // Variable-length LZW codes of the pixel indices (0 dark, 1 lit), packed into the data sub-blocks.
  function lzw(pixels, out) {
    const minimumCodeSize = 2;
    const clear = 1 << minimumCodeSize;
    const end = clear + 1;
    out.push(minimumCodeSize);
    const block = [];
    let bits = 0, bitCount = 0;
    const put = (code, size) => {
      bits |= code << bitCount;
      bitCount += size;
      while (bitCount >= 8) {
        block.push(bits & 0xff);
        bits >>>= 8;
        bitCount -= 8;
        if (block.length === 255) {
          out.push(255, ...block);
          block.length = 0;
        }
      }
    };
    let table = new Map();
    let next = end + 1;
    let size = minimumCodeSize + 1;
    put(clear, size);
    let prefix = pixels[0];
    for (let i = 1; i < pixels.length; ++i) {
      const key = prefix * 4 + pixels[i];
      const known = table.get(key);
      if (known !== undefined) {
        prefix = known;
        continue;
      }
      put(prefix, size);
      if (next === 4096) {
        put(clear, size);
        table = new Map();
        next = end + 1;
        size = minimumCodeSize + 1;
      } else {
        table.set(key, next);
        if (next === 1 << size) ++size;
        ++next;
      }
      prefix = pixels[i];
    }
    put(prefix, size);
    // The reader adds an entry for the last code too, and may widen the codes before the end code.
    if (next === 1 << size && size < 12) ++size;
    put(end, size);
    if (bitCount > 0) block.push(bits & 0xff);
    if (block.length > 0) out.push(block.length, ...block);
    out.push(0);
  }

  // pages: Uint8Arrays of the 32,768 page bytes; returns the GIF's bytes.
  function encodePagesGif(pages) {
    const out = [];
    const text = (s) => [...s].forEach((c) => out.push(c.charCodeAt(0)));
    const word = (n) => out.push(n & 0xff, n >> 8);
    text('GIF89a');
    word(kWidth);
    word(kHeight);
    out.push(0x80, 0, 0);  // a global colour table of two entries, background dark
    out.push(0, 0, 0, 255, 255, 255);
    // Loop for ever.
    out.push(0x21, 0xff, 11);
    text('NETSCAPE2.0');
    out.push(3, 1, 0, 0, 0);
    pages.forEach((page, i) => {
      // An unchanged frame is still a frame: one byte's width of the first row, as it was.
      const box = i === 0 ? { top: 0, bottom: kHeight - 1, left: 0, right: kRowBytes - 1 }
        : changedBox(pages[i - 1], page) || { top: 0, bottom: 0, left: 0, right: 0 };
      // The frame stays when the next is drawn (disposal 1), no transparency.
      out.push(0x21, 0xf9, 4, 1 << 2);
      word(kDelayCentiseconds);
      out.push(0, 0);
      const left = box.left * 8;
      const width = (box.right - box.left + 1) * 8;
      const height = box.bottom - box.top + 1;
      out.push(0x2c);
      word(left);
      word(box.top);
      word(width);
      word(height);
      out.push(0);
      const pixels = new Uint8Array(width * height);
      for (let y = 0; y < height; ++y) {
        const row = rowStart(box.top + y);
        for (let x = 0; x < width; ++x) {
          const px = left + x;
          pixels[y * width + x] = (page[row + (px >> 3)] >> (7 - (px & 7))) & 1;
        }
      }
      lzw(pixels, out);
    });
    out.push(0x3b);
    return new Uint8Array(out);
  }

  window.lobeviewGif = { encodePagesGif };
})();
