// korvane in a real browser through korvane-web: the sample's first session,
// the mouse, the step program's right button, printing, two tabs on one
// form, and a reload that finds its session again.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import * as h from './harness.mjs';

let dir, gateway, browser;

before(async () => {
  dir = h.makeSample();
  gateway = await h.startGateway(dir);
  browser = await h.launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (gateway) await h.stopGateway(gateway);
  if (dir) h.removeDir(dir);
});

test('the first session finds Ellis and Sons, and the screen is kept as an artefact', async () => {
  const page = await h.openTab(browser, gateway.url);
  await h.waitForText(page, 'Point-and-click at upper-right corner');
  const rows = (await h.screenText(page)).split('\n');
  assert.equal(rows.length, 29);
  for (const row of rows) assert.equal([...row].length, 80);
  assert.ok(rows.some((r) => r.includes('┌')), 'box drawing glyphs as the terminal shows them');
  await page.screenshot({ path: join(h.ARTEFACTS, 'web-first-screen.png') });
  await h.openShop(page);
  await h.findCustomer(page, '1005', 'Ellis and Sons');
  await page.close();
});

test('a click opens a menu and another presses a dialog button; the key bar sends Ctrl+N', async () => {
  const page = await h.openTab(browser, gateway.url);
  await h.waitForText(page, 'Point-and-click at upper-right corner');
  await h.press(page, 'F10', 'Alt');
  await h.waitForText(page, 'Welcome to KORVANE for PM');
  await h.clickText(page, 'File');
  await h.waitForText(page, 'Open      Ctrl+O');
  await h.clickText(page, 'Open      Ctrl+O');
  await h.waitForText(page, 'Path/File:');
  await h.clickText(page, 'Cancel');
  await h.waitForGone(page, 'Path/File:');
  // Ctrl+N, which the browser keeps for itself, from the key bar.
  await page.click('#keybar button[data-key="n"]');
  await h.waitForText(page, 'Open Form file first.');
  await h.clickText(page, ' OK ', 'left', 2);
  await h.waitForGone(page, 'Open Form file first.');
  await page.close();
});

test('the right button continues SHOP.OOP, and its print job is downloaded', async () => {
  const page = await h.openTab(browser, gateway.url);
  const downloads = h.makeSample();  // an empty folder would do; this one is at hand
  const cdp = await page.createCDPSession();
  await cdp.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await h.openShop(page);
  await h.press(page, 'Enter');
  await h.waitForText(page, 'C U S T O M E R S');
  await h.press(page, 'o', 'Alt');
  await h.waitForText(page, 'Path/File:');
  await h.clickText(page, 'Path/File:', 'left', 12);
  await page.keyboard.type('c:\\SHOP.OOP');
  await h.waitForText(page, 'c:\\SHOP.OOP');
  await h.press(page, 'Enter');
  await h.waitForGone(page, 'Path/File:');
  await h.press(page, 'p', 'Alt');
  await h.waitForText(page, 'Source...');
  await h.press(page, 'r');
  await h.waitForText(page, 'Fill in the form.');
  await h.press(page, 'Enter');
  await h.waitForText(page, 'Click-right-mouse-botton to continue');
  await h.waitForGone(page, 'Fill in the form.');
  await page.keyboard.type('3');
  await h.press(page, 'Tab');
  await page.keyboard.type('  1250');
  await h.waitForText(page, '12.50');
  await h.clickText(page, 'O R D E R S', 'right');
  await h.waitForText(page, '37.50');
  await h.waitForText(page, 'Click-right-mouse-button to begin');
  // The order went to the printer and, as a download, to this tab.
  const deadline = Date.now() + h.WAIT;
  let printed = '';
  while (Date.now() < deadline) {
    const files = readdirSync(downloads).filter((f) => /^korvane-print-\d+\.txt$/.test(f));
    if (files.length) printed = readFileSync(join(downloads, files[0]), 'utf8');
    if (printed.includes('Thank you.')) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.match(printed, /Thank you\./);
  assert.match(readFileSync(join(dir, 'PRN.TXT'), 'latin1'), /Thank you\./);
  h.removeDir(downloads);
  await page.close();
});

test('two tabs on one form: one inserts a customer, the other finds it', async () => {
  const [first, second] = [await h.openTab(browser, gateway.url), await h.openTab(browser, gateway.url)];
  for (const page of [first, second]) {
    await page.bringToFront();
    await h.openShop(page);
    await h.findCustomer(page, '1005', 'Ellis and Sons');
  }
  await first.bringToFront();
  await h.press(first, 'Delete');
  await h.waitForGone(first, 'Ellis and Sons');
  await first.keyboard.type('1099');
  await h.press(first, 'Tab');
  await first.keyboard.type('Fox Lighting');
  await h.press(first, 'F4');
  await h.waitForText(first, 'O R D E R S');
  await first.keyboard.type('7001');
  await h.press(first, 'F4');
  await h.waitForText(first, 'C U S T O M E R S');

  await second.bringToFront();
  await h.press(second, 'Delete');
  await h.waitForGone(second, 'Ellis and Sons');
  await second.keyboard.type('1099');
  await h.press(second, 'F1', 'Control');
  await h.waitForText(second, 'Fox Lighting');
  await first.close();
  await second.close();
});

test('the desktop fits the window in whole cells, small or large', async () => {
  const page = await h.openTab(browser, gateway.url);
  await h.waitForText(page, 'Point-and-click at upper-right corner');
  for (const [width, height] of [[640, 420], [1600, 1000]]) {
    await page.setViewport({ width, height });
    // The page fits itself on the window's resize event.
    await page.waitForFunction((w) => innerWidth === w && document.getElementById('screen').style.fontSize !== '' &&
                               document.getElementById('screen').dataset.fitWidth === String(w), {}, width);
    const fit = await page.evaluate(() => {
      const plain = (r) => ({ left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height });
      const box = plain(document.getElementById('screen').getBoundingClientRect());
      const bar = plain(document.getElementById('keybar').getBoundingClientRect());
      const rows = [...document.querySelectorAll('#screen > div')].map((r) => r.getBoundingClientRect().height);
      return { box, bar, rows, w: innerWidth, h: innerHeight };
    });
    assert.ok(fit.box.left >= 0 && fit.box.right <= fit.w && fit.box.top >= 0 && fit.box.bottom <= fit.bar.top,
              JSON.stringify(fit));
    assert.equal(fit.rows.length, 29);
    assert.ok(fit.rows.every((r) => r === fit.rows[0] && Number.isInteger(r)), 'rows of one whole height');
    assert.ok(fit.box.width > fit.w * 0.6 || fit.box.height > (fit.h - fit.bar.height) * 0.6, JSON.stringify(fit));
  }
  await page.close();
});

test("the program's keys keep the browser from its own actions", async () => {
  const page = await h.openTab(browser, gateway.url);
  await h.waitForText(page, 'Point-and-click at upper-right corner');
  // Seen after the page's own handler: whether it held the browser back.
  await page.evaluate(() => {
    window.seen = [];
    window.addEventListener('keydown', (e) => window.seen.push(e.key + ':' + e.defaultPrevented), true);
    document.getElementById('screen').addEventListener('contextmenu', (e) => window.seen.push('menu:' + e.defaultPrevented));
  });
  const keys = [['F5'], ['F1'], ['F3'], ['F7'], ['o', 'Control'], ['p', 'Control'], ['r', 'Control'],
                ['u', 'Control'], ['f', 'Alt'], ['F12', 'Shift'], ['Tab'], ['Backspace'], ['Escape'], ['F10', 'Alt']];
  for (const [key, ...mods] of keys) await h.press(page, key, ...mods);
  await h.clickCell(page, 20, 5, 'right');
  const seen = await page.evaluate(() => window.seen.filter((k) => !/^(Control|Alt|Shift):/.test(k)));
  assert.deepEqual(seen, [...keys.map(([key]) => key + ':true'), 'menu:true']);
  await page.close();
});

test('a reload finds the same session where it was', async () => {
  const page = await h.openTab(browser, gateway.url);
  const dialogs = [];
  page.on('dialog', (dialog) => dialogs.push(dialog.type()));
  await h.openShop(page);
  await h.findCustomer(page, '1005', 'Ellis and Sons');
  const id = await page.evaluate(() => sessionStorage.getItem('korvane-session'));
  assert.ok(id);
  await page.reload();
  assert.deepEqual(dialogs, ['beforeunload'], 'leaving the page asks first');
  await h.waitForText(page, 'Ellis and Sons');
  assert.equal(await page.evaluate(() => sessionStorage.getItem('korvane-session')), id);
  await page.close();
});
