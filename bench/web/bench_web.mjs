// korvane-web's benchmarks (make bench): a keystroke's round trip through
// the gateway alone and through the gateway and the browser (median and
// 99th percentile over 1,000 keys), the bytes sent per keystroke, and the
// memory and CPU of N idle and N typing sessions, the gateway included.
//
//   KV_BIN_DIR=build/bin KV_NPM_DIR=build/npm node bench/web/bench_web.mjs
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { connect } from './ws_client.mjs';

const BIN = process.env.KV_BIN_DIR;
const KEYS = Number(process.env.KV_WEB_KEYS || 1000);
const COUNTS = (process.env.KV_WEB_SESSIONS || '1,10,100').split(',').map(Number);
const WINDOW_MS = 10000;  // how long CPU time is counted
// Keys are sent one after the other, each once the last one's change came
// back, and at most one every PACE_MS: the gateway drops what a tab sends
// beyond 200 messages a second.
const PACE_MS = 8;
const TICKS = 100;  // clock ticks a second (/proc/PID/stat)

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function startGateway(dir) {
  return new Promise((resolve, reject) => {
    const proc = spawn(join(BIN, 'korvane-web'), ['--listen', '127.0.0.1:0', '--drive', 'C=' + dir,
                       '--max-sessions', '500', '--max-per-address', '500', '--grace', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d;
      const found = /open (http:\/\/\S+) in a browser/.exec(out);
      if (found) resolve({ url: found[1], proc });
    });
    proc.on('exit', (code) => reject(new Error('korvane-web ended: ' + code)));
  });
}

// A session over a bare WebSocket, with the desktop's text kept up to date.
async function openSession(url) {
  const client = await connect(url, '/session?id=');
  const text = Array.from({ length: 29 }, () => new Array(80).fill(' '));
  client.screens = 0;
  client.waiters = [];
  client.onBinary = (bytes) => {
    if (bytes[0] !== 0x53) return;
    for (let at = 1; at + 9 <= bytes.length;) {
      const r = bytes[at], c = bytes[at + 1], n = bytes[at + 2];
      for (let k = 0; k < n; k++) text[r][c + k] = String.fromCharCode(bytes[at + 9 + k]);
      at += 9 + n;
    }
    client.screens++;
    for (const w of client.waiters.splice(0)) w();
  };
  client.text = () => text.map((row) => row.join('')).join('\n');
  client.nextScreen = () => new Promise((r) => client.waiters.push(r));
  client.waitFor = async (needle) => {
    const deadline = Date.now() + 60000;
    while (!client.text().includes(needle)) {
      if (Date.now() > deadline) throw new Error('no ' + needle + ' on\n' + client.text());
      await Promise.race([client.nextScreen(), sleep(200)]);
    }
  };
  client.find = (needle) => {
    const rows = client.text().split('\n');
    for (let r = 0; r < rows.length; r++) if (rows[r].includes(needle)) return [r, rows[r].indexOf(needle)];
    throw new Error(needle);
  };
  client.key = (key, ch, mods = 0) => client.send([0x4b, key, ch, mods]);
  return client;
}

// Maximised, with the Path/File dialog's entry field taking the keys.
async function intoEntryField(client) {
  await client.waitFor('Point-and-click at upper-right corner');
  client.key(10, 0, 4);  // Alt+F10
  await client.waitFor('Welcome to KORVANE for PM');
  client.key(0, 'o'.charCodeAt(0), 2);  // Ctrl+O
  await client.waitFor('Path/File:');
  const [row, col] = client.find('Path/File:');
  client.send([0x4d, 0, 1, row, col + 12, 0]);
  await sleep(200);
}

const A = [0, 'a'.charCodeAt(0), 0], BACKSPACE = [27, 0, 0];

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p99: at(0.99) };
}

async function gatewayLatency(url) {
  const client = await openSession(url);
  await intoEntryField(client);
  const times = [];
  const before = client.bytesIn;
  for (let i = 0; i < KEYS; i++) {
    await sleep(PACE_MS);
    const screen = Promise.race([client.nextScreen(), sleep(5000)]);
    const t0 = process.hrtime.bigint();
    client.key(...(i % 2 ? BACKSPACE : A));
    await screen;
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  const bytes = (client.bytesIn - before) / KEYS;
  client.close();
  return { ...stats(times), bytes };
}

async function browserLatency(url) {
  const require = createRequire(import.meta.url);
  const puppeteer = require(join(process.env.KV_NPM_DIR, 'node_modules', 'puppeteer-core'));
  const browser = await puppeteer.launch({ executablePath: process.env.KV_CHROMIUM || '/usr/bin/chromium',
                                           headless: true, args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1100, height: 820 });
    page.on('dialog', (d) => d.accept());
    await page.goto(url);
    const text = () => page.evaluate(() => document.getElementById('screen').innerText);
    const waitFor = async (needle) => { while (!(await text()).includes(needle)) await sleep(20); };
    await waitFor('Point-and-click at upper-right corner');
    await page.keyboard.down('Alt'); await page.keyboard.press('F10'); await page.keyboard.up('Alt');
    await waitFor('Welcome to KORVANE for PM');
    await page.keyboard.down('Control'); await page.keyboard.press('o'); await page.keyboard.up('Control');
    await waitFor('Path/File:');
    const rows = (await text()).split('\n');
    const row = rows.findIndex((r) => r.includes('Path/File:'));
    const label = rows[row].indexOf('Path/File:');
    const col = label + 11;  // the field's first cell; the click lands on the next
    const box = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height };
    });
    await page.mouse.click(box.x + (col + 1.5) * box.w / 80, box.y + (row + 0.5) * box.h / 29);
    await sleep(200);
    if (process.env.KV_WEB_DEBUG) {
      await page.keyboard.type('a');
      await sleep(300);
      console.log(JSON.stringify((await text()).split('\n')[row]), row, col);
      await page.keyboard.press('Backspace');
      await sleep(300);
    }
    // From the page's own key event to the change of the rows it draws.
    return await page.evaluate(async (keys, row, col, pace) => {
      const screen = document.getElementById('screen');
      const times = [];
      const before = window.korvane.bytesIn;
      for (let i = 0; i < keys; i++) {
        await new Promise((r) => setTimeout(r, pace));
        // Drawn when the typed 'a' shows in the field's first cell, or has gone again.
        const want = i % 2 ? ' ' : 'a';
        const changed = new Promise((resolve) => {
          const observer = new MutationObserver(() => {
            if (window.korvane.glyph(row, col) !== want) return;
            observer.disconnect();
            resolve();
          });
          observer.observe(screen, { childList: true, subtree: true, characterData: true });
          setTimeout(() => { observer.disconnect(); resolve(); }, 5000);  // a lost key shows as 5 s
        });
        const t0 = performance.now();
        const key = i % 2 ? { key: 'Backspace', code: 'Backspace' } : { key: 'a', code: 'KeyA' };
        window.dispatchEvent(new KeyboardEvent('keydown', { ...key, bubbles: true, cancelable: true }));
        await changed;
        times.push(performance.now() - t0);
      }
      times.sort((a, b) => a - b);
      return { median: times[Math.floor(keys / 2)], p99: times[Math.floor(keys * 0.99)],
               bytes: (window.korvane.bytesIn - before) / keys };
    }, KEYS, row, col, PACE_MS);
  } finally {
    await browser.close();
  }
}

// The gateway and its programs: private memory (kB) and CPU ticks.
function processes(gatewayPid) {
  const pids = [gatewayPid];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === gatewayPid) pids.push(Number(entry));
    } catch { /* gone */ }
  }
  return pids;
}

// A process that ended meanwhile counts nothing.
function readProc(path) {
  try { return readFileSync(path, 'utf8'); } catch { return ''; }
}

function privateKb(pid) {
  const rollup = readProc(`/proc/${pid}/smaps_rollup`);
  let kb = 0;
  for (const m of rollup.matchAll(/^Private_(?:Clean|Dirty):\s+(\d+) kB/gm)) kb += Number(m[1]);
  return kb;
}

function cpuTicks(pid) {
  const stat = readProc(`/proc/${pid}/stat`);
  if (!stat) return 0;
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return Number(fields[11]) + Number(fields[12]);  // utime, stime
}

async function measure(gatewayPid, typing, clients) {
  let timer = null;
  if (typing) {
    let i = 0;
    timer = setInterval(() => { for (const c of clients) c.key(...(i % 2 ? BACKSPACE : A)); i++; }, 100);
  }
  await sleep(1000);
  const pids = processes(gatewayPid);
  const start = pids.map(cpuTicks);
  await sleep(WINDOW_MS);
  const cpu = pids.map(cpuTicks).reduce((s, t, k) => s + t - start[k], 0) / TICKS / (WINDOW_MS / 1000);
  if (timer) clearInterval(timer);
  const memory = pids.map(privateKb);
  return { cpu, total: memory.reduce((a, b) => a + b, 0), gateway: memory[0], sessions: pids.length - 1 };
}

async function sessions(url, gatewayPid, n) {
  const clients = [];
  for (let i = 0; i < n; i++) clients.push(await openSession(url));
  await Promise.all(clients.map(intoEntryField));
  const idle = await measure(gatewayPid, false, clients);
  const typing = await measure(gatewayPid, true, clients);
  for (const c of clients) c.close();
  // The next count starts once these programs are gone (their tabs' grace
  // period is cut short by the gateway's --grace 0).
  const deadline = Date.now() + 120000;
  while (processes(gatewayPid).length > 1 && Date.now() < deadline) await sleep(100);
  return { idle, typing };
}

const dir = mkdtempSync(join(tmpdir(), 'kvweb-bench-'));
execFileSync(join(BIN, 'mksample'), [dir]);
const gateway = await startGateway(dir);
try {
  const viaGateway = await gatewayLatency(gateway.url);
  const viaBrowser = await browserLatency(gateway.url);
  console.log(`korvane-web: a keystroke's round trip over loopback, ${KEYS} keys ('a' and Backspace in an entry field)`);
  console.log('| Path | Median ms | p99 ms | Bytes to the tab per key |');
  // The client counts whole WebSocket frames, the page the messages' payload.
  console.log('|---|---|---|---|');
  for (const [name, r] of [['gateway (WebSocket client; frames)', viaGateway],
                           ['gateway and chromium (key event to DOM; payload)', viaBrowser]])
    console.log(`| ${name} | ${r.median.toFixed(2)} | ${r.p99.toFixed(2)} | ${r.bytes.toFixed(1)} |`);
  console.log('');
  console.log(`Sessions: private memory of the gateway and its programs, CPU over ${WINDOW_MS / 1000} s (typing: 10 keys a second each)`);
  console.log('| N | Idle MB total | Idle MB per session | Gateway MB | Idle CPU % | Typing MB total | Typing CPU % |');
  console.log('|---|---|---|---|---|---|---|');
  for (const n of COUNTS) {
    const r = await sessions(gateway.url, gateway.proc.pid, n);
    await sleep(1000);
    const mb = (kb) => (kb / 1024).toFixed(1);
    console.log(`| ${n} | ${mb(r.idle.total)} | ${mb(r.idle.total / n)} | ${mb(r.idle.gateway)} | ` +
                `${(r.idle.cpu * 100).toFixed(1)} | ${mb(r.typing.total)} | ${(r.typing.cpu * 100).toFixed(1)} |`);
  }
} finally {
  gateway.proc.kill('SIGTERM');
  await new Promise((r) => gateway.proc.on('exit', r));
  rmSync(dir, { recursive: true, force: true });
}
