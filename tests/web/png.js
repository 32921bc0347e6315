// A PNG decoder for the tests' pictures: 8-bit grey, RGB and RGBA, 1-bit grey, 1-bit and 8-bit palette, not
// interlaced. Returns { width, height, channels, pixels } with one byte per channel (a 1-bit grey sample becomes 0 or
// 255; a palette picture comes back as RGB, each index its palette entry).
'use strict';

const zlib = require('node:zlib');

function decodePng(bytes) {
  if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let offset = 8;
  let header = null;
  let palette = null;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9],
                 interlace: body[12] };
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const channelsOf = { 0: 1, 2: 3, 3: 1, 6: 4 };
  const channels = channelsOf[header.colour];
  if (!channels || header.interlace !== 0 || !(header.depth === 8 || (header.depth === 1 && channels === 1)) ||
      (header.colour === 3) !== (palette !== null)) {
    throw new Error(`unsupported PNG: depth ${header.depth}, colour type ${header.colour}`);
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const { width, height, depth } = header;
  const stride = Math.ceil((width * channels * depth) / 8);
  const step = Math.max(1, (channels * depth) / 8);  // bytes to the same sample of the pixel before
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= step ? rows[y * stride + i - step] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = i >= step && y > 0 ? rows[(y - 1) * stride + i - step] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + i] = (line[i] + predicted) & 0xff;
    }
  }
  if (header.colour === 3) {
    const pixels = Buffer.alloc(width * height * 3);
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const index = depth === 8 ? rows[y * stride + x] : (rows[y * stride + (x >> 3)] >> (7 - (x & 7))) & 1;
        palette.copy(pixels, (y * width + x) * 3, index * 3, index * 3 + 3);
      }
    }
    return { width, height, channels: 3, pixels };
  }
  if (depth === 8) return { width, height, channels, pixels: rows };
  const pixels = Buffer.alloc(width * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) pixels[y * width + x] = (rows[y * stride + (x >> 3)] >> (7 - (x & 7))) & 1 ? 255 : 0;
  }
  return { width, height, channels, pixels };
}

module.exports = { decodePng };
