// The page of korvane-web: draws the program's desktop as DOM text, one
// element per row with a span for each run of one colour, and sends keys,
// mouse buttons and the window's size back (docs/web-protocol.md).
'use strict';
(() => {
  const COLS = 80, ROWS = 29;
  const MSG = { Screen: 0x53, Cursor: 0x43, Bell: 0x42, PrintData: 0x50, PrintEnd: 0x4a,
                Key: 0x4b, Mouse: 0x4d, Resize: 0x52 };
  const screen = document.getElementById('screen');
  const status = document.getElementById('status');
  const chars = new Uint8Array(COLS * ROWS).fill(0x20);
  const fg = new Uint32Array(COLS * ROWS).fill(0xc0c0c0);
  const bg = new Uint32Array(COLS * ROWS);
  const dirty = new Set();
  const rows = [];
  let cursor = { visible: false, row: 0, col: 0 };
  let socket = null, running = false, ended = false, retry = 0;
  let printPieces = [], printCount = 0;
  const prints = [];  // every print job's text, newest last (read by tests)
  let bytesIn = 0;  // what the gateway sent, for the benchmarks
  window.korvane = { prints, get running() { return running; }, get bytesIn() { return bytesIn; },
                     glyph: (row, col) => CP437[chars[row * COLS + col]] };

  for (let r = 0; r < ROWS; r++) {
    const row = document.createElement('div');
    screen.appendChild(row);
    rows.push(row);
    dirty.add(r);
  }

  const css = (rgb) => '#' + rgb.toString(16).padStart(6, '0');

  function drawRow(r) {
    const row = rows[r];
    const parts = [];
    let c = 0;
    while (c < COLS) {
      const i = r * COLS + c;
      const atCursor = cursor.visible && cursor.row === r && cursor.col === c;
      let end = c + 1;
      if (!atCursor) {
        while (end < COLS && fg[r * COLS + end] === fg[i] && bg[r * COLS + end] === bg[i] &&
               !(cursor.visible && cursor.row === r && cursor.col === end)) end++;
      }
      const span = document.createElement('span');
      span.style.color = css(fg[i]);
      span.style.backgroundColor = css(bg[i]);
      if (atCursor) span.className = 'cursor';
      let text = '';
      for (let k = c; k < end; k++) text += CP437[chars[r * COLS + k]];
      span.textContent = text;
      parts.push(span);
      c = end;
    }
    row.replaceChildren(...parts);
  }

  function drawDirty() {
    for (const r of dirty) drawRow(r);
    dirty.clear();
  }

  function applyScreen(bytes) {
    let at = 1;
    while (at + 9 <= bytes.length) {
      const r = bytes[at], c = bytes[at + 1], n = bytes[at + 2];
      const f = (bytes[at + 3] << 16) | (bytes[at + 4] << 8) | bytes[at + 5];
      const b = (bytes[at + 6] << 16) | (bytes[at + 7] << 8) | bytes[at + 8];
      at += 9;
      if (r >= ROWS || c + n > COLS || at + n > bytes.length) return;
      for (let k = 0; k < n; k++) {
        const i = r * COLS + c + k;
        chars[i] = bytes[at + k];
        fg[i] = f;
        bg[i] = b;
      }
      at += n;
      dirty.add(r);
    }
  }

  function applyCursor(bytes) {
    if (bytes.length < 4) return;
    if (cursor.visible) dirty.add(cursor.row);
    cursor = { visible: bytes[1] !== 0, row: bytes[2], col: bytes[3] };
    if (cursor.visible && cursor.row < ROWS) dirty.add(cursor.row);
  }

  function bell() {
    screen.classList.add('flash');
    setTimeout(() => screen.classList.remove('flash'), 120);
  }

  // Print text keeps its line ends and form feeds; the rest is code page 437.
  function printText(bytes) {
    let text = '';
    for (const b of bytes) text += b < 0x20 || b === 0x7f ? String.fromCharCode(b) : CP437[b];
    return text;
  }

  function finishPrint() {
    let size = 0;
    for (const p of printPieces) size += p.length;
    const all = new Uint8Array(size);
    let at = 0;
    for (const p of printPieces) { all.set(p, at); at += p.length; }
    printPieces = [];
    const text = printText(all);
    prints.push(text);
    printCount++;
    const url = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = 'korvane-print-' + printCount + '.txt';
    link.textContent = 'Print job ' + printCount + ' (download)';
    status.replaceChildren(link);
    link.click();
  }

  function onMessage(event) {
    if (typeof event.data === 'string') return onControl(JSON.parse(event.data));
    const bytes = new Uint8Array(event.data);
    bytesIn += bytes.length;
    switch (bytes[0]) {
      case MSG.Screen: applyScreen(bytes); break;
      case MSG.Cursor: applyCursor(bytes); break;
      case MSG.Bell: bell(); break;
      case MSG.PrintData: printPieces.push(bytes.slice(1)); break;
      case MSG.PrintEnd: finishPrint(); break;
    }
    drawDirty();
  }

  function onControl(message) {
    if (message.type === 'session') {
      sessionStorage.setItem('korvane-session', message.id);
      running = true;
      retry = 0;
      status.textContent = '';
      sendResize();
    } else if (message.type === 'ended') {
      end(message.message);
    }
  }

  function end(text) {
    ended = true;
    running = false;
    sessionStorage.removeItem('korvane-session');
    document.getElementById('ended-text').textContent = text;
    document.getElementById('ended').hidden = false;
  }

  function connect() {
    const id = sessionStorage.getItem('korvane-session') || '';
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    socket = new WebSocket(scheme + location.host + '/session?id=' + encodeURIComponent(id));
    socket.binaryType = 'arraybuffer';
    socket.onmessage = onMessage;
    socket.onclose = () => {
      if (ended) return;
      // A dropped connection comes back to the same session while the
      // gateway keeps it.
      status.textContent = 'Connection lost; reconnecting...';
      if (++retry > 20) return end('The connection to the server was lost.');
      setTimeout(connect, Math.min(5000, 250 * retry));
    };
  }

  function send(bytes) {
    if (socket && socket.readyState === WebSocket.OPEN && running) socket.send(new Uint8Array(bytes));
  }

  // Keys: every key the program knows goes to it, with the browser's own
  // action held back wherever a page may hold it back.
  window.addEventListener('keydown', (e) => {
    if (ended) return;
    const key = translateKey(e);
    if (['Alt', 'Control', 'Shift', 'Meta', 'AltGraph'].includes(e.key)) { e.preventDefault(); return; }
    if (!key) return;
    e.preventDefault();
    e.stopPropagation();
    send([MSG.Key, key[0], key[1], key[2]]);
  }, true);

  window.addEventListener('paste', (e) => {
    const text = (e.clipboardData && e.clipboardData.getData('text')) || '';
    e.preventDefault();
    for (const ch of text) {
      if (ch === '\n') send([MSG.Key, KEY.Enter, 0, 0]);
      else if (FROM_UNICODE.has(ch) && ch >= ' ') send([MSG.Key, KEY.None, FROM_UNICODE.get(ch), 0]);
    }
  });

  // Mouse: presses, releases and moves at the cell under the pointer.
  let lastCell = -1;
  function cellOf(e) {
    const box = screen.getBoundingClientRect();
    const col = Math.floor((e.clientX - box.left) / (box.width / COLS));
    const row = Math.floor((e.clientY - box.top) / (box.height / ROWS));
    if (col < 0 || col >= COLS || row < 0 || row >= ROWS) return null;
    return [row, col];
  }
  const BUTTONS = [1, 3, 2];  // the browser's left, middle, right: the desktop's 1, 3, 2
  function mouse(action, e) {
    const cell = cellOf(e);
    if (!cell || ended) return;
    const button = action === 2 ? 0 : BUTTONS[e.button];
    if (button === undefined) return;
    send([MSG.Mouse, action, button, cell[0], cell[1], modifiersOf(e)]);
  }
  screen.addEventListener('mousedown', (e) => { if (e.button !== 0) e.preventDefault(); mouse(0, e); });
  screen.addEventListener('mouseup', (e) => mouse(1, e));
  screen.addEventListener('mousemove', (e) => {
    const cell = cellOf(e);
    const index = cell ? cell[0] * COLS + cell[1] : -1;
    if (index === lastCell) return;
    lastCell = index;
    if (cell) mouse(2, e);
  });
  screen.addEventListener('contextmenu', (e) => e.preventDefault());
  screen.addEventListener('auxclick', (e) => e.preventDefault());

  // The key bar: the keys the browser keeps for itself.
  for (const button of document.querySelectorAll('#keybar button[data-key]')) {
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('click', () => {
      send([MSG.Key, KEY.None, FROM_UNICODE.get(button.dataset.key), MOD.Ctrl]);
    });
  }
  document.getElementById('restart').addEventListener('click', () => location.reload());

  window.addEventListener('beforeunload', (e) => {
    if (!running) return;
    e.preventDefault();
    e.returnValue = '';
  });

  // The desktop fills the window with whole cells of one font size.
  let fitCols = COLS, fitRows = ROWS;
  function fit() {
    const bar = document.getElementById('keybar').offsetHeight;
    const probe = document.createElement('span');
    probe.textContent = 'M'.repeat(100);
    probe.style.cssText = 'position:absolute;visibility:hidden;white-space:pre;font-size:100px;font-family:' +
                          getComputedStyle(screen).fontFamily;
    document.body.appendChild(probe);
    const probeBox = probe.getBoundingClientRect();
    const ratio = probeBox.width / 100 / 100;  // cell width per pixel of font size
    // Rows as tall as the font's own glyphs, so that box lines join.
    const tall = Math.max(1, probeBox.height / 100);
    probe.remove();
    const width = window.innerWidth - 8, height = window.innerHeight - bar - 8;
    const size = Math.max(6, Math.floor(Math.min(width / COLS / ratio, height / ROWS / tall)));
    const line = Math.floor(size * tall);
    screen.style.fontSize = size + 'px';
    screen.style.lineHeight = line + "px";
    screen.style.setProperty("--line", line + "px");
    const cellWidth = size * ratio;
    fitCols = Math.floor(width / cellWidth);
    fitRows = Math.floor(height / line);
    screen.dataset.fitWidth = String(window.innerWidth);
    sendResize();
  }
  function sendResize() { send([MSG.Resize, Math.min(255, fitCols), Math.min(255, fitRows)]); }
  window.addEventListener('resize', fit);

  drawDirty();
  fit();
  connect();
})();
