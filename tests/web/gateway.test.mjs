// korvane-web's own duties, in a real browser where a page is involved: the
// token and the Origin, a crashed program's message, the end of a detached
// session, SIGTERM, and a generated program (32-bit) shown unchanged.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { execFileSync } from 'node:child_process';
import { writeFileSync, chmodSync } from 'node:fs';
import { join } from 'node:path';
import * as h from './harness.mjs';
import { connect } from '../../bench/web/ws_client.mjs';

const cleanups = [];
after(async () => { for (const f of cleanups.reverse()) await f(); });

async function setUp(args = [], env = {}) {
  const dir = h.makeSample();
  const gateway = await h.startGateway(dir, args, env);
  cleanups.push(async () => { await h.stopGateway(gateway); h.removeDir(dir); });
  return { dir, gateway };
}

function request(url, headers = {}) {
  return new Promise((resolve, reject) => {
    const options = typeof url === 'string' ? [url, { headers }] : [url];
    const req = http.get(...options, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body }));
    });
    req.on('upgrade', (res, socket) => { socket.destroy(); resolve({ status: res.statusCode, headers: res.headers }); });
    req.on('error', reject);
  });
}

const upgrade = (origin) => ({ Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
                               'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==', ...(origin ? { Origin: origin } : {}) });

test('a token is asked for: a wrong one is refused, the right one becomes a strict cookie', async () => {
  const { gateway } = await setUp(['--token', 'right-token-42']);
  assert.equal((await request(gateway.url)).status, 403);
  assert.equal((await request(gateway.url + '?token=wrong-token-42')).status, 403);
  assert.equal((await request(gateway.url + 'session', upgrade(gateway.url.slice(0, -1)))).status, 403);
  const first = await request(gateway.url + '?token=right-token-42');
  assert.equal(first.status, 303);
  const cookie = first.headers['set-cookie'][0];
  assert.match(cookie, /HttpOnly/);
  assert.match(cookie, /SameSite=Strict/);
  assert.equal((await request(gateway.url, { Cookie: cookie.split(';')[0] })).status, 200);

  const browser = await h.launchBrowser();
  cleanups.push(() => browser.close());
  const page = await h.openTab(browser, gateway.url + '?token=right-token-42');
  assert.equal(new URL(page.url()).search, '', 'the token leaves the address bar');
  await h.waitForText(page, 'Point-and-click at upper-right corner');
  const refused = await h.openTab(browser, gateway.url.replace('127.0.0.1', 'localhost') + '?token=nope-nope-nope');
  assert.match(await refused.evaluate(() => document.body.innerText), /valid token/);
});

test('the WebSocket must come from the page itself, and no request names a file', async () => {
  const { gateway } = await setUp();
  const host = new URL(gateway.url).host;
  assert.equal((await request(gateway.url + 'session', upgrade('http://evil.example'))).status, 403);
  assert.equal((await request(gateway.url + 'session', upgrade(null))).status, 403);
  assert.equal((await request(gateway.url + 'session', upgrade('http://' + host))).status, 101);
  const { hostname, port } = new URL(gateway.url);
  for (const path of ['/SHOP.FRM', '/../web/index.html', '/%2e%2e/etc/passwd', '/korvane.js/..', '//etc/passwd',
                      '/web/korvane.js'])
    assert.equal((await request({ hostname, port, path })).status, 404, path);
});

test('a non-loopback address without a token is refused at start', () => {
  assert.throws(() => execFileSync(join(h.BIN, 'korvane-web'), ['--listen', '0.0.0.0:0'], { stdio: 'pipe' }),
                (e) => e.status === 2 && /needs a token/.test(e.stderr.toString()));
});

test('a program that crashes ends its tab with a clear message', async () => {
  const dir = h.makeSample();
  const crasher = join(dir, 'crash.sh');
  writeFileSync(crasher, '#!/bin/sh\nkill -SEGV $$\n');
  chmodSync(crasher, 0o755);
  const gateway = await h.startGateway(dir, ['--program', crasher]);
  cleanups.push(async () => { await h.stopGateway(gateway); h.removeDir(dir); });
  const browser = await h.launchBrowser();
  cleanups.push(() => browser.close());
  const page = await h.openTab(browser, gateway.url);
  await page.waitForSelector('#ended:not([hidden])', { timeout: h.WAIT });
  assert.match(await page.$eval('#ended-text', (e) => e.textContent), /stopped unexpectedly \(signal 11/);
});

test('a tab that does not come back ends its session; SIGTERM ends the rest and exits 0', async () => {
  const { gateway } = await setUp(['--grace', '1']);
  const browser = await h.launchBrowser();
  cleanups.push(() => browser.close());
  const gone = await h.openTab(browser, gateway.url);
  await h.waitForText(gone, 'Point-and-click at upper-right corner');
  await gone.close();
  const deadline = Date.now() + h.WAIT;
  while (!/did not come back in time/.test(gateway.output()) && Date.now() < deadline)
    await new Promise((r) => setTimeout(r, 100));
  assert.match(gateway.output(), /did not come back in time/);

  const page = await h.openTab(browser, gateway.url);
  await h.waitForText(page, 'Point-and-click at upper-right corner');
  gateway.proc.kill('SIGTERM');
  const ended = await gateway.exited;
  assert.equal(ended.code, 0);
  assert.match(gateway.output(), /The server was stopped/);
  await page.waitForSelector('#ended:not([hidden])', { timeout: h.WAIT });
  assert.match(await page.$eval('#ended-text', (e) => e.textContent), /server was stopped/);
});

// The text message the gateway sends a bare WebSocket before it closes it.
function ending(client) {
  return new Promise((resolve) => {
    client.onText = (text) => { const m = JSON.parse(text); if (m.type === 'ended') resolve(m.message); };
  });
}

test('the limits hold: sessions at once, per address, and idle time', async () => {
  const { gateway } = await setUp(['--max-sessions', '2', '--max-per-address', '2', '--idle-timeout', '2']);
  const first = await connect(gateway.url, '/session?id=');
  const firstEnd = ending(first);
  const second = await connect(gateway.url, '/session?id=');
  const third = await connect(gateway.url, '/session?id=');
  assert.match(await ending(third), /All 2 sessions are in use/);
  // Without input the sessions end by themselves.
  assert.match(await firstEnd, /without input/);
  second.close();
  const { gateway: narrow } = await setUp(['--max-per-address', '1']);
  const one = await connect(narrow.url, '/session?id=');
  const two = await connect(narrow.url, '/session?id=');
  assert.match(await ending(two), /already has 1 sessions/);
  one.close();
});

test('a message beyond the bound closes the connection and leaves the session waiting', async () => {
  const { gateway } = await setUp();
  const client = await connect(gateway.url, '/session?id=');
  const id = await new Promise((resolve) => {
    client.onText = (text) => { const m = JSON.parse(text); if (m.type === 'session') resolve(m.id); };
  });
  const closed = new Promise((resolve) => client.socket.on('close', resolve));
  client.send(new Array(100).fill(0x4b));
  await closed;
  const again = await connect(gateway.url, '/session?id=' + id);
  const back = await new Promise((resolve) => {
    again.onText = (text) => { const m = JSON.parse(text); if (m.type === 'session') resolve(m.id); };
  });
  assert.equal(back, id);
  again.close();
});

test('part runs in the browser too: maximised, its File-Open dialog', async () => {
  const { gateway } = await setUp(['--program', 'part']);
  const browser = await h.launchBrowser();
  cleanups.push(() => browser.close());
  const page = await h.openTab(browser, gateway.url);
  await h.waitForText(page, 'Project for KORVANE');
  await h.press(page, 'F10', 'Alt');
  await h.waitForGone(page, 'Project for KORVANE');
  await h.press(page, 'o', 'Alt');
  await h.waitForText(page, 'Path/File :');
});

test('a generated program shows its F2 listing', async () => {
  const dir = h.makeSample();
  const source = execFileSync(join(h.BIN, 'part'), ['--generate', join(dir, 'SHOP.FRM')]).toString().trim();
  execFileSync(join(process.env.KV_SOURCE_DIR, 'scripts', 'build-program'), [source], { stdio: 'pipe' });
  const gateway = await h.startGateway(dir, ['--program', source.replace(/\.c$/, '')]);
  cleanups.push(async () => { await h.stopGateway(gateway); h.removeDir(dir); });
  const browser = await h.launchBrowser();
  cleanups.push(() => browser.close());
  const page = await h.openTab(browser, gateway.url);
  await h.waitForText(page, 'Point-and-click at upper-right corner');
  await h.press(page, 'F10', 'Alt');
  await h.waitForGone(page, 'Point-and-click at upper-right corner');
  await h.press(page, 'F2');
  await h.waitForText(page, 'SELECT');
  await page.keyboard.type('Baker Bros');
  await h.waitForText(page, 'Baker Bros');
  await h.clickCell(page, 7, 18);
  await h.waitForText(page, 'Zimmer Clocks');
});
