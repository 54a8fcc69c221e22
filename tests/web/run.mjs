// The browser build in headless Chromium (Debian's chromium, WebGL2 on SwiftShader),
// driven by puppeteer-core in a phone's viewport with touch. Run by scripts/test-web
// after scripts/build-web; pictures and figures land in build/web-test/. The benchmark
// also runs the page on Mesa's llvmpipe, the native build's rasteriser (bench below).
//
//   node tests/web/run.mjs [--bench]
//   TF_WEB_PAGE=DIR node tests/web/run.mjs --bench    the page in DIR instead
//   TF_NATIVE_BIN=FILE ...                            the native figure from FILE
//
// The page is served from build/web on 127.0.0.1 only; every request elsewhere is
// refused and fails the run (nothing from outside this machine is loaded).
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import https from 'node:https';
import { spawn, spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// TF_WEB_PAGE: another build of the page (a benchmark's before and after).
const PAGE_DIR = path.resolve(process.env.TF_WEB_PAGE || path.join(ROOT, 'build/web'));
const OUT = path.join(ROOT, 'build/web-test');
fs.mkdirSync(OUT, { recursive: true });
const BENCH = process.argv.includes('--bench');
// A phone: 360 x 780 CSS pixels at 1.5 device pixels each = the game's 540 x 1170.
const PHONE = { width: 360, height: 780, deviceScaleFactor: 1.5, isMobile: true, hasTouch: true };
const PHONE_UA = 'Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) ' +
  'Chrome/120.0 Mobile Safari/537.36';
// Swiftshader on a busy machine: generous waits (they bound a hang, they time nothing).
const WAIT_MS = 180000;

// ---------------------------------------------------------------- server
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png' };
function serve() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    // The web requests' test back end (webRequests).
    if (url.pathname === '/collect' && req.method === 'POST') {
      const parts = [];
      req.on('data', (c) => parts.push(c));
      req.on('end', () => {
        res.writeHead(200, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify({ type: req.headers['content-type'], body: Buffer.concat(parts).toString() }));
      });
      return;
    }
    if (url.pathname === '/huge') {
      res.writeHead(200, { 'Content-Type': 'text/plain' });
      res.end('x'.repeat(1 << 20));
      return;
    }
    if (url.pathname === '/redirect') {
      res.writeHead(302, { Location: '/huge' });
      res.end();
      return;
    }
    let file = path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, '');
    if (file === '/' || file === '') file = '/index.html';
    const full = path.join(PAGE_DIR, file);
    if (!full.startsWith(PAGE_DIR) || !fs.existsSync(full) || !fs.statSync(full).isFile()) {
      res.writeHead(404); res.end(); return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(full)] || 'application/octet-stream',
      'Cache-Control': 'no-store' });
    fs.createReadStream(full).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---------------------------------------------------------------- PNG (8-bit RGB/RGBA)
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      if (data[8] !== 8) throw new Error('PNG: only 8-bit pictures');
      channels = { 2: 3, 6: 4 }[data[9]];
      if (!channels) throw new Error('PNG: only RGB or RGBA pictures');
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, px = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (f === 1) p = a; else if (f === 2) p = b; else if (f === 3) p = (a + b) >> 1;
      else if (f === 4) { const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 3; k++) px[(y * width + x) * 4 + k] = line[x * channels + k];
      px[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, px };
}

// ---------------------------------------------------------------- browser
// The tests' WebGL: SwiftShader, Chromium's own software rasteriser.
const SWIFTSHADER = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader'];
// The benchmark's second WebGL: ANGLE on the machine's GL through EGL, which here is
// Mesa's llvmpipe, the rasteriser the native build draws with. Chromium keeps software
// GL on its block list, hence the override.
const MESA = ['--use-angle=gl-egl', '--ignore-gpu-blocklist'];
let browser, origin, refused = [], missing = [];
// Each browser's profile is a temporary folder, removed when the browser closes (a
// profile is a few MB; runs on a shared machine would fill its /tmp).
async function launch(gl = SWIFTSHADER) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tf-chromium-'));
  const args = ['--headless=new', ...gl,
    '--no-first-run', '--disable-quic', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--disable-default-apps', '--mute-audio',
    '--autoplay-policy=user-gesture-required',
    `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  let b;
  try {
    b = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
      headless: true, args, protocolTimeout: WAIT_MS });
  } catch (e) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw e;
  }
  const close = b.close.bind(b);
  b.close = async () => {
    try { await close(); } finally { fs.rmSync(profile, { recursive: true, force: true }); }
  };
  return b;
}

// Headless Chromium grants full screen but then lays the page out at its window's size,
// not the phone's: the tests' pages are refused full screen, as on some phones (the
// full-screen test allows it with a stand-in).
const refuseFullScreen = (page) => page.evaluateOnNewDocument(() => {
  Object.defineProperty(document, 'fullscreenEnabled', { get: () => false, configurable: true });
});

// Each test's page in a browser context of its own: its own storage, so every test
// starts as a first launch whatever ran before it.
async function openPage(query = '', before = null, on = browser, viewport = PHONE) {
  const context = await on.createBrowserContext();
  const page = await context.newPage();
  const closePage = page.close.bind(page);
  // A context that Chromium already let go of with its last page (seen on a loaded
  // machine: "Session with given id not found") is closed as asked: only other errors
  // of the close count.
  page.close = async () => {
    await closePage();
    await context.close().catch((e) => {
      if (!/Session with given id not found|Target closed/.test(String(e))) throw e;
    });
  };
  await page.emulate({ viewport, userAgent: PHONE_UA });
  await page.setRequestInterception(true);
  page.on('request', (r) => {
    if (r.url().startsWith(origin) || r.url().startsWith('data:') || r.url().startsWith('blob:')) r.continue();
    else { refused.push(r.url()); r.abort(); }
  });
  page.log = [];
  page.on('console', (m) => page.log.push(m.text()));
  page.on('requestfailed', (r) => page.log.push('REQUEST FAILED: ' + r.url()));
  page.on('response', (r) => {
    if (r.status() >= 400 && r.request().resourceType() !== 'fetch') missing.push(r.url() + ' ' + r.status());
  });
  page.on('pageerror', (e) => {
    page.log.push('PAGE ERROR: ' + e.message + (process.env.TF_WEB_STACKS ? '\n' + e.stack : ''));
    page.evaluate((m) => { window.tfAborted = window.tfAborted || m; }, e.message).catch(() => {});
  });
  await refuseFullScreen(page);
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(origin + '/' + query, { waitUntil: 'load', timeout: WAIT_MS });
  return page;
}

const frames = (page) => page.evaluate(() => (window.Module && Module.tfFrames) || 0);
async function waitFrames(page, n, what) {
  const start = await frames(page);
  try {
    await page.waitForFunction((s, n) => window.tfAborted || (window.Module && Module.tfFrames >= s + n),
      { timeout: WAIT_MS, polling: 100 }, start, n);
    if (await page.evaluate(() => !!window.tfAborted)) throw new Error('the game stopped');
  } catch (e) {
    throw new Error(`${what}: the game drew no ${n} frames (${e.message})\n` + page.log.slice(-30).join('\n'));
  }
}
async function probe(page, name) {
  return JSON.parse(await page.evaluate((n) => Module.tfProbe('tf_probe_node', n), name));
}
async function pref(page, key) {
  return page.evaluate((k) => Module.tfProbe('tf_probe_pref', k), key);
}
// A node's place in the page's CSS pixels (for touches).
async function at(page, name) {
  const n = await probe(page, name);
  if (!n.found || n.x === undefined) throw new Error(`no node "${name}" on the screen: ${JSON.stringify(n)}`);
  const r = await page.evaluate(() => { const b = Module.canvas.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; });
  return { x: r[0] + n.x * r[2], y: r[1] + n.y * r[3] };
}
// The saved grid once it has not changed for a second of frames (a chest delivering).
async function settledGrid(page) {
  let last = null, same = 0;
  for (let i = 0; i < 100 && same < 6; i++) {
    await waitFrames(page, 10, 'grid');
    const g = JSON.stringify(savedGrid(await pref(page, 'MergeGrid01')));
    same = g === last ? same + 1 : 0;
    last = g;
  }
  return JSON.parse(last);
}
function savedGrid(json) {
  const j = JSON.parse(json || '{}');
  return ((j.matrixSave || {}).listArrays || []).map((row) =>
    row.listCells.map((c) => (c.isEmpty ? -1 : c.objectSave.tier)));
}

// ---------------------------------------------------------------- tests
const results = [];
async function test(name, fn) {
  const t0 = Date.now();
  try {
    await fn();
    results.push([name, true]);
    console.log(`web test: ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    results.push([name, false]);
    console.log(`web test: FAIL ${name}\n${e.stack || e}`);
  }
}
function expect(cond, what) { if (!cond) throw new Error(what); }

async function homeScreen() {
  const page = await openPage();
  await waitFrames(page, 30, 'home');
  const png = await page.screenshot({ type: 'png' });
  fs.writeFileSync(path.join(OUT, 'home.png'), png);
  const { width, height, px } = decodePng(png);
  const colours = new Set();
  let lit = 0, bg = 0;
  for (let i = 0; i < px.length; i += 4) {
    colours.add((px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3));
    if (px[i] + px[i + 1] + px[i + 2] > 60) lit++;
    if (px[i] === 0x1d && px[i + 1] === 0x23 && px[i + 2] === 0x30) bg++;
  }
  const n = width * height;
  console.log(`web test: home picture ${width}x${height}, ${colours.size} colours, ${(100 * lit / n).toFixed(0)} % lit, ` +
    `${(100 * bg / n).toFixed(0)} % page background`);
  expect(width === 540 && height === 1170, `the phone's screen is ${width}x${height}`);
  expect(colours.size > 40, `the home picture has ${colours.size} colours: not drawn`);
  expect(lit > n * 0.3, 'the home picture is mostly dark: not drawn');
  expect(bg < n * 0.2, 'the canvas does not fill the phone');
  const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  expect(canvas[0] === 540 && canvas[1] === 1170, `canvas ${canvas} is not the page's size times the pixel ratio`);
  await expectAllGlyphs(page, 'home');
  await page.close();
}

// Every character on the screen is in the page's fonts (cut to the game's texts).
async function expectAllGlyphs(page, what) {
  const t = JSON.parse(await page.evaluate(() => Module.tfProbe('tf_probe_texts', '')));
  expect(t.texts.length > 5, `${what}: no texts on the screen: ${JSON.stringify(t)}`);
  expect(t.missing === 0, `${what}: ${t.missing} characters have no glyph in the page's fonts: ${JSON.stringify(t.texts)}`);
  return t.texts;
}

async function chinesePhone() {
  // A phone set to Chinese: the game speaks Chinese, in the subset CJK face.
  const page = await openPage('', () => {
    Object.defineProperty(navigator, 'language', { get: () => 'zh-CN' });
    Object.defineProperty(navigator, 'languages', { get: () => ['zh-CN', 'zh'] });
  });
  await waitFrames(page, 30, 'home in Chinese');
  fs.writeFileSync(path.join(OUT, 'home-zh.png'), await page.screenshot({ type: 'png' }));
  const texts = await expectAllGlyphs(page, 'home in Chinese');
  const han = texts.join('').split('').filter((c) => c >= '\u4e00' && c <= '\u9fff').length;
  expect(han >= 10, `hardly any Chinese on the screen (${han} characters): ${JSON.stringify(texts)}`);
  await page.close();
}

// Two first-tier parts on the grid (the test build's key c, as the desktop's scripted
// test): the settled grid and the two cells. The first launch's gift may land
// meanwhile: the grid is read once it has settled.
async function twoFirstTierParts(page) {
  await waitFrames(page, 20, 'home');
  for (let i = 0; i < 2; i++) { await page.keyboard.press('c'); await waitFrames(page, 3, 'key c'); }
  const before = await settledGrid(page);
  const cells = [];
  before.forEach((row, y) => row.forEach((t, x) => { if (t === 0) cells.push({ x, y }); }));
  expect(cells.length >= 2, `no two first-tier parts on the grid: ${JSON.stringify(before)}`);
  return { before, a: cells[0], b: cells[1] };
}
// Drags the part at b onto a with a pointer (the touchscreen or the mouse: start, move,
// end) in steps a frame apart, and checks the two merged.
async function dragMerges(page, { before, a, b }, pointer) {
  const from = await at(page, `Slot ${b.x},${b.y}`), to = await at(page, `Slot ${a.x},${a.y}`);
  const steps = 12;
  await pointer.start(from.x, from.y);
  await waitFrames(page, 2, 'press');
  for (let i = 1; i <= steps; i++) {
    await pointer.move(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
    await waitFrames(page, 1, 'drag');
  }
  await pointer.end();
  const grid = await settledGrid(page);
  const count = (g) => g.flat().filter((t) => t >= 0).length;
  console.log(`web test: grid before ${JSON.stringify(before)} after ${JSON.stringify(grid)}`);
  expect(grid[a.y][a.x] === 1 && grid[b.y][b.x] === -1 && count(grid) === count(before) - 1,
    `the drag of (${b.x},${b.y}) onto (${a.x},${a.y}) did not merge: ${JSON.stringify(grid)}`);
  return grid;
}

async function dragMergeAndReload() {
  const page = await openPage('?dev');
  const t = page.touchscreen;
  const grid = await dragMerges(page, await twoFirstTierParts(page),
    { start: (x, y) => t.touchStart(x, y), move: (x, y) => t.touchMove(x, y), end: () => t.touchEnd() });
  // The save reaches the browser's storage after the frame that wrote it.
  await page.waitForFunction(() => Module.tfSaveSyncs > 0, { timeout: WAIT_MS });
  await page.reload({ waitUntil: 'load', timeout: WAIT_MS });
  await waitFrames(page, 20, 'reloaded home');
  const kept = savedGrid(await pref(page, 'MergeGrid01'));
  expect(JSON.stringify(kept) === JSON.stringify(grid), `the reload lost the merge: ${JSON.stringify(kept)}`);
  fs.writeFileSync(path.join(OUT, 'after-reload.png'), await page.screenshot({ type: 'png' }));
  await page.close();
}

// Play touched on the home screen; returns once the battle's sticks are up.
async function startBattle(page) {
  await waitFrames(page, 20, 'home');
  // On a first launch the button waits for the chest's gift.
  await page.waitForFunction(() => JSON.parse(Module.tfProbe('tf_probe_node', 'bPlay')).interactable,
    { timeout: WAIT_MS, polling: 100 });
  const play = await at(page, 'bPlay');
  await page.touchscreen.tap(play.x, play.y);
  await page.waitForFunction(() => {
    const n = JSON.parse(Module.tfProbe('tf_probe_node', 'moveJoystick'));
    return n.found && n.active && n.x !== undefined;
  }, { timeout: WAIT_MS, polling: 200 });
}

async function hiddenPagePauses() {
  // A phone switching apps hides the page: no frames, the game's pause (it saves), and
  // the save copied to the browser's storage at once (the tab may be closed unasked).
  const page = await openPage();
  await waitFrames(page, 30, 'home');
  const before = await page.evaluate(() => [Module.tfFrames, Module.tfSaveSyncs]);
  const other = await page.browserContext().newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: WAIT_MS });
  await page.waitForFunction((s) => Module.tfSaveSyncs > s, { timeout: WAIT_MS }, before[1]);
  const hidden = await page.evaluate(() => Module.tfFrames);
  await new Promise((r) => setTimeout(r, 700));
  const later = await page.evaluate(() => Module.tfFrames);
  expect(later - hidden <= 1, `the hidden page ran ${later - hidden} frames`);
  expect(page.log.some((l) => l.includes('hidden: the game pauses')), 'no pause when hidden');
  await other.close();
  await page.bringToFront();
  await waitFrames(page, 10, 'shown again');
  expect(page.log.some((l) => l.includes('shown: the game goes on')), 'no resume when shown');
  await page.close();
}

async function battleTouch() {
  const page = await openPage();
  await startBattle(page);
  await waitFrames(page, 30, 'battle');
  const move = await at(page, 'moveJoystick'), aim = await at(page, 'rotateJoystick'), fire = await at(page, 'bShoot');
  // Two fingers at once through the DevTools protocol (one per stick), then a third on fire.
  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  const p0 = (dx) => ({ x: move.x + dx, y: move.y, id: 1 }), p1 = (dy) => ({ x: aim.x, y: aim.y - dy, id: 2 });
  await touch('touchStart', [p0(0)]);
  await waitFrames(page, 2, 'finger 1');
  await touch('touchStart', [p0(0), p1(0)]);
  await waitFrames(page, 2, 'finger 2');
  for (let i = 1; i <= 6; i++) { await touch('touchMove', [p0(8 * i), p1(8 * i)]); await waitFrames(page, 1, 'sticks'); }
  const m = await probe(page, 'moveJoystick'), r = await probe(page, 'rotateJoystick');
  console.log(`web test: sticks held: move ${JSON.stringify(m.stick)}, aim ${JSON.stringify(r.stick)}`);
  expect(m.touched && m.stick[0] > 0.3 && Math.abs(m.stick[1]) < 0.3, `the move stick did not follow finger 1: ${JSON.stringify(m)}`);
  expect(r.touched && r.stick[1] > 0.3 && Math.abs(r.stick[0]) < 0.3, `the aim stick did not follow finger 2: ${JSON.stringify(r)}`);
  await touch('touchStart', [p0(48), p1(48), { x: fire.x, y: fire.y, id: 3 }]);
  await waitFrames(page, 3, 'fire');
  const f = await probe(page, 'bShoot');
  expect(f.pressed, `the fire button is not pressed under finger 3: ${JSON.stringify(f)}`);
  await touch('touchEnd', []);
  await waitFrames(page, 3, 'release');
  const m2 = await probe(page, 'moveJoystick');
  expect(!m2.touched && m2.stick[0] === 0, `the move stick did not let go: ${JSON.stringify(m2)}`);
  const shot = await page.screenshot({ type: 'png' });
  fs.writeFileSync(path.join(OUT, 'battle.png'), shot);
  await expectAllGlyphs(page, 'battle (the tanks\' nicknames)');
  // The sound button's note (a symbol the code draws, not a text of the tables): white
  // strokes in the middle of the green button, as on the desktop.
  const note = await probe(page, 'bSound'), { width, height, px } = decodePng(shot);
  let white = 0;
  const cx = Math.round(note.x * width), cy = Math.round(note.y * height), half = 25;
  for (let y = cy - half; y <= cy + half; y++)
    for (let x = cx - half; x <= cx + half; x++) {
      const i = (y * width + x) * 4;
      if (px[i] > 200 && px[i + 1] > 200 && px[i + 2] > 200) white++;
    }
  console.log(`web test: sound button note: ${white} white pixels at (${cx}, ${cy})`);
  expect(white > 40, `no note on the sound button at (${cx}, ${cy}): ${white} white pixels`);
  await page.close();
}

// A desktop browser: the mouse drags parts like a finger; a gamepad in the Gamepad
// API's standard layout drives both sticks (left and right stick) and fire (button A).
async function mouseAndGamepad() {
  const page = await openPage('?dev', () => {
    // One pad, its state set by the test through window.tfPad.
    window.tfPad = { axes: [0, 0, 0, 0], a: false };
    navigator.getGamepads = () => [{
      id: 'Test pad (standard)', index: 0, connected: true, mapping: 'standard', timestamp: performance.now(),
      axes: window.tfPad.axes.slice(),
      buttons: Array.from({ length: 17 }, (_, i) => {
        const on = i === 0 && window.tfPad.a;
        return { pressed: on, touched: on, value: on ? 1 : 0 };
      }),
    }];
  });
  const m = page.mouse;
  await dragMerges(page, await twoFirstTierParts(page),
    { start: async (x, y) => { await m.move(x, y); await m.down(); }, move: (x, y) => m.move(x, y), end: () => m.up() });
  await startBattle(page);
  // Fire is a press: it shoots and the button rests while the gun reloads.
  await page.waitForFunction(() => JSON.parse(Module.tfProbe('tf_probe_node', 'bShoot')).interactable,
    { timeout: WAIT_MS, polling: 100 });
  await page.evaluate(() => { window.tfPad.axes = [0.9, 0, 0, -0.9]; window.tfPad.a = true; });
  await waitFrames(page, 3, 'pad');
  const move = await probe(page, 'moveJoystick'), aim = await probe(page, 'rotateJoystick'), fire = await probe(page, 'bShoot');
  console.log(`web test: gamepad: move ${JSON.stringify(move.stick)}, aim ${JSON.stringify(aim.stick)}, ` +
    `fire ready after A: ${fire.interactable}`);
  expect(move.stick[0] > 0.5 && Math.abs(move.stick[1]) < 0.3, `the left stick does not drive the move stick: ${JSON.stringify(move)}`);
  expect(aim.stick[1] > 0.5 && Math.abs(aim.stick[0]) < 0.3, `the right stick (pushed up) does not drive the aim stick: ${JSON.stringify(aim)}`);
  expect(!fire.interactable, `button A did not fire (the fire button is not reloading): ${JSON.stringify(fire)}`);
  expect(page.log.some((l) => l.includes('gamepad connected: Test pad')), 'the pad was not reported');
  await page.evaluate(() => { window.tfPad.axes = [0, 0, 0, 0]; window.tfPad.a = false; });
  await waitFrames(page, 3, 'pad let go');
  const still = await probe(page, 'moveJoystick');
  expect(still.stick[0] === 0 && still.stick[1] === 0, `the pad let go but the move stick did not: ${JSON.stringify(still)}`);
  await page.close();
}

async function noWebGL2() {
  // In English, and on a German phone in its language (the page's notes come from the
  // game's language tables).
  for (const [lang, title, file] of [['en-US', 'Tank Foundry needs WebGL 2.', 'no-webgl2.png'],
    ['de-DE', 'Tank Foundry braucht WebGL 2.', 'no-webgl2-de.png']]) {
    // A hook in the page runs apart from this file: the language goes in as its text.
    const page = await openPage('', `(() => {
      Object.defineProperty(navigator, 'language', { get: () => ${JSON.stringify(lang)} });
      Object.defineProperty(navigator, 'languages', { get: () => [${JSON.stringify(lang)}] });
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
      };
    })()`);
    await new Promise((r) => setTimeout(r, 500));
    const shown = await page.evaluate(() => [getComputedStyle(document.getElementById('nowebgl')).display,
      document.getElementById('nowebgl').textContent, !!window.Module && !!Module.tfFrames,
      document.querySelector('#nowebgl b').textContent, document.getElementById('storage').textContent]);
    expect(shown[0] !== 'none' && /WebGL 2/.test(shown[1]), 'no message for a browser without WebGL2');
    expect(shown[3] === title, `${lang}: the message is not in the phone's language: "${shown[3]}"`);
    if (lang === 'de-DE') expect(/Fortschritt/.test(shown[4]), `de-DE: the storage note is not German: "${shown[4]}"`);
    expect(!shown[2], 'the game ran without WebGL2');
    fs.writeFileSync(path.join(OUT, file), await page.screenshot({ type: 'png' }));
    await page.close();
  }
}

async function storageRefused() {
  const page = await openPage('', () => {
    Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } });
  });
  await waitFrames(page, 20, 'home without storage');
  const note = await page.evaluate(() => [getComputedStyle(document.getElementById('storage')).display, Module.tfStorageKept]);
  expect(note[0] !== 'none' && note[1] === false, 'no word that progress will not be kept');
  fs.writeFileSync(path.join(OUT, 'storage-refused.png'), await page.screenshot({ type: 'png' }));
  // The game plays: a touch on play (under the note, if it is still there) starts a battle.
  await startBattle(page);
  await page.close();
}

async function damagedSave() {
  // The test's own seam: garbage written over the stored save before the game opens it.
  const page = await openPage('', () => {
    window.tfBeforeGame = (FS) => {
      const junk = new Uint8Array(8192);
      for (let i = 0; i < junk.length; i++) junk[i] = (i * 7919) & 255;
      FS.writeFile('/save/prefs.sqlite3', junk);
    };
  });
  await waitFrames(page, 20, 'home after a damaged save');
  const files = await page.evaluate(() => FS.readdir('/save'));
  expect(files.some((f) => f.startsWith('prefs.sqlite3.damaged-')), `the damaged save was not moved aside: ${files}`);
  await page.close();
}

async function webRequests() {
  // The service layer's requests go through the browser's fetch, polled once a frame
  // like the desktop's curl client, with the same address rules.
  const page = await openPage();
  await waitFrames(page, 5, 'home');
  const send = (q) => page.evaluate((q) => JSON.parse(Module.tfProbe('tf_probe_request', JSON.stringify(q))), q);
  const answer = async (id) => {
    for (let i = 0; i < 300; i++) {
      const r = await page.evaluate((id) => JSON.parse(Module.tfProbe('tf_probe_response', String(id))), id);
      if (r.finished) return r;
      await waitFrames(page, 1, 'request');
    }
    throw new Error(`request ${id} never finished`);
  };
  const post = await send({ method: 'POST', url: origin + '/collect', body: '{"session":1}',
    headers: { 'Content-Type': 'application/json' } });
  expect(post.id > 0, `the post was refused: ${JSON.stringify(post)}`);
  const got = await answer(post.id);
  expect(got.ok && got.status === 200, `the post failed: ${JSON.stringify(got)}`);
  const echo = JSON.parse(got.body);
  expect(echo.body === '{"session":1}' && echo.type === 'application/json', `the back end got ${got.body}`);
  const cases = [
    { q: { url: origin + '/missing' }, status: 404, error: 'HTTP status 404' },
    { q: { url: origin + '/huge' }, status: 200, error: 'larger than' },
    { q: { url: origin + '/redirect' }, status: 0, error: 'redirect' },
  ];
  for (const c of cases) {
    const s = await send(c.q);
    const r = await answer(s.id);
    expect(!r.ok && r.status === c.status && r.error.includes(c.error) && r.body.length < 300000,
      `${c.q.url}: ${JSON.stringify({ ...r, body: r.body.length })}`);
  }
  // Refused before any request leaves the page: the desktop's rules.
  for (const url of ['http://collector.example/v6', 'http://127.0.0.1\\@collector.example/', 'ftp://127.0.0.1/', 'http://127.1/']) {
    const s = await send({ url });
    expect(s.id === 0 && s.error, `${url} was not refused: ${JSON.stringify(s)}`);
  }
  await page.close();
}

const median = (a) => [...a].sort((x, y) => x - y)[a.length >> 1];
const p90 = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length * 0.9)];

// The desktop's headless home frame on this machine (the release build, 540 x 1170
// like the page's canvas, the same 4 x multisampling), drawing every frame.
//   finish: each frame waits until the renderer has drawn it (--finish-each-frame), as
//     the page's whole frame does, and the figure is the median of the frames after the
//     first 60, as the page's is a median: like with like.
//   else: frames overlap the renderer's work (what the desktop's frame rate sees):
//     (600 frames - 60 frames) / 540 of one pair of runs, so start-up drops out.
// null without the build.
// TF_NATIVE_BIN: another native build (a benchmark's before and after).
const NATIVE_BIN = path.resolve(process.env.TF_NATIVE_BIN || path.join(ROOT, 'build/release/tankfoundry'));
function nativeHomeFrameMs(finish) {
  if (!fs.existsSync(NATIVE_BIN)) return null;
  const run = (frames) => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tf-native-'));
    const r = spawnSync(NATIVE_BIN, ['--headless', '--draw-every-frame', ...(finish ? ['--finish-each-frame'] : []),
      '--frames', String(frames), '--seed', '1',
      '--data-dir', dir], { encoding: 'utf8', env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', ALSOFT_DRIVERS: 'null' } });
    fs.rmSync(dir, { recursive: true, force: true });
    const m = /in (\d+) ms/.exec(r.stdout || ''), med = /median whole frame ([\d.]+) ms/.exec(r.stdout || '');
    if (!m || (finish && !med)) throw new Error('native run: ' + (r.stderr || r.stdout));
    return finish ? Number(med[1]) : Number(m[1]);
  };
  return finish ? run(600) : (run(600) - run(60)) / 540;
}

// One page's home: its first frame, then 150 frames as the game runs them, then 150
// whole frames (the game's code, and the browser's renderer done drawing each).
async function benchPage(on) {
  const page = await openPage('', null, on);
  await waitFrames(page, 200, 'home');
  const t = await page.evaluate(() => {
    const e = GLctx.getExtension('WEBGL_debug_renderer_info');
    return { first: Module.tfFirstFrameAt, ms: Module.tfFrameMs.slice(-150), iv: Module.tfIntervalMs.slice(-150),
      renderer: GLctx.getParameter(e ? e.UNMASKED_RENDERER_WEBGL : GLctx.RENDERER) };
  });
  t.frame = (page.log.find((l) => /the page draws/.test(l)) || '').replace(/.*the page draws/, 'draws');
  await page.evaluate(() => { window.tfFinishEachFrame = true; });
  await waitFrames(page, 160, 'home, finishing each frame');
  t.whole = await page.evaluate(() => Module.tfFrameMs.slice(-150));
  await page.close();
  return t;
}

// Whole frames (finished) of one screen on one phone: the home screen, or a battle
// (started with Play, timed from its first second on, the player's tank standing).
async function benchScreen(viewport, battle) {
  const page = await openPage('', null, browser, viewport);
  if (battle) {
    await startBattle(page);
    await waitFrames(page, 60, 'battle');
  } else await waitFrames(page, 120, 'home');
  await page.evaluate(() => { window.tfFinishEachFrame = true; });
  await waitFrames(page, 160, 'finishing each frame');
  const ms = await page.evaluate(() => Module.tfFrameMs.slice(-150));
  const frame = (page.log.find((l) => /the page draws/.test(l)) || '').replace(/.*the page draws /, '');
  await page.close();
  return { ms, frame };
}
const spread = (runs) => `runs ${runs.map((n) => n.toFixed(1)).join(', ')}; spread ` +
  `${Math.min(...runs).toFixed(1)}-${Math.max(...runs).toFixed(1)}`;

// The page's figures on SwiftShader (as the tests run), the whole frame again on Mesa's
// llvmpipe, and the native frame, taken in turn three times so that the other loads of
// a shared machine fall on all three alike. The budget compares the page with native
// on the same rasteriser (Mesa), both drawing the same 540 x 1170 4 x multisampled home
// frame and both waiting for each frame to be drawn, both as the median of per-frame
// times once the start is over: the page from its animation frame to its pixel read,
// the native build from one frame's start to its glFinish (frames back to back).
// SwiftShader / native mixes two rasterisers and is printed for scale.
async function bench() {
  const navigations = [], frameMs = [], intervalMs = [], wholeMs = [], mesaMs = [], mesaRuns = [];
  const frameRuns = [], wholeRuns = [];
  const nativeMs = [], nativeOverlapMs = [];
  let mesa = null, mesaRenderer = '', mesaFrame = '';
  try {
    mesa = await launch(MESA);
  } catch (e) {
    mesaRenderer = 'Chromium did not start with ' + MESA.join(' ') + ': ' + e.message.split('\n')[0];
  }
  for (let i = 0; i < 3; i++) {
    const t = await benchPage(browser);
    navigations.push(t.first);
    frameMs.push(...t.ms);
    frameRuns.push(median(t.ms));
    wholeRuns.push(median(t.whole));
    intervalMs.push(...t.iv);
    wholeMs.push(...t.whole);
    if (mesa) {
      const m = await benchPage(mesa);
      mesaRenderer = m.renderer;
      mesaFrame = m.frame;
      if (/llvmpipe/.test(m.renderer)) mesaMs.push(...m.whole), mesaRuns.push(median(m.whole));
    }
    const n = nativeHomeFrameMs(true);
    if (n !== null) nativeMs.push(n);
    const o = nativeHomeFrameMs(false);
    if (o !== null) nativeOverlapMs.push(o);
  }
  if (mesa) await mesa.close();
  // The phones' screens on SwiftShader, three runs each, in turn.
  const screens = [
    { name: 'home, phone 1.5x', v: PHONE },
    { name: 'home, phone 2x', v: { width: 412, height: 915, deviceScaleFactor: 2, isMobile: true, hasTouch: true } },
    { name: 'home, phone 3x', v: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true } },
    { name: 'battle, phone 1.5x', v: PHONE, battle: true },
    { name: 'battle, phone 3x', v: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, battle: true },
  ];
  for (const sc of screens) { sc.runs = []; sc.all = []; }
  for (let i = 0; i < 3; i++) {
    for (const sc of screens) {
      const r = await benchScreen(sc.v, sc.battle);
      sc.runs.push(median(r.ms));
      sc.all.push(...r.ms);
      sc.frame = r.frame;
    }
  }
  const bytes = ['tankfoundry.js', 'tankfoundry.wasm', 'tankfoundry.data', 'index.html']
    .map((f) => fs.statSync(path.join(PAGE_DIR, f)).size);
  const brBytes = ['tankfoundry.js', 'tankfoundry.wasm', 'tankfoundry.data', 'index.html']
    .map((f) => fs.existsSync(path.join(PAGE_DIR, f + '.br')) ? fs.statSync(path.join(PAGE_DIR, f + '.br')).size : 0)
    .reduce((a, b) => a + b, 0);
  const native = nativeMs.length ? median(nativeMs) : null;
  const ratio = (page) => `${(page / native).toFixed(2)}`;
  const lines = [
    `web bench: download ${(bytes.reduce((a, b) => a + b, 0) / 1e6).toFixed(2)} MB uncompressed (budget 8) ` +
      `= js ${(bytes[0] / 1e6).toFixed(2)} + wasm ${(bytes[1] / 1e6).toFixed(2)} + data ${(bytes[2] / 1e6).toFixed(2)} + html; ` +
      `${(brBytes / 1e6).toFixed(2)} MB as served (Brotli, budget 2.5)`,
    `web bench: navigation to the first drawn home frame ${(median(navigations) / 1000).toFixed(2)} s ` +
      `(median of 3, budget 3 s; each: ${navigations.map((n) => (n / 1000).toFixed(2)).join(', ')})`,
    `web bench: home frame in the page ${median(frameMs).toFixed(1)} ms median, p90 ${p90(frameMs).toFixed(1)} ms ` +
      `(the game's code and GL calls between two animation frames; ${spread(frameRuns)})`,
    `web bench: animation frame interval ${median(intervalMs).toFixed(1)} ms median, p90 ${p90(intervalMs).toFixed(1)} ms`,
    `web bench: whole home frame in the page (code + GL + the renderer finished), SwiftShader ` +
      `${median(wholeMs).toFixed(1)} ms median, p90 ${p90(wholeMs).toFixed(1)} ms (${spread(wholeRuns)})`,
    ...screens.map((sc) => `web bench: whole frame, ${sc.name} (${sc.frame}), SwiftShader ${median(sc.all).toFixed(1)} ms ` +
      `median, p90 ${p90(sc.all).toFixed(1)} ms (${spread(sc.runs)})`),
    mesaMs.length ? `web bench: whole home frame in the page, Mesa llvmpipe ${median(mesaMs).toFixed(1)} ms median, ` +
      `p90 ${p90(mesaMs).toFixed(1)} ms (each run's median: ${mesaRuns.map((n) => n.toFixed(1)).join(', ')}; ` +
      `${mesaFrame}; ${mesaRenderer})`
      : `web bench: no page on Mesa's llvmpipe (${mesaRenderer || 'no renderer'})`,
  ];
  if (native === null) {
    lines.push('web bench: no build/release/tankfoundry: no native figure (cmake --build --preset release)');
  } else {
    lines.push(`web bench: native headless home frame ${native.toFixed(1)} ms (release, drawing and finishing every ` +
      `frame, median per frame, Mesa llvmpipe; each run's: ${nativeMs.map((n) => n.toFixed(1)).join(', ')})`);
    lines.push(`web bench: native headless home frame, frames overlapping the renderer, mean ` +
      `${median(nativeOverlapMs).toFixed(1)} ms (each: ${nativeOverlapMs.map((n) => n.toFixed(1)).join(', ')}; for scale)`);
    if (mesaMs.length) {
      lines.push(`web bench: whole page frame / native, same rasteriser (Mesa llvmpipe both) = ` +
        `${ratio(median(mesaMs))} (budget 1.5)`);
    }
    lines.push(`web bench: whole page frame / native, SwiftShader page vs llvmpipe native = ` +
      `${ratio(median(wholeMs))} (two rasterisers: for scale)`);
  }
  for (const l of lines) console.log(l);
  fs.writeFileSync(path.join(OUT, 'bench.txt'), lines.join('\n') + '\n');
}


// ---------------------------------------------------------------- the served page
// scripts/serve-web, the server of scripts/play --web, on a free port of 127.0.0.1: its
// address, the paths it was asked for (its request log) and its stop.
async function serveWeb(args = [], dir = PAGE_DIR) {
  const p = spawn(path.join(ROOT, 'scripts/serve-web'), ['--host', '127.0.0.1', '--port', '0', '--dir', dir, ...args],
    { env: { ...process.env, TF_SERVE_LOG: '1' }, stdio: ['ignore', 'pipe', 'pipe'] });
  const asked = [], err = [];
  p.stderr.on('data', (d) => {
    for (const l of d.toString().split('\n')) {
      const m = /"(GET|HEAD) (\S+)/.exec(l);
      if (m) asked.push(m[2]); else if (l.trim()) err.push(l);
    }
  });
  const port = await new Promise((resolve, reject) => {
    let out = '';
    p.stdout.on('data', (d) => { out += d; const m = /port (\d+)/.exec(out); if (m) resolve(Number(m[1])); });
    p.on('exit', (c) => reject(new Error(`serve-web ended (${c}): ${err.join('\n')}`)));
  });
  const scheme = args.includes('--https') ? 'https' : 'http';
  return { url: `${scheme}://127.0.0.1:${port}`, port, asked, stop: () => p.kill() };
}
const gameFile = (u) => /\/tankfoundry\.(js|wasm|data)(\?|$)/.test(u);

// A page of the served game in a browser's default context (an installed app's: the
// incognito-like contexts of openPage are never installable), with the network's
// responses recorded (bytes on the wire, encoding, whether the service worker answered).
async function openServed(b, url) {
  const page = await b.newPage();
  await page.emulate({ viewport: PHONE, userAgent: PHONE_UA });
  await refuseFullScreen(page);
  page.log = [];
  page.on('console', (m) => page.log.push(m.text()));
  page.on('pageerror', (e) => page.log.push('PAGE ERROR: ' + e.message));
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const responses = new Map();
  cdp.on('Network.responseReceived', (e) => {
    const h = e.response.headers;
    responses.set(e.requestId, { url: e.response.url, status: e.response.status, sw: !!e.response.fromServiceWorker,
      encoding: h['content-encoding'] || h['Content-Encoding'] || '', bytes: 0 });
  });
  cdp.on('Network.loadingFinished', (e) => { const r = responses.get(e.requestId); if (r) r.bytes = e.encodedDataLength; });
  page.responses = () => [...responses.values()];
  page.cdp = cdp;
  await page.goto(url, { waitUntil: 'load', timeout: WAIT_MS });
  return page;
}
const serviceWorkerReady = (page) => page.waitForFunction(
  () => navigator.serviceWorker && navigator.serviceWorker.controller === null
    ? navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active))
    : !!navigator.serviceWorker.controller, { timeout: WAIT_MS, polling: 200 });

// Installable (Chromium finds no installability errors in the manifest and the page),
// compressed (the first visit's bytes on the wire, Brotli on every game file), and the
// second visit served by the service worker: the server is asked for no game file.
async function installableAndCached() {
  const srv = await serveWeb();
  const b = await launch();
  try {
    const first = await openServed(b, srv.url + '/');
    await waitFrames(first, 20, 'first visit');
    await serviceWorkerReady(first);
    const got = first.responses();
    const bytes = got.reduce((a, r) => a + r.bytes, 0);
    const files = got.filter((r) => gameFile(r.url));
    console.log(`web test: first visit ${(bytes / 1e6).toFixed(2)} MB on the wire in ${got.length} responses; ` +
      files.map((r) => `${path.basename(new URL(r.url).pathname)} ${r.encoding || 'plain'} ${(r.bytes / 1e6).toFixed(2)} MB`).join(', '));
    expect(files.length === 3, `the first visit fetched ${files.length} game files: ${JSON.stringify(files)}`);
    expect(files.every((r) => r.encoding === 'br'), `a game file came uncompressed: ${JSON.stringify(files)}`);
    expect(bytes <= 2.5e6, `the first visit took ${(bytes / 1e6).toFixed(2)} MB (budget 2.5)`);
    const manifest = await first.cdp.send('Page.getAppManifest');
    expect(manifest.url.endsWith('/manifest.webmanifest') && (manifest.errors || []).length === 0,
      `the manifest has errors: ${JSON.stringify(manifest.errors)} (${manifest.url})`);
    const m = JSON.parse(manifest.data);
    const sizes = m.icons.map((i) => `${i.sizes} ${i.purpose}`);
    expect(sizes.includes('192x192 any') && sizes.includes('512x512 any') && sizes.includes('512x512 maskable') &&
      m.orientation === 'portrait' && ['fullscreen', 'standalone'].includes(m.display), `manifest: ${manifest.data}`);
    const inst = await first.cdp.send('Page.getInstallabilityErrors');
    console.log(`web test: installability errors: ${JSON.stringify(inst.installabilityErrors)}`);
    expect(inst.installabilityErrors.length === 0, `not installable: ${JSON.stringify(inst.installabilityErrors)}`);
    await first.close();

    srv.asked.length = 0;
    const second = await openServed(b, srv.url + '/');
    await waitFrames(second, 20, 'second visit');
    const again = second.responses().filter((r) => gameFile(r.url));
    console.log(`web test: second visit asked the server for ${JSON.stringify(srv.asked)}`);
    expect(!srv.asked.some(gameFile), `the second visit downloaded game files: ${JSON.stringify(srv.asked)}`);
    expect(again.length === 3 && again.every((r) => r.sw), `game files not from the service worker: ${JSON.stringify(again)}`);
    await second.close();
  } finally {
    await b.close();
    srv.stop();
  }
}

// A new build replaces the cache: the page of a new version (a copy of the page whose
// version is changed) gets its files from the server, not from the old version's cache,
// and once its service worker takes over only the new version's cache is left.
async function newBuildReplacesCache() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tf-page-'));
  for (const f of fs.readdirSync(PAGE_DIR)) {
    const from = path.join(PAGE_DIR, f);
    if (fs.statSync(from).isDirectory()) fs.cpSync(from, path.join(dir, f), { recursive: true });
    else fs.copyFileSync(from, path.join(dir, f));
  }
  const srv = await serveWeb([], dir);
  const b = await launch();
  try {
    const first = await openServed(b, srv.url + '/');
    await waitFrames(first, 10, 'old build');
    await serviceWorkerReady(first);
    const old = await first.evaluate(() => tfVersion);
    await first.close();
    // The "new build": another version in the page and its worker.
    const fresh = old.split('').reverse().join('');
    for (const f of ['index.html', 'sw.js']) {
      const full = path.join(dir, f);
      fs.writeFileSync(full, fs.readFileSync(full, 'utf8').replaceAll(old, fresh));
      fs.rmSync(full + '.br', { force: true });
      fs.rmSync(full + '.gz', { force: true });
    }
    srv.asked.length = 0;
    const second = await openServed(b, srv.url + '/');
    await waitFrames(second, 10, 'new build');
    expect(['tankfoundry.js', 'tankfoundry.wasm', 'tankfoundry.data'].every((f) => srv.asked.includes(`/${f}?v=${fresh}`)),
      `the new build's files did not come from the server: ${JSON.stringify(srv.asked)}`);
    await second.waitForFunction((v) => caches.keys().then((k) => k.length === 1 && k[0] === 'tankfoundry-' + v),
      { timeout: WAIT_MS, polling: 250 }, fresh);
    await second.close();
    srv.asked.length = 0;
    const third = await openServed(b, srv.url + '/');
    await waitFrames(third, 10, 'new build, second visit');
    expect(!srv.asked.some(gameFile), `the new build's second visit downloaded ${JSON.stringify(srv.asked)}`);
    await third.close();
  } finally {
    await b.close();
    srv.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// scripts/serve-web itself: the encoding each Accept-Encoding gets (the body decoding to
// the file), the page's files checked again and the versioned ones kept, and nothing
// outside the page's folder.
function get(url, headers = {}, method = 'GET', ca = undefined) {
  return new Promise((resolve, reject) => {
    const mod = url.startsWith('https:') ? https : http;
    const u = new URL(url);
    const req = mod.request({ host: u.hostname, port: u.port, path: url.slice(url.indexOf('/', 8)), method, headers, ca },
      (res) => {
        const parts = [];
        res.on('data', (c) => parts.push(c));
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
      });
    req.on('error', reject);
    req.end();
  });
}
async function serverEncodings() {
  const srv = await serveWeb();
  try {
    const wasm = fs.readFileSync(path.join(PAGE_DIR, 'tankfoundry.wasm'));
    const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, undefined: (b) => b };
    const cases = [
      { ae: 'gzip, deflate, br', enc: 'br' },
      { ae: 'gzip', enc: 'gzip' },
      { ae: 'br;q=0, gzip;q=0.5', enc: 'gzip' },
      { ae: 'identity', enc: undefined },
      { ae: '', enc: undefined },
    ];
    for (const c of cases) {
      const r = await get(srv.url + '/tankfoundry.wasm?v=1', c.ae ? { 'Accept-Encoding': c.ae } : {});
      expect(r.status === 200 && r.headers['content-encoding'] === c.enc && r.headers.vary === 'Accept-Encoding' &&
        r.headers['content-type'] === 'application/wasm' && decode[c.enc](r.body).equals(wasm),
      `Accept-Encoding "${c.ae}": ${r.status} ${r.headers['content-encoding']} ${r.body.length} bytes`);
    }
    const page = await get(srv.url + '/', { 'Accept-Encoding': 'br' });
    expect(page.status === 200 && /text\/html/.test(page.headers['content-type']) && page.headers['cache-control'] === 'no-cache',
      `the page: ${page.status} ${JSON.stringify(page.headers)}`);
    const same = await get(srv.url + '/', { 'Accept-Encoding': 'br', 'If-None-Match': page.headers.etag });
    expect(same.status === 304 && same.body.length === 0, `an unchanged page is sent again: ${same.status}`);
    const kept = await get(srv.url + '/tankfoundry.data?v=abc');
    expect(/immutable/.test(kept.headers['cache-control']), `a versioned file: ${kept.headers['cache-control']}`);
    const head = await get(srv.url + '/tankfoundry.js', { 'Accept-Encoding': 'br' }, 'HEAD');
    expect(head.status === 200 && head.body.length === 0 && Number(head.headers['content-length']) > 0, 'HEAD');
    for (const bad of ['/../README.md', '/%2e%2e/%2e%2e/README.md', '/..%2f..%2fREADME.md', '/tankfoundry.wasm.br', '/missing.js', '/%00']) {
      const r = await get(srv.url + bad);
      expect(r.status === 404, `${bad} answered ${r.status}`);
    }
    const post = await get(srv.url + '/', {}, 'POST');
    expect(post.status === 501 || post.status === 405, `a POST answered ${post.status}`);
  } finally {
    srv.stop();
  }
}

// --host: 127.0.0.1 answers this machine only, the default answers on the machine's
// other addresses too (a phone on the network); --https serves TLS with the certificate
// given, and a certificate that does not load stops the server with a clear word.
async function serverHostAndHttps() {
  const other = Object.values(os.networkInterfaces()).flat().find((i) => i && i.family === 'IPv4' && !i.internal);
  const local = await serveWeb();
  try {
    if (other) {
      const refused = await get(`http://${other.address}:${local.port}/`).then(() => false, (e) => e.code === 'ECONNREFUSED');
      expect(refused, `--host 127.0.0.1 answered on ${other.address}`);
    }
  } finally {
    local.stop();
  }
  if (other) {
    const p = spawn(path.join(ROOT, 'scripts/serve-web'), ['--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
    try {
      const port = await new Promise((resolve, reject) => {
        let out = '';
        p.stdout.on('data', (d) => { out += d; const m = /port (\d+)/.exec(out); if (m) resolve(Number(m[1])); });
        p.on('exit', (c) => reject(new Error('serve-web ended ' + c)));
      });
      const r = await get(`http://${other.address}:${port}/`);
      expect(r.status === 200, `the default host did not answer on ${other.address}: ${r.status}`);
    } finally {
      p.kill();
    }
  } else console.log('web test: no network address besides loopback: --host checked on 127.0.0.1 only');

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tf-tls-'));
  try {
    const cert = path.join(dir, 'cert.pem'), key = path.join(dir, 'key.pem');
    const made = spawnSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert,
      '-days', '1', '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1'], { encoding: 'utf8' });
    expect(made.status === 0, 'openssl made no certificate: ' + made.stderr);
    const tls = await serveWeb(['--https', cert, key]);
    try {
      const r = await get(tls.url + '/', {}, 'GET', fs.readFileSync(cert));
      expect(r.status === 200 && /<html/.test(r.body.toString()), `https: ${r.status}`);
    } finally {
      tls.stop();
    }
    const bad = spawnSync(path.join(ROOT, 'scripts/serve-web'), ['--host', '127.0.0.1', '--port', '0', '--https', key, cert],
      { encoding: 'utf8', timeout: 20000 });
    expect(bad.status !== 0 && /do not load/.test(bad.stderr), `a wrong certificate: ${bad.status} ${bad.stderr}`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The loading screen's bar over every download, on a slow phone's network (about
// 8 Mbit/s): it moves through the download and is gone with the first frame.
async function loadingProgress() {
  const srv = await serveWeb();
  const b = await launch();
  try {
    const page = await b.newPage();
    await page.emulate({ viewport: PHONE, userAgent: PHONE_UA });
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 60,
      downloadThroughput: 1e6, uploadThroughput: 1e5 });
    await page.goto(srv.url + '/', { waitUntil: 'domcontentloaded', timeout: WAIT_MS });
    const seen = [];
    let pictured = false;
    for (let i = 0; i < 600; i++) {
      const s = await page.evaluate(() => ({ p: window.tfLoadProgress ? window.tfLoadProgress.percent : -1,
        shown: getComputedStyle(document.getElementById('loading')).display !== 'none',
        frames: (window.Module && Module.tfFrames) || 0 }));
      seen.push(s);
      if (!pictured && s.p >= 30 && s.p < 90) {
        fs.writeFileSync(path.join(OUT, 'loading.png'), await page.screenshot({ type: 'png' }));
        pictured = true;
      }
      if (s.frames > 0) break;
      await new Promise((r) => setTimeout(r, 100));
    }
    const percents = seen.filter((s) => s.shown).map((s) => s.p);
    console.log(`web test: loading bar went ${[...new Set(percents)].join(' ')}`);
    expect(percents.every((p, i) => i === 0 || p >= percents[i - 1]), 'the bar went back');
    expect(new Set(percents.filter((p) => p > 0 && p < 100)).size >= 5, `the bar hardly moved: ${percents}`);
    expect(percents.includes(100) || seen.some((s) => s.p === 100), 'the bar never reached 100 %');
    const last = seen[seen.length - 1];
    expect(last.frames > 0, 'the game never drew');
    await waitFrames(page, 5, 'after loading');
    expect(await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display === 'none'),
      'the loading screen stays over the game');
    expect(pictured, 'no picture of the loading screen');
    await page.close();
  } finally {
    await b.close();
    srv.stop();
  }
}

// No zoom (pinch, double tap), pull-to-refresh, overscroll, text selection or callout.
async function noBrowserGestures() {
  const page = await openPage('', () => { window.tfSameDocument = true; });
  await waitFrames(page, 20, 'home');
  const css = await page.evaluate(() => {
    const style = (e) => { const s = getComputedStyle(e); return { touch: s.touchAction, over: s.overscrollBehaviorY, select: s.userSelect || s.webkitUserSelect }; };
    return { html: style(document.documentElement), body: style(document.body), canvas: style(Module.canvas),
      viewport: document.querySelector('meta[name=viewport]').content,
      callout: /-webkit-touch-callout:\s*none/.test(document.querySelector('style').textContent) };
  });
  for (const [what, s] of Object.entries({ html: css.html, body: css.body, canvas: css.canvas })) {
    expect(s.touch === 'none' && s.select === 'none', `${what}: ${JSON.stringify(s)}`);
  }
  expect(css.html.over === 'none' && css.body.over === 'none', `overscroll: ${JSON.stringify(css)}`);
  expect(/user-scalable=no/.test(css.viewport) && /maximum-scale=1/.test(css.viewport) && /viewport-fit=cover/.test(css.viewport),
    `viewport: ${css.viewport}`);
  expect(css.callout, 'no -webkit-touch-callout: none');
  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  // A pinch, a double tap on the hint line (no button there), a long press on a text.
  await cdp.send('Input.synthesizePinchGesture', { x: 180, y: 300, scaleFactor: 2.5, gestureSourceType: 'touch' });
  const hint = await at(page, 'bPlay').catch(() => ({ x: 180, y: 390 }));
  for (let i = 0; i < 2; i++) { await page.touchscreen.tap(180, 60); await new Promise((r) => setTimeout(r, 80)); }
  await touch('touchStart', [{ x: hint.x, y: hint.y - 80, id: 7 }]);
  await new Promise((r) => setTimeout(r, 1200));
  await touch('touchEnd', []);
  // A pull down from the top, as for a refresh, and a fling up past the end.
  await touch('touchStart', [{ x: 180, y: 40, id: 8 }]);
  for (let y = 40; y <= 700; y += 60) await touch('touchMove', [{ x: 180, y, id: 8 }]);
  await touch('touchEnd', []);
  await touch('touchStart', [{ x: 180, y: 700, id: 9 }]);
  for (let y = 700; y >= 40; y -= 60) await touch('touchMove', [{ x: 180, y, id: 9 }]);
  await touch('touchEnd', []);
  await waitFrames(page, 10, 'after the gestures');
  const after = await page.evaluate(() => ({ scale: visualViewport.scale, x: scrollX, y: scrollY,
    top: document.scrollingElement.scrollTop, selected: String(getSelection()), same: !!window.tfSameDocument }));
  console.log(`web test: after pinch, double tap, long press and pulls: ${JSON.stringify(after)}`);
  expect(after.scale === 1, `the page zoomed to ${after.scale}`);
  expect(after.x === 0 && after.y === 0 && after.top === 0, `the page scrolled: ${JSON.stringify(after)}`);
  expect(after.selected === '', `text was selected: "${after.selected}"`);
  expect(after.same, 'the page reloaded (pull to refresh)');
  await page.close();
}

// Safe areas: with a notch and a home indicator emulated, the canvas and every button,
// stick and text of the home screen and the battle stay inside the insets.
async function safeAreas() {
  const insets = { top: 47, bottom: 34, left: 0, right: 0 };
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({ viewport: PHONE, userAgent: PHONE_UA });
  await refuseFullScreen(page);
  const cdp = await page.createCDPSession();
  let emulated = true;
  try {
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: insets.top, topMax: insets.top,
      bottom: insets.bottom, bottomMax: insets.bottom, left: 0, leftMax: 0, right: 0, rightMax: 0 } });
  } catch (e) {
    // An older Chromium: the insets set where the page reads env(safe-area-inset-*).
    emulated = false;
    await page.evaluateOnNewDocument((i) => {
      document.addEventListener('DOMContentLoaded', () => {
        for (const k of ['top', 'bottom', 'left', 'right']) document.documentElement.style.setProperty('--safe-' + k, i[k] + 'px');
      });
    }, insets);
  }
  page.log = [];
  page.on('console', (m) => page.log.push(m.text()));
  page.close2 = async () => { await page.close(); await context.close(); };
  await page.goto(origin + '/', { waitUntil: 'load', timeout: WAIT_MS });
  await waitFrames(page, 30, 'home with insets');
  const env = await page.evaluate(() => getComputedStyle(Module.canvas).top);
  const rect = await page.evaluate(() => { const b = Module.canvas.getBoundingClientRect(); return [b.left, b.top, b.right, b.bottom]; });
  console.log(`web test: safe-area insets ${emulated ? 'emulated by Chromium' : 'set on the page'}: canvas ${rect} (top ${env})`);
  const inside = (p, what) => expect(p.x >= insets.left && p.x <= PHONE.width - insets.right &&
    p.y >= insets.top && p.y <= PHONE.height - insets.bottom, `${what} at ${JSON.stringify(p)} is outside the safe area`);
  expect(rect[1] >= insets.top && rect[3] <= PHONE.height - insets.bottom, `the canvas ${rect} runs into the insets`);
  for (const n of ['bPlay', 'bSettings', 'inputName']) inside(await at(page, n), n);
  fs.writeFileSync(path.join(OUT, 'home-insets.png'), await page.screenshot({ type: 'png' }));
  await startBattle(page);
  await waitFrames(page, 20, 'battle with insets');
  for (const n of ['moveJoystick', 'rotateJoystick', 'bShoot', 'bSound']) inside(await at(page, n), n);
  fs.writeFileSync(path.join(OUT, 'battle-insets.png'), await page.screenshot({ type: 'png' }));
  await page.close2();
}

// The phone, a small phone, a 3x phone and a tablet upright: drawn, at the capped
// density, multisampled by density; a phone sideways is asked to turn upright (in its
// language), a tablet sideways keeps the portrait game.
async function viewports() {
  const cases = [
    { name: 'small-phone', v: { width: 320, height: 568, deviceScaleFactor: 2 }, canvas: [568, 1136], samples: 2 },
    { name: 'phone-3x', v: { width: 390, height: 844, deviceScaleFactor: 3 }, canvas: [780, 1688], samples: 2 },
    { name: 'phone', v: { width: 360, height: 780, deviceScaleFactor: 1.5 }, canvas: [540, 1170], samples: 4 },
    { name: 'tablet', v: { width: 768, height: 1024, deviceScaleFactor: 2 }, samples: 2 },
    { name: 'phone-sideways', v: { width: 780, height: 360, deviceScaleFactor: 1.5 }, sideways: true },
    { name: 'phone-sideways-zh', v: { width: 780, height: 360, deviceScaleFactor: 1.5 }, sideways: true, lang: 'zh-CN' },
    { name: 'tablet-sideways', v: { width: 1024, height: 768, deviceScaleFactor: 2 }, samples: 2 },
  ];
  for (const c of cases) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.emulate({ viewport: { ...c.v, isMobile: true, hasTouch: true }, userAgent: PHONE_UA });
    await refuseFullScreen(page);
    if (c.lang) await page.evaluateOnNewDocument((l) => {
      Object.defineProperty(navigator, 'language', { get: () => l });
      Object.defineProperty(navigator, 'languages', { get: () => [l] });
    }, c.lang);
    page.log = [];
    page.on('console', (m) => page.log.push(m.text()));
    try {
      await page.goto(origin + '/', { waitUntil: 'load', timeout: WAIT_MS });
      await waitFrames(page, 30, c.name);
      const shot = await page.screenshot({ type: 'png' });
      fs.writeFileSync(path.join(OUT, `view-${c.name}.png`), shot);
      const s = await page.evaluate(() => ({ sideways: document.documentElement.classList.contains('sideways'),
        rotate: getComputedStyle(document.getElementById('rotate')).display !== 'none',
        text: document.querySelector('#rotate [data-text]').textContent,
        canvas: [Module.canvas.width, Module.canvas.height] }));
      const drawn = page.log.find((l) => /the page draws/.test(l)) || '';
      console.log(`web test: ${c.name}: canvas ${s.canvas}, ${drawn.replace(/.*the page draws/, 'draws')}, sideways ${s.sideways}`);
      expect(s.sideways === !!c.sideways && s.rotate === !!c.sideways, `${c.name}: the turn-upright screen ${JSON.stringify(s)}`);
      if (c.sideways) {
        const want = { 'zh-CN': '请竖握手机进行游戏' }[c.lang] || 'Turn your phone upright to play';
        expect(s.text === want, `${c.name}: "${s.text}"`);
        continue;
      }
      if (c.canvas) expect(s.canvas[0] === c.canvas[0] && s.canvas[1] === c.canvas[1], `${c.name}: canvas ${s.canvas}, not ${c.canvas}`);
      expect(new RegExp(`, ${c.samples} x multisampled`).test(drawn), `${c.name}: ${drawn}`);
      const { width, height, px } = decodePng(shot);
      const colours = new Set();
      for (let i = 0; i < px.length; i += 16) colours.add((px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3));
      expect(colours.size > 40, `${c.name}: ${width}x${height} picture with ${colours.size} colours: not drawn`);
      await expectAllGlyphs(page, c.name);
    } finally {
      await page.close();
      await context.close();
    }
  }
}


// Full screen on the first touch (where the browser allows it), the portrait
// orientation locked once there; a mouse click asks for neither, and only once a page.
async function fullScreenOnFirstTouch() {
  const stub = () => {
    window.tfAsked = [];
    Object.defineProperty(document, 'fullscreenEnabled', { get: () => true, configurable: true });
    Element.prototype.requestFullscreen = function (o) { tfAsked.push('fullscreen ' + (o && o.navigationUI)); return Promise.resolve(); };
    if (screen.orientation) screen.orientation.lock = (o) => { tfAsked.push('lock ' + o); return Promise.resolve(); };
  };
  const cases = [
    { how: 'mouse', asked: [] },
    { how: 'touch', asked: ['fullscreen hide', 'lock portrait'] },
  ];
  for (const c of cases) {
    const page = await openPage('', stub);
    await waitFrames(page, 20, 'home');
    for (let i = 0; i < 2; i++) {
      if (c.how === 'touch') await page.touchscreen.tap(180, 200);
      else await page.mouse.click(180, 200);
      await waitFrames(page, 3, c.how);
    }
    const asked = await page.evaluate(() => tfAsked);
    expect(JSON.stringify(asked) === JSON.stringify(c.asked), `${c.how}: asked ${JSON.stringify(asked)}, not ${JSON.stringify(c.asked)}`);
    await page.close();
  }
}

// Haptics through the Vibration API: the vibration switch of the settings panel is felt
// when it turns vibration on (a light impact, 25 ms), not when it turns it off.
async function haptics() {
  const page = await openPage('', () => {
    window.tfVibrations = [];
    navigator.vibrate = (p) => { window.tfVibrations.push(p); return true; };
  });
  await waitFrames(page, 20, 'home');
  const settings = await at(page, 'bSettings');
  await page.touchscreen.tap(settings.x, settings.y);
  await page.waitForFunction(() => { const n = JSON.parse(Module.tfProbe('tf_probe_node', 'bVibration')); return n.active && n.x !== undefined; },
    { timeout: WAIT_MS, polling: 100 });
  // The panel slides in: its switch is tapped once it stands still.
  for (let last = null, i = 0; i < 100; i++) {
    await waitFrames(page, 5, 'the settings panel open');
    const p = JSON.stringify(await at(page, 'bVibration'));
    if (p === last) break;
    last = p;
  }
  fs.writeFileSync(path.join(OUT, 'settings.png'), await page.screenshot({ type: 'png' }));
  const was = await pref(page, 'VIBRATION1');
  const felt = [];
  // Two turns of the switch. A press on a loaded machine sometimes does not reach the
  // switch (it is pressed again then): what is checked is what each turn is felt as.
  let stored = was;
  for (let i = 0; i < 2; i++) {
    const before = await page.evaluate(() => window.tfVibrations.length);
    for (let tries = 0; tries < 4; tries++) {
      const sw = await at(page, 'bVibration');
      await page.touchscreen.touchStart(sw.x, sw.y);
      await waitFrames(page, 2, 'the switch pressed');
      await page.touchscreen.touchEnd();
      await waitFrames(page, 5, 'the vibration switch');
      if ((await pref(page, 'VIBRATION1')) !== stored) break;
    }
    stored = await pref(page, 'VIBRATION1');
    felt.push({ on: stored === '1', calls: await page.evaluate((n) => window.tfVibrations.slice(n), before) });
  }
  console.log(`web test: vibration switch (stored ${was}): ${JSON.stringify(felt)}`);
  expect(felt[0].on !== felt[1].on, `the switch did not toggle: ${JSON.stringify(felt)}`);
  for (const f of felt) {
    expect(f.on ? f.calls.length === 1 && f.calls[0] === 25 : f.calls.length === 0,
      `vibration ${f.on ? 'on' : 'off'}: navigator.vibrate got ${JSON.stringify(f.calls)}`);
  }
  await page.close();
}

// Sound resumes after the page was hidden: a phone suspends the page's audio while it
// is in the background; shown again, it plays without another touch.
async function soundResumes() {
  // A phone's first touch as it comes: full screen allowed (its request can use up the
  // touch's activation in Chromium), and the game's sound device usually not open yet
  // (it opens with the first sound, in a frame after the touch). One touch, on Play
  // (whose battle sounds at once: a fixed spot of the home screen may hold no part on a
  // first launch's grid, and a touch there plays nothing), must start the sound.
  // The game's sound is an A/B sample: a player drawn into none of the sound samples
  // ("control", "ab-stats") hears nothing at all, by design, and a first launch lands
  // there about one time in three (the draw depends on the frames, a seed does not fix
  // it). Such a launch tests nothing here: a fresh first launch is opened instead.
  // Headless Chromium lets a context run without any touch; a phone does not. The stand-in
  // keeps the phone's rule: a context made outside a touch's handler starts suspended and
  // resumes only inside one (once it ran, it resumes at any time, as after the page was hidden).
  const phone = `
    Object.defineProperty(document, 'fullscreenEnabled', { get: () => true, configurable: true });
    (function () {
      var Native = window.AudioContext, resume = Native.prototype.resume;
      // Inside the handlers of a touch's end (where a phone lets a page start sound), not
      // after it: navigator.userActivation cannot tell, puppeteer's navigation sets it.
      var inTouch = false;
      ['touchend', 'click', 'keydown'].forEach(function (t) {
        window.addEventListener(t, function () {
          inTouch = true;
          setTimeout(function () { inTouch = false; }, 0);
        }, true);
      });
      var touching = function () { return inTouch; };
      var Phone = function (o) {
        var c = o === undefined ? new Native() : new Native(o);
        c.tfUnlocked = touching();
        if (!c.tfUnlocked) c.suspend();
        return c;
      };
      Phone.prototype = Native.prototype;
      Native.prototype.resume = function () {
        if (!this.tfUnlocked && !touching()) return Promise.resolve();
        this.tfUnlocked = true;
        return resume.call(this);
      };
      window.AudioContext = Phone;
    })();
`;
  let page = null;
  for (let launch = 1; ; launch++) {
    page = await openPage('', phone);
    await waitFrames(page, 20, 'home');
    const sample = await pref(page, 'QV_PLAYER_SAMPLE');
    console.log(`web test: launch ${launch}: A/B sample ${sample}`);
    if (/-ab-(OnlyMergeSound|CartoonishSound|NoMotorNoDrive|SoundBase)$/.test(sample)) break;
    await page.close();
    expect(launch < 8, `${launch} first launches all drew a silent sample`);
  }
  const states = () => page.evaluate(() => Object.values(AL.contexts || {}).map((c) => c.audioCtx.state));
  // The player's one touch: Play; the battle's sounds come in the frames after it.
  await page.waitForFunction(() => JSON.parse(Module.tfProbe('tf_probe_node', 'bPlay')).interactable,
    { timeout: WAIT_MS, polling: 100 });
  const before = await states();
  const play = await at(page, 'bPlay');
  await page.touchscreen.tap(play.x, play.y);
  await page.waitForFunction(() => Object.values(AL.contexts || {}).length > 0, { timeout: 30000, polling: 100 })
    .catch(async (e) => {
      fs.writeFileSync(path.join(OUT, 'sound-no-device.png'), await page.screenshot({ type: 'png' }));
      const d = await page.evaluate(() => JSON.stringify({ prepared: Module.tfSoundPrepared, frames: Module.tfFrames,
        al: typeof AL, play: JSON.parse(Module.tfProbe('tf_probe_node', 'bPlay')) }));
      throw new Error(`no sound device after the tap at ${JSON.stringify(play)}: ${d} (${e.message})\n` + page.log.slice(-30).join('\n'));
    });
  await page.waitForFunction(() => Object.values(AL.contexts).every((c) => c.audioCtx.state === 'running'),
    { timeout: 3000, polling: 100 }).catch(() => {});  // a resume settles asynchronously
  const first = await states();
  console.log(`web test: audio before a touch [${before}], after the first touch [${first}]`);
  expect(first.every((s) => s === 'running'), `the first touch did not start the sound: [${first}]`);
  const other = await page.browserContext().newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: WAIT_MS });
  await page.evaluate(() => Promise.all(Object.values(AL.contexts).map((c) => c.audioCtx.suspend())));
  const hidden = await states();
  await other.close();
  await page.bringToFront();
  await waitFrames(page, 10, 'shown again');
  await page.waitForFunction(() => Object.values(AL.contexts).every((c) => c.audioCtx.state === 'running'),
    { timeout: 10000, polling: 100 }).catch(() => {});
  const shown = await states();
  console.log(`web test: audio hidden ${hidden}, shown again ${shown}`);
  expect(hidden.every((s) => s === 'suspended'), `not suspended: ${hidden}`);
  expect(shown.length > 0 && shown.every((s) => s === 'running'), `sound did not resume: ${shown}`);
  await page.close();
}

// The screen kept awake in battle (Screen Wake Lock, a stand-in that lets go when the
// page is hidden, as browsers do): asked for at the battle's start, again when the page
// shows, let go on the way home.
async function wakeLockInBattle() {
  const page = await openPage('', () => {
    window.tfLocks = { asked: 0, released: 0, held: [] };
    const make = () => {
      const l = new EventTarget();
      l.released = false;
      l.release = async () => {
        if (l.released) return;
        l.released = true;
        tfLocks.released++;
        tfLocks.held = tfLocks.held.filter((x) => x !== l);
        l.dispatchEvent(new Event('release'));
      };
      return l;
    };
    Object.defineProperty(navigator, 'wakeLock', { value: { request: async () => {
      tfLocks.asked++; const l = make(); tfLocks.held.push(l); return l; } } });
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') tfLocks.held.slice().forEach((l) => l.release());
    });
  });
  const locks = () => page.evaluate(() => ({ asked: tfLocks.asked, released: tfLocks.released, held: tfLocks.held.length }));
  await waitFrames(page, 20, 'home');
  const home = await locks();
  await startBattle(page);
  await waitFrames(page, 5, 'battle');
  const battle = await locks();
  const other = await page.browserContext().newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: WAIT_MS });
  await other.close();
  await page.bringToFront();
  await waitFrames(page, 5, 'shown again');
  await page.waitForFunction(() => tfLocks.held.length === 1, { timeout: 10000, polling: 100 }).catch(() => {});
  const shown = await locks();
  const back = await at(page, 'bBack');
  await page.touchscreen.tap(back.x, back.y);
  await page.waitForFunction(() => !JSON.parse(Module.tfProbe('tf_probe_node', 'moveJoystick')).active,
    { timeout: WAIT_MS, polling: 200 });
  await waitFrames(page, 5, 'home again');
  const after = await locks();
  console.log(`web test: wake lock home ${JSON.stringify(home)}, battle ${JSON.stringify(battle)}, ` +
    `shown again ${JSON.stringify(shown)}, home again ${JSON.stringify(after)}`);
  expect(home.asked === 0, 'the home screen kept the screen awake');
  expect(battle.asked === 1 && battle.held === 1, `no wake lock in battle: ${JSON.stringify(battle)}`);
  expect(shown.asked === 2 && shown.held === 1, `no wake lock once shown again: ${JSON.stringify(shown)}`);
  expect(after.held === 0, `the wake lock outlived the battle: ${JSON.stringify(after)}`);
  await page.close();
}

// The nickname on a phone: a tap on the field focuses the page's hidden input (the
// phone's keyboard opens), its text (typed, composed by an IME, deleted) reaches the
// field, Return ends the edit, and the page scrolled nothing. iOS opens its keyboard
// only for a focus given inside the touch's own event: the focus must already be on
// the input while the tap's touchend is handled, not a frame later; a tap elsewhere
// must leave it alone.
async function nicknameKeyboard() {
  const page = await openPage();
  await waitFrames(page, 20, 'home');
  // Bubbling on the window: heard after the canvas's own handler, still inside the event.
  await page.evaluate(() => {
    window.tfFocusAtTouchEnd = [];
    window.addEventListener('touchend', () => tfFocusAtTouchEnd.push(document.activeElement && document.activeElement.id));
  });
  const field = await at(page, 'inputName');
  // Level with the field, at the screen's left edge: nothing there (the field sits in the
  // middle of the header, the menu button at its right).
  const beside = { x: 8, y: field.y };
  await page.touchscreen.tap(beside.x, beside.y);
  await waitFrames(page, 3, 'a tap beside the field');
  expect(!(await probe(page, 'inputName')).editing, 'a tap beside the field opened it');
  await page.touchscreen.tap(field.x, field.y);
  await page.waitForFunction(() => JSON.parse(Module.tfProbe('tf_probe_node', 'inputName')).editing,
    { timeout: WAIT_MS, polling: 100 });
  await waitFrames(page, 3, 'editing');
  const focus = await page.evaluate(() => document.activeElement && document.activeElement.id);
  expect(focus === 'typing', `the hidden input has no focus (${focus}): no keyboard would open`);
  const inEvent = await page.evaluate(() => tfFocusAtTouchEnd);
  console.log(`web test: focus inside the touchend: beside the field ${inEvent[0]}, on it ${inEvent[1]}`);
  expect(inEvent[0] !== 'typing', 'a tap beside the field focused the hidden input');
  expect(inEvent[1] === 'typing', `the focus came after the tap's event (${inEvent[1]}): iOS would show no keyboard`);
  const start = (await probe(page, 'inputName')).text;
  const cdp = await page.createCDPSession();
  // What a soft keyboard sends: committed text, then a Chinese IME's composition.
  await cdp.send('Input.insertText', { text: 'Ace' });
  await waitFrames(page, 3, 'typed');
  await cdp.send('Input.imeSetComposition', { text: 'tan', selectionStart: 3, selectionEnd: 3 });
  await waitFrames(page, 3, 'composing');
  const composing = (await probe(page, 'inputName')).text;
  await cdp.send('Input.insertText', { text: '坦克' });
  await waitFrames(page, 3, 'composed');
  const composed = (await probe(page, 'inputName')).text;
  await page.keyboard.press('Backspace');
  await waitFrames(page, 3, 'deleted');
  const deleted = (await probe(page, 'inputName')).text;
  await page.keyboard.press('Enter');
  await waitFrames(page, 5, 'done');
  const end = await probe(page, 'inputName');
  const after = await page.evaluate(() => ({ x: scrollX, y: scrollY, scale: visualViewport.scale,
    focus: document.activeElement && document.activeElement.id }));
  console.log(`web test: nickname "${start}" -> "${composing}" -> "${composed}" -> "${deleted}", editing ${end.editing}, ${JSON.stringify(after)}`);
  expect(composing === start + 'Ace', `typed text or a composition in progress reached the field: "${composing}"`);
  expect(composed === start + 'Ace坦克', `the composed text did not reach the field: "${composed}"`);
  expect(deleted === start + 'Ace坦', `a deletion did not reach the field: "${deleted}"`);
  expect(!end.editing && after.focus !== 'typing', `Return did not end the edit: ${JSON.stringify(end)} ${after.focus}`);
  expect(after.x === 0 && after.y === 0 && after.scale === 1, `the page moved: ${JSON.stringify(after)}`);
  fs.writeFileSync(path.join(OUT, 'nickname.png'), await page.screenshot({ type: 'png' }));
  await page.close();
}

// Two tabs on one save: the second says the game is open in another tab and runs
// nothing; "Play here" moves the game (the save handed over), and back again. With Web
// Locks, and without (a page over plain http has none: the tabs talk over a channel).
async function twoTabs() {
  for (const locks of [true, false]) await twoTabsOnce(locks);
}
async function twoTabsOnce(locks) {
  const context = await browser.createBrowserContext();
  const open = async () => {
    const page = await context.newPage();
    await page.emulate({ viewport: PHONE, userAgent: PHONE_UA });
    await refuseFullScreen(page);
    if (!locks) await page.evaluateOnNewDocument(() => {
      Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined });
    });
    page.log = [];
    page.on('console', (m) => page.log.push(m.text()));
    page.on('pageerror', (e) => page.log.push('PAGE ERROR: ' + e.message));
    await page.goto(origin + '/?dev', { waitUntil: 'load', timeout: WAIT_MS });
    return page;
  };
  const state = (page) => page.evaluate(() => ({ frames: (window.Module && Module.tfFrames) || 0, frozen: !!Module.tfFrozen,
    other: getComputedStyle(document.getElementById('othertab')).display !== 'none' }));
  // The grid as stored, once the chest has delivered what it held (Play waits for it).
  const grid = async (page) => {
    await page.waitForFunction(() => JSON.parse(Module.tfProbe('tf_probe_node', 'bPlay')).interactable &&
      ['', '[]'].includes(Module.tfProbe('tf_probe_pref', 'ChestQueue1')), { timeout: WAIT_MS, polling: 50 });
    return savedGrid(await pref(page, 'MergeGrid01'));
  };
  const addPart = async (page) => {
    await grid(page);
    const syncs = await page.evaluate(() => Module.tfSaveSyncs);
    await page.keyboard.press('c');
    await page.waitForFunction((s) => Module.tfSaveSyncs > s, { timeout: WAIT_MS }, syncs);
    return grid(page);
  };
  try {
    const a = await open();
    await waitFrames(a, 20, 'first tab');
    const gridA = await addPart(a);
    const b = await open();
    await new Promise((r) => setTimeout(r, 1500));
    const waiting = await state(b);
    fs.writeFileSync(path.join(OUT, 'other-tab.png'), await b.screenshot({ type: 'png' }));
    expect(waiting.other && waiting.frames === 0, `the second tab plays: ${JSON.stringify(waiting)}`);
    const text = await b.evaluate(() => document.getElementById('othertab').innerText);
    expect(/open in another tab/.test(text) && /Play here/.test(text), `the second tab says "${text}"`);
    await b.click('#othertab button');
    await waitFrames(b, 20, 'the game moved to the second tab');
    const moved = await state(a);
    expect(moved.frozen && moved.other, `the first tab still plays: ${JSON.stringify(moved)}`);
    const gridB = await grid(b);
    expect(JSON.stringify(gridB) === JSON.stringify(gridA), `the save did not move: ${JSON.stringify(gridA)} -> ${JSON.stringify(gridB)}`);
    const gridB2 = await addPart(b);
    // And back: the first tab starts again from the stored save.
    await a.bringToFront();
    await Promise.all([a.waitForNavigation({ waitUntil: 'load', timeout: WAIT_MS }), a.click('#othertab button')]);
    await waitFrames(a, 20, 'the game moved back');
    const back = await state(b);
    expect(back.frozen && back.other, `the second tab still plays: ${JSON.stringify(back)}`);
    const gridA2 = await grid(a);
    console.log(`web test: two tabs (${locks ? 'Web Locks' : 'no Web Locks'}): ${JSON.stringify(gridA)} -> ${JSON.stringify(gridB2)} -> ${JSON.stringify(gridA2)}`);
    expect(JSON.stringify(gridA2) === JSON.stringify(gridB2), `the save did not move back: ${JSON.stringify(gridA2)}`);
  } finally {
    await context.close();
  }
}

// A phone kills a background browser without warning. The whole browser (its process
// group) is killed with SIGKILL at random moments after merges, equips, unequips, new
// parts and the first launch's gift, then started again on the same profile: no part
// may be lost or doubled (the sum of 2^tier over the grid, the forge and the chest's
// queue is the one before or after the last change), and a change older than the
// save's sync interval must be there. The save is copied to IndexedDB at the end of
// the frame that changed it (one transaction per frame), so the interval is a frame
// plus IndexedDB's write: KEPT_AFTER_MS bounds it generously on a loaded machine.
//   TF_WEB_KILLS=N (default 30), TF_WEB_KILL_SEED=S replays a run's moments.
//   The kills run in three lanes at once (three browsers, three profiles), for time.
const KEPT_AFTER_MS = 700;
async function hardKills() {
  const kills = Number(process.env.TF_WEB_KILLS || 30), lanes = 3;
  const seed = Number(process.env.TF_WEB_KILL_SEED || (Date.now() % 100000));
  console.log(`web test: hard kills: ${kills} in ${lanes} lanes, seed ${seed}`);
  const counts = Array.from({ length: lanes }, (_, i) => Math.floor(kills / lanes) + (i < kills % lanes ? 1 : 0));
  const out = await Promise.all(counts.map((n, i) => killLane(n, seed + i * 7919, i)));
  for (let i = 0; i < lanes; i++) console.log(`web test: lane ${i} after each kill (change + delay: parts): ${out[i].join(' ')}`);
}
async function killLane(kills, seed, lane) {
  const random = () => { seed = (seed * 48271) % 2147483647; return seed / 2147483647; };
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tf-kill-'));
  const parts = async (page) => {
    const grid = JSON.parse((await pref(page, 'MergeGrid01')) || '{}');
    const tiers = [];
    for (const row of (grid.matrixSave || {}).listArrays || [])
      for (const c of row.listCells) if (!c.isEmpty && c.objectSave && c.objectSave.famillyType !== 0) tiers.push(c.objectSave.tier);
    const forge = [];
    for (let i = 0; i < 4; i++) {
      const v = await pref(page, 'ForgeSlotValue' + i);
      forge.push(v === '' ? -1 : Number(v));
    }
    const queue = JSON.parse((await pref(page, 'ChestQueue1')) || '[]').map((r) => r.tier);
    const sum = [...tiers, ...forge.filter((t) => t >= 0), ...queue].reduce((a, t) => a + 2 ** t, 0);
    return { sum, tiers, forge, queue, grid: savedGrid(JSON.stringify(grid)) };
  };
  const start = async () => {
    const args = ['--headless=new', ...SWIFTSHADER, '--no-first-run', '--disable-quic', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-default-apps', '--mute-audio',
      '--hide-crash-restore-bubble', `--user-data-dir=${profile}`];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    const b = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
      protocolTimeout: WAIT_MS, handleSIGINT: false, handleSIGTERM: false, handleSIGHUP: false });
    const page = (await b.pages())[0] || await b.newPage();
    await page.emulate({ viewport: PHONE, userAgent: PHONE_UA });
    await refuseFullScreen(page);
    page.log = [];
    page.on('console', (m) => page.log.push(m.text()));
    await page.goto(origin + '/?dev', { waitUntil: 'load', timeout: WAIT_MS });
    await waitFrames(page, 5, 'relaunch');
    return { b, page };
  };
  const kill = (b) => {
    const pid = b.process().pid;
    try { process.kill(-pid, 'SIGKILL'); } catch (e) { b.process().kill('SIGKILL'); }
    return new Promise((r) => { if (b.process().exitCode !== null || b.process().signalCode) r(); else b.process().once('exit', r); });
  };
  // A drag from one screen point to another, a frame a step.
  const drag = async (page, from, to) => {
    const t = page.touchscreen;
    await t.touchStart(from.x, from.y);
    await waitFrames(page, 2, 'press');
    for (let i = 1; i <= 8; i++) {
      await t.touchMove(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
      await waitFrames(page, 1, 'drag');
    }
    await t.touchEnd();
  };
  const SLOTS = ['canon', 'head', 'body', 'wheels'];
  // One change of the save, chosen among those the state allows; returns its name.
  const change = async (page, p) => {
    const cells = [];
    p.grid.forEach((row, y) => row.forEach((t, x) => cells.push({ x, y, t })));
    const full = cells.filter((c) => c.t >= 0), empty = cells.filter((c) => c.t < 0);
    const pairs = [];
    for (const a of full) for (const b of full) if (a !== b && a.t === b.t && a.t < 9) pairs.push([a, b]);
    const freeSlot = p.forge.findIndex((t) => t < 0), heldSlot = p.forge.findIndex((t) => t >= 0);
    const options = [];
    if (empty.length > 2) options.push('add', 'add');
    if (pairs.length) options.push('merge', 'merge');
    if (full.length && freeSlot >= 0) options.push('equip');
    if (heldSlot >= 0 && empty.length) options.push('unequip');
    if (!options.length) options.push('none');
    const what = options[Math.floor(random() * options.length)];
    const slot = (c) => at(page, `Slot ${c.x},${c.y}`);
    if (what === 'add') await page.keyboard.press(random() < 0.8 ? 'c' : 'v');
    else if (what === 'merge') { const [a, b] = pairs[Math.floor(random() * pairs.length)]; await drag(page, await slot(b), await slot(a)); }
    else if (what === 'equip') await drag(page, await slot(full[Math.floor(random() * full.length)]), await at(page, `ForgeSlot ${SLOTS[freeSlot]}`));
    else if (what === 'unequip') await drag(page, await at(page, `ForgeSlot ${SLOTS[heldSlot]}`), await slot(empty[0]));
    return what;
  };
  const seen = [];
  try {
    let run = await start();
    // The first launch: the chest's gift is on its way; killed during its delivery.
    let last = await parts(run.page);
    let lastChange = { what: 'gift', before: last.sum, after: null };
    for (let i = 0; i < kills; i++) {
      // The moment: right after the change, or well after the sync interval.
      const delay = random() < 0.5 ? Math.floor(random() * 250) : KEPT_AFTER_MS + Math.floor(random() * 400);
      await new Promise((r) => setTimeout(r, delay));
      const live = await parts(run.page);  // what the game holds when it dies
      await kill(run.b);
      run = await start();
      const now = await parts(run.page);
      const allowed = new Set([lastChange.before, lastChange.after, live.sum].filter((v) => v !== null));
      seen.push(`${lastChange.what}+${delay}ms:${now.sum}`);
      if (lastChange.before !== null) {
        expect(allowed.has(now.sum), `kill ${i + 1} (${lastChange.what}, ${delay} ms after): parts ${lastChange.before} -> ` +
          `${lastChange.after}, after the kill ${now.sum}: a part was lost or doubled ${JSON.stringify(now)}`);
      }
      if (delay >= KEPT_AFTER_MS && lastChange.what !== 'gift') {
        expect(JSON.stringify(now.grid) === JSON.stringify(live.grid) && JSON.stringify(now.forge) === JSON.stringify(live.forge),
          `kill ${i + 1}: a ${lastChange.what} ${delay} ms old was not kept: ${JSON.stringify(live)} -> ${JSON.stringify(now)}`);
      }
      // Next change once the chest has delivered what it held (Play waits for it).
      await run.page.waitForFunction(() => JSON.parse(Module.tfProbe('tf_probe_node', 'bPlay')).interactable &&
        ['', '[]'].includes(Module.tfProbe('tf_probe_pref', 'ChestQueue1')), { timeout: WAIT_MS, polling: 50 });
      last = await parts(run.page);
      const what = await change(run.page, last);
      await waitFrames(run.page, 2, 'the change');
      const after = await parts(run.page);
      lastChange = { what, before: last.sum, after: after.sum };
    }
    await kill(run.b);
    return seen;
  } catch (e) {
    throw new Error(`lane ${lane} (seed ${seed}) after ${seen.join(' ')}: ${e.message}`);
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

const server = await serve();
origin = `http://127.0.0.1:${server.address().port}`;
browser = await launch();
try {
  if (process.env.TF_WEB_ONLY) {
    const fns = { fullScreenOnFirstTouch, haptics, soundResumes, wakeLockInBattle, nicknameKeyboard, twoTabs, hardKills, installableAndCached, newBuildReplacesCache, serverEncodings, serverHostAndHttps, loadingProgress, noBrowserGestures, safeAreas, viewports, homeScreen, chinesePhone, dragMergeAndReload, battleTouch, mouseAndGamepad, hiddenPagePauses, noWebGL2, storageRefused, damagedSave, webRequests, bench };
    for (const n of process.env.TF_WEB_ONLY.split(',')) await test(n, fns[n]);
  } else if (BENCH) await bench();
  else {
    await test('home screen renders on a phone', homeScreen);
    await test('a Chinese phone gets Chinese in the page\'s fonts', chinesePhone);
    await test('a touch drag merges two parts; the save survives a reload', dragMergeAndReload);
    await test('a battle starts; both sticks and fire follow touches', battleTouch);
    await test('a mouse drags parts; a gamepad drives the sticks and fire', mouseAndGamepad);
    await test('a hidden page pauses the game and keeps its save', hiddenPagePauses);
    await test('a browser without WebGL2 is told so', noWebGL2);
    await test('storage refused: the game plays and says so', storageRefused);
    await test('a damaged stored save is moved aside', damagedSave);
    await test("web requests use the browser's fetch with the desktop's rules", webRequests);
    await test('installable; first visit compressed within 2.5 MB; a second visit downloads no game file', installableAndCached);
    await test('a new build replaces the offline copy; the old cache serves it nothing', newBuildReplacesCache);
    await test('the server sends each encoding the browser takes, and nothing outside the page', serverEncodings);
    await test('the server: --host 127.0.0.1 for this machine only, --https with a given certificate', serverHostAndHttps);
    await test('the loading bar moves over every download and leaves with the first frame', loadingProgress);
    await test('no zoom, pull-to-refresh, overscroll, selection or callout during play', noBrowserGestures);
    await test('buttons, sticks and texts inside emulated safe-area insets', safeAreas);
    await test('small phone, 3x phone, tablet; a phone sideways is asked to turn upright', viewports);
    await test('full screen and the portrait lock on the first touch, not on a click', fullScreenOnFirstTouch);
    await test('the vibration switch is felt through the Vibration API', haptics);
    await test('sound resumes when a hidden page shows again', soundResumes);
    await test('the screen is kept awake in battle only', wakeLockInBattle);
    await test("the phone's keyboard and IME type the nickname", nicknameKeyboard);
    await test('a second tab waits and can take the game over, and back', twoTabs);
    await test('the whole browser killed at random moments: no part lost or doubled', hardKills);
  }
} finally {
  await browser.close();
  server.close();
}
if (refused.length) {
  console.log('web test: FAIL the page asked for things outside this machine:\n' + refused.join('\n'));
  process.exit(1);
}
if (missing.length) {
  console.log('web test: FAIL the page asked for files it does not ship:\n' + missing.join('\n'));
  process.exit(1);
}
const failed = results.filter((r) => !r[1]);
if (failed.length) console.log('web test: FAILED: ' + failed.map((r) => r[0]).join('; '));
if (results.length) console.log(`web: ${results.length - failed.length} passed, ${failed.length} failed`);
process.exit(failed.length ? 1 : 0);
