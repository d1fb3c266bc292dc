// The browser's keys as the desktop's keys (docs/web-protocol.md lists the
// numbers). Returns null for keys the program has no use for.
'use strict';
const KEY = {
  None: 0, F1: 1, F12: 12, Up: 13, Down: 14, Left: 15, Right: 16, PageUp: 17, PageDown: 18,
  Home: 19, End: 20, Insert: 21, Delete: 22, Tab: 23, BackTab: 24, Enter: 25, Esc: 26,
  Backspace: 27, Space: 28, PrintScreen: 29, Pause: 30,
};
const MOD = { Shift: 1, Ctrl: 2, Alt: 4 };

const NAMED_KEYS = {
  ArrowUp: KEY.Up, ArrowDown: KEY.Down, ArrowLeft: KEY.Left, ArrowRight: KEY.Right,
  PageUp: KEY.PageUp, PageDown: KEY.PageDown, Home: KEY.Home, End: KEY.End,
  Insert: KEY.Insert, Delete: KEY.Delete, Tab: KEY.Tab, Enter: KEY.Enter, Escape: KEY.Esc,
  Backspace: KEY.Backspace, PrintScreen: KEY.PrintScreen, Pause: KEY.Pause,
};

// Unicode back to code page 437, for typed characters.
const FROM_UNICODE = new Map();
for (let b = 255; b >= 1; b--) FROM_UNICODE.set(CP437[b], b);
for (let b = 0x20; b < 0x7f; b++) FROM_UNICODE.set(String.fromCharCode(b), b);

function modifiersOf(e) {
  let mods = 0;
  if (e.shiftKey) mods |= MOD.Shift;
  if (e.ctrlKey) mods |= MOD.Ctrl;
  if (e.altKey) mods |= MOD.Alt;
  return mods;
}

// [key, character byte, modifiers] for a keydown, or null.
function translateKey(e) {
  let mods = modifiersOf(e);
  const fn = /^F([0-9]{1,2})$/.exec(e.key);
  if (fn) {
    const n = Number(fn[1]);
    if (n < 1 || n > 12) return null;
    // Few keyboards reach Print Screen from a page; Shift+F12 stands in for it.
    if (n === 12 && mods === MOD.Shift) return [KEY.PrintScreen, 0, 0];
    return [n, 0, mods];
  }
  if (e.key in NAMED_KEYS) {
    let key = NAMED_KEYS[e.key];
    if (key === KEY.Tab && (mods & MOD.Shift)) key = KEY.BackTab;
    return [key, 0, mods];
  }
  if (e.key === ' ' || e.code === 'Space') return [KEY.Space, 0x20, mods];
  if ([...e.key].length !== 1) return null;
  // AltGr on European keyboards arrives as Ctrl+Alt: it types a character.
  if (e.getModifierState && e.getModifierState('AltGraph')) mods &= ~(MOD.Ctrl | MOD.Alt);
  let ch = e.key;
  // With Ctrl or Alt the key itself counts, as accelerators expect it.
  if (mods & (MOD.Ctrl | MOD.Alt)) {
    if (/^Key[A-Z]$/.test(e.code)) ch = e.code.slice(3).toLowerCase();
    else if (/^Digit[0-9]$/.test(e.code)) ch = e.code.slice(5);
  }
  const byte = FROM_UNICODE.get(ch);
  if (byte === undefined) return null;
  // A plain character carries Shift in its own case.
  if (!(mods & (MOD.Ctrl | MOD.Alt))) mods = 0;
  return [KEY.None, byte, mods];
}
