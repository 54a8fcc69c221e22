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
import { spawnSync } from 'node:child_process';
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
  '.data': 'application/octet-stream' };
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

// Each test's page in a browser context of its own: its own storage, so every test
// starts as a first launch whatever ran before it.
async function openPage(query = '', before = null, on = browser) {
  const context = await on.createBrowserContext();
  const page = await context.newPage();
  const closePage = page.close.bind(page);
  page.close = async () => { await closePage(); await context.close(); };
  await page.emulate({ viewport: PHONE, userAgent: PHONE_UA });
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
  const page = await openPage('', () => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
    };
  });
  await new Promise((r) => setTimeout(r, 500));
  const shown = await page.evaluate(() => [getComputedStyle(document.getElementById('nowebgl')).display,
    document.getElementById('nowebgl').textContent, !!window.Module && !!Module.tfFrames]);
  expect(shown[0] !== 'none' && /WebGL 2/.test(shown[1]), 'no message for a browser without WebGL2');
  expect(!shown[2], 'the game ran without WebGL2');
  fs.writeFileSync(path.join(OUT, 'no-webgl2.png'), await page.screenshot({ type: 'png' }));
  await page.close();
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
      renderer: GLctx.getParameter(e ? e.UNMASKED_RENDERER_WEBGL : GLctx.RENDERER),
      frame: `${GLctx.drawingBufferWidth} x ${GLctx.drawingBufferHeight} at ${devicePixelRatio} device pixels a CSS pixel, ` +
        `${Math.min(4, GLctx.getParameter(GLctx.MAX_SAMPLES))} x multisampled` };
  });
  await page.evaluate(() => { window.tfFinishEachFrame = true; });
  await waitFrames(page, 160, 'home, finishing each frame');
  t.whole = await page.evaluate(() => Module.tfFrameMs.slice(-150));
  await page.close();
  return t;
}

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
  const bytes = ['tankfoundry.js', 'tankfoundry.wasm', 'tankfoundry.data', 'index.html']
    .map((f) => fs.statSync(path.join(PAGE_DIR, f)).size);
  const native = nativeMs.length ? median(nativeMs) : null;
  const ratio = (page) => `${(page / native).toFixed(2)}`;
  const lines = [
    `web bench: download ${(bytes.reduce((a, b) => a + b, 0) / 1e6).toFixed(2)} MB uncompressed (budget 8) ` +
      `= js ${(bytes[0] / 1e6).toFixed(2)} + wasm ${(bytes[1] / 1e6).toFixed(2)} + data ${(bytes[2] / 1e6).toFixed(2)} + html`,
    `web bench: navigation to the first drawn home frame ${(median(navigations) / 1000).toFixed(2)} s ` +
      `(median of 3, budget 3 s; each: ${navigations.map((n) => (n / 1000).toFixed(2)).join(', ')})`,
    `web bench: home frame in the page ${median(frameMs).toFixed(1)} ms median, p90 ${p90(frameMs).toFixed(1)} ms ` +
      '(the game\'s code and GL calls between two animation frames)',
    `web bench: animation frame interval ${median(intervalMs).toFixed(1)} ms median, p90 ${p90(intervalMs).toFixed(1)} ms`,
    `web bench: whole home frame in the page (code + GL + the renderer finished), SwiftShader ` +
      `${median(wholeMs).toFixed(1)} ms median, p90 ${p90(wholeMs).toFixed(1)} ms`,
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

const server = await serve();
origin = `http://127.0.0.1:${server.address().port}`;
browser = await launch();
try {
  if (process.env.TF_WEB_ONLY) {
    const fns = { homeScreen, chinesePhone, dragMergeAndReload, battleTouch, mouseAndGamepad, hiddenPagePauses, noWebGL2, storageRefused, damagedSave, webRequests, bench };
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
