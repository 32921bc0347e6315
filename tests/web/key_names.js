// The keys of a --keys script as the browser names them (KeyboardEvent.key), for driving the page and the wasm
// core with the same keys the native viewer is given.
'use strict';

const kTokens = {
  Enter: 'Enter', Esc: 'Escape', Space: ' ', Bksp: 'Backspace', Tab: 'Tab', Up: 'ArrowUp', Down: 'ArrowDown',
  Left: 'ArrowLeft', Right: 'ArrowRight', Home: 'Home', End: 'End', PgUp: 'PageUp', PgDn: 'PageDown',
  Ins: 'Insert', Del: 'Delete',
};
for (let n = 1; n <= 12; ++n) kTokens['F' + n] = 'F' + n;

function keyNamesOfScript(script) {
  const names = [];
  for (let i = 0; i < script.length; ++i) {
    if (script[i] !== '{') {
      names.push(script[i]);
    } else if (script[i + 1] === '{') {
      names.push('{');
      ++i;
    } else {
      const close = script.indexOf('}', i);
      const token = script.slice(i + 1, close);
      if (close < 0 || !(token in kTokens)) throw new Error(`bad key token in ${script}`);
      names.push(kTokens[token]);
      i = close;
    }
  }
  return names;
}

module.exports = { keyNamesOfScript };
