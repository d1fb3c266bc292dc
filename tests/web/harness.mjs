// Shared pieces of the browser tests: a fresh sample, korvane-web on a free
// loopback port, headless chromium through puppeteer-core, and the screen as
// the page shows it (document.getElementById('screen').innerText).
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
export const BIN = process.env.KV_BIN_DIR;
export const ARTEFACTS = process.env.KV_ARTEFACT_DIR || tmpdir();
mkdirSync(ARTEFACTS, { recursive: true });
const puppeteer = require(join(process.env.KV_NPM_DIR, 'node_modules', 'puppeteer-core'));

export const WAIT = 60000;  // generous: the programs run under the sanitizers

export function makeSample() {
  const dir = mkdtempSync(join(tmpdir(), 'kvweb-'));
  execFileSync(join(BIN, 'mksample'), [dir]);
  return dir;
}

export function removeDir(dir) { rmSync(dir, { recursive: true, force: true }); }

// Starts the gateway; resolves once it printed its address.
export function startGateway(dir, args = [], env = {}) {
  return new Promise((resolve, reject) => {
    const proc = spawn(join(BIN, 'korvane-web'), ['--listen', '127.0.0.1:0', '--drive', 'C=' + dir, ...args],
                       { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '', err = '';
    const exited = new Promise((done) => proc.on('exit', (code, signal) => done({ code, signal })));
    proc.stdout.on('data', (d) => {
      out += d;
      const found = /open (http:\/\/\S+) in a browser/.exec(out);
      if (found) resolve({ url: found[1], proc, exited, output: () => out, errors: () => err });
    });
    proc.stderr.on('data', (d) => { err += d; });
    proc.on('exit', (code) => reject(new Error('korvane-web ended (' + code + '): ' + err)));
  });
}

export async function stopGateway(gateway) {
  if (gateway.proc.exitCode === null && gateway.proc.signalCode === null) gateway.proc.kill('SIGTERM');
  return gateway.exited;
}

export async function launchBrowser() {
  return puppeteer.launch({
    executablePath: process.env.KV_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
}

export async function openTab(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 820 });
  page.on('dialog', (dialog) => dialog.accept());  // "leave the page?" on reloads
  await page.goto(url);
  return page;
}

export const screenText = (page) => page.evaluate(() => document.getElementById('screen').innerText);

export async function waitFor(page, predicate, what) {
  const deadline = Date.now() + WAIT;
  for (;;) {
    const text = await screenText(page);
    if (predicate(text)) return text;
    if (Date.now() > deadline) throw new Error('timed out waiting for ' + what + '; the screen:\n' + text);
    await new Promise((r) => setTimeout(r, 50));
  }
}

export const waitForText = (page, text) => waitFor(page, (s) => s.includes(text), JSON.stringify(text));
export const waitForGone = (page, text) => waitFor(page, (s) => !s.includes(text), 'no ' + JSON.stringify(text));

// A key with modifiers, as puppeteer names them ('Alt', 'Control', 'Shift').
export async function press(page, key, ...mods) {
  for (const m of mods) await page.keyboard.down(m);
  await page.keyboard.press(key);
  for (const m of mods.reverse()) await page.keyboard.up(m);
}

// The desktop cell (row, col) of a text on the screen.
export async function find(page, text) {
  const rows = (await screenText(page)).split('\n');
  for (let r = 0; r < rows.length; r++) {
    const c = rows[r].indexOf(text);
    if (c >= 0) return [r, c];
  }
  throw new Error(JSON.stringify(text) + ' is not on the screen');
}

// Clicks the middle of a desktop cell with a button ('left', 'right', 'middle').
export async function clickCell(page, row, col, button = 'left') {
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
  await page.mouse.click(box.x + (col + 0.5) * (box.w / 80), box.y + (row + 0.5) * (box.h / 29), { button });
}

export async function clickText(page, text, button = 'left', offset = 0) {
  const [row, col] = await find(page, text);
  await clickCell(page, row, col + offset, button);
}

// The sample's first steps: maximised, SHOP.FRM open, its form list shown.
export async function openShop(page) {
  await waitForText(page, 'Point-and-click at upper-right corner');
  await press(page, 'F10', 'Alt');
  await waitForText(page, 'Welcome to KORVANE for PM');
  await press(page, 'o', 'Control');
  await waitForText(page, 'Path/File:');
  await clickText(page, 'Path/File:', 'left', 12);
  await page.keyboard.type('c:\\SHOP.FRM');
  await waitForText(page, 'c:\\SHOP.FRM');
  await press(page, 'Enter');
  await waitForText(page, '01 C:\\CUSTOMER.SET');
}

export async function findCustomer(page, number, name) {
  await press(page, 'Enter');
  await waitForText(page, 'C U S T O M E R S');
  await page.keyboard.type(number);
  await press(page, 'F1', 'Control');
  await waitForText(page, name);
}

export { existsSync };
