// Browser tests of the game's page: Debian's chromium (headless, WebGL 1 on SwiftShader) driven
// by puppeteer-core, against a static server on 127.0.0.1 that this script starts and stops.
//
//   NODE_PATH=build/test/npm-web/node_modules \
//   node web/test/browser-test.mjs --site build/web/site --candy build/test/bin/candy [--only NAME]
//
// Tests (each runs alone with --only NAME):
//   offline       installable (manifest, icons); starts with the network off; a new build takes over whole
//   back          the back key closes the top window, else pauses; Quit on a first page says goodbye
//   tabs          two tabs share one save, live; progress never goes backwards
//   layout        level 12 on phones: no cell under the HUD or the tool bar, the outer rows take touches
//   layout-large  the same on tablets, a notched phone, and a phone held sideways asked to turn
//   rest          no frames drawn at rest, a change draws; the capped pixel ratio
//   menu          the main menu is drawn; the download's size; sound waits for the first gesture and
//                 follows the music switch; a lost WebGL context comes back
//   map           clicks reach PLAY and the level map, Esc and the browser's back button go back,
//                 a tap opens a level
//   frame         frame=WxH in the address: the canvas takes that size and the game lays out on it
//   phone         a phone in portrait: full screen at its capped pixel ratio, no scrolling, the first
//                 finger is the touch
//   mouse-play    level 1 won with the mouse
//   level-run     a scripted level run in the page ends in the same state dump, byte for byte, as the
//                 same run of the desktop program; its progress survives a reload; damaged entries
//                 of the store give a fresh start
// Frame times and the time to the first frame are printed, not checked.
import {spawnSync} from 'node:child_process';
import {createRequire} from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

import {runTests, scene, sleep, waitScene, withChromium} from './harness.mjs';

// puppeteer-core lives where ./test installed it (NODE_PATH), not beside this file.
const puppeteer = createRequire(import.meta.url)('puppeteer-core');

const here = path.dirname(fileURLToPath(import.meta.url));
const opts = {site: null, candy: null, only: null, chromium: process.env.CHROMIUM || '/usr/bin/chromium'};
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (opts.site) opts.site = path.resolve(opts.site);
if (!opts.site || !fs.existsSync(path.join(opts.site, 'candy.wasm'))) {
  console.error('browser-test: --site must name the built page (build/web/site)');
  process.exit(2);
}

// ---- the static server: the page, and this folder's files under /test/ -----------------------
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.txt': 'text/plain',
               '.webmanifest': 'application/manifest+json', '.png': 'image/png'};
// What the server serves as the site (a test of updates swaps it for another build).
let siteRoot = opts.site;
function serve() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let rel = decodeURIComponent(url.pathname);
    let root = siteRoot;
    if (rel.startsWith('/test/')) {
      root = here;
      rel = rel.slice('/test'.length);
    }
    let file = path.join(root, path.normalize(rel));
    if (!file.startsWith(root)) { res.writeHead(403); res.end(); return; }
    if (rel.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
      res.end(data);
    });
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// As on a phone: no sound before the player's first gesture.
const withBrowser = fn => withChromium(opts.chromium, fn, ['--autoplay-policy=user-gesture-required']);

async function openPage(browser, base, query = '', viewport = {width: 720, height: 1280, hasTouch: true}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.errors = [];
  page.on('pageerror', e => page.errors.push(e.message));
  page.on('console', m => { if (m.type() === 'error') page.errors.push(m.text()); });
  await page.goto(base + '/' + query);
  await waitRunning(page);
  return page;
}

async function waitRunning(page) {
  await page.waitForFunction(() => window.candyResult && window.candyResult.state !== 'loading', {timeout: 30000});
  const r = await page.evaluate(() => ({...window.candyResult, page: document.body.className,
                                          message: document.getElementById('status').textContent}));
  if (r.page === 'failed') throw new Error(r.message);
  return r;
}


// Mean and 95th percentile of the time between animation frames over `ms` milliseconds, and the
// game's own time per frame in stepping and drawing.
async function frameTimes(page, ms) {
  const t = await page.evaluate(ms => new Promise(resolve => {
    Module.ccall('candy_web_frame_stats', 'string');
    const t = [];
    let last = performance.now();
    const end = last + ms;
    function tick(now) {
      t.push(now - last);
      last = now;
      if (now < end) requestAnimationFrame(tick);
      else {
        t.sort((a, b) => a - b);
        resolve({mean: t.reduce((a, b) => a + b, 0) / t.length, p95: t[Math.floor(t.length * 0.95)], frames: t.length,
                 game: JSON.parse(Module.ccall('candy_web_frame_stats', 'string'))});
      }
    }
    requestAnimationFrame(tick);
  }), ms);
  t.text = `frame time mean ${t.mean.toFixed(1)} ms, 95% ${t.p95.toFixed(1)} ms over ${t.frames} frames ` +
           `(the game: ${t.game.stepMs} ms stepping, ${t.game.drawMs} ms drawing a frame)`;
  return t;
}

// ---- screenshots as pixels (Chromium writes 8-bit, non-interlaced RGB or RGBA PNGs) ------------
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unexpected PNG layout');
      channels = {2: 3, 6: 4}[data[9]];
      if (!channels) throw new Error('unexpected PNG colour type ' + data[9]);
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? line[x - channels] : 0, b = prev[x], c = x >= channels ? prev[x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      line[x] = (line[x] + pred) & 255;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 3; ++k) out[(y * width + x) * 4 + k] = line[x * channels + k];
      out[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return {width, height, at: (x, y) => [...out.subarray((y * width + x) * 4, (y * width + x) * 4 + 3)],
          colours: () => { const s = new Set(); for (let i = 0; i < out.length; i += 4 * 7) s.add(out.readUInt32BE(i)); return s.size; }};
}

async function shot(page, name) {
  const buf = await page.screenshot({type: 'png'});
  const dir = process.env.CANDY_BROWSER_SHOTS;
  if (dir) fs.writeFileSync(path.join(dir, name + '.png'), buf);
  return decodePng(buf);
}

// The average colour of a square around a point, as [r, g, b].
function around(img, x, y, r = 6) {
  const sum = [0, 0, 0];
  let n = 0;
  for (let dy = -r; dy <= r; ++dy)
    for (let dx = -r; dx <= r; ++dx) {
      const p = img.at(x + dx, y + dy);
      for (let k = 0; k < 3; ++k) sum[k] += p[k];
      ++n;
    }
  return sum.map(v => Math.round(v / n));
}

function check(cond, what) {
  if (!cond) throw new Error(what);
}

// ---- the level's layout on a screen ----------------------------------------------------------
// Design point (origin bottom-left) to page point, from the canvas's place and the visible size.
async function designToPage(page) {
  const g = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height,
            layout: JSON.parse(Module.ccall('candy_web_layout', 'string'))};
  });
  const k = g.width / g.layout.visible[0];
  g.at = (x, y) => [g.left + x * k, g.top + (g.layout.visible[1] - y) * k];
  g.k = k;
  return g;
}
const boardAt = async (page, r, c) => {
  const t = await page.evaluate((r, c) => Module.ccall('candy_web_board', 'string', ['number', 'number'], [r, c]), r, c);
  if (!t) return null;
  const [x, y, cell, idle] = t.split(' ').map(Number);
  return {x, y, cell, idle: idle === 1};
};
async function waitBoardIdle(page, ms = 30000) {
  const until = Date.now() + ms;
  while (!(await boardAt(page, 0, 0))?.idle) {
    if (Date.now() > until) throw new Error('the board never came to rest');
    await sleep(50);
  }
}

// The pieces a finger can move, from the content's table (key, ..., canMove in the fifth column).
const movable = new Set(fs.readFileSync(path.join(here, '../../assets/FileCSV/CandyGameObj.csv'), 'utf8')
  .split('\n').slice(1).map(l => l.split(',')).filter(f => f[4] === 'Y').map(f => f[0]));

// Every cell of the level on the screen lies below the HUD, above the tool bar and inside the
// canvas, and a finger on the centre of a cell of its first and last rows lands on that cell's piece.
async function checkBoardUncovered(page, what) {
  const state = JSON.parse(await page.evaluate(() => Module.ccall('candy_web_state', 'string')));
  const g = await designToPage(page);
  const {hud, bar, visible} = g.layout;
  check(hud && bar, `${what}: no HUD or tool bar drawn: ${JSON.stringify(g.layout)}`);
  check(hud[1] < hud[3] && hud[3] <= visible[1] + 1 && bar[1] >= -1,
        `${what}: the HUD or the tool bar lies off the screen: ${JSON.stringify(g.layout)}`);
  const spots = await page.evaluate(cells => cells.map(c => {
    const [x, y, cell] = Module.ccall('candy_web_board', 'string', ['number', 'number'], [c.row, c.col]).split(' ').map(Number);
    return {x, y, cell};
  }), state.cells.map(c => ({row: c.row, col: c.col})));
  let touched = 0;
  for (const [i, cell] of state.cells.entries()) {
    const p = spots[i], half = p.cell / 2;
    const where = `${what}: cell (${cell.row}, ${cell.col}) at ${p.x - half}..${p.x + half} x ${p.y - half}..${p.y + half}`;
    check(p.y + half <= hud[1] + 0.5, `${where} is under the HUD (its bottom at ${hud[1]})`);
    check(p.y - half >= bar[3] - 0.5, `${where} is under the tool bar (its top at ${bar[3]})`);
    check(p.x - half >= -0.5 && p.x + half <= visible[0] + 0.5, `${where} is off the screen's side`);
    // A finger on the top and the bottom row, where the HUD and the tool bar would take it.
    // Blockers (boxes) and caged pieces take no touch by the rules; every other piece does.
    if (cell.row !== 0 && cell.row !== state.rows - 1) continue;
    if (!cell.piece || !movable.has(cell.piece.kind) || cell.overlay) continue;
    const [px, py] = g.at(p.x, p.y);
    const finger = await page.touchscreen.touchStart(px, py);
    // The touch is taken in one of the game's next steps; the last touch's piece is another cell.
    const got = await page.evaluate((row, col) => new Promise(resolve => {
      const look = () => {
        const t = JSON.parse(Module.ccall('candy_web_layout', 'string')).touched;
        if ((t[0] === row && t[1] === col) || performance.now() > until) resolve(t);
        else requestAnimationFrame(look);
      };
      const until = performance.now() + 3000;
      look();
    }), cell.row, cell.col);
    await finger.end();
    check(got[0] === cell.row && got[1] === cell.col,
          `${where}: a finger on its centre (page ${px.toFixed(1)}, ${py.toFixed(1)}) took ${got}`);
    ++touched;
  }
  check(touched > 0, `${what}: no piece took a touch`);
  return g;
}

async function layoutOn(base, screens) {
  await withBrowser(async browser => {
    for (const s of screens) {
      const vp = {...s, isMobile: true, hasTouch: true};
      const what = `${s.width} x ${s.height}`;
      const page = await openPage(browser, base, '?level=12&seed=3', vp);
      await waitScene(page, 'CandyGameScene');
      await waitBoardIdle(page);
      const t0 = Date.now();
      const g = await checkBoardUncovered(page, what);
      console.log(`${what}: every cell clear of the HUD and the tool bar, the outer rows touched (${Date.now() - t0} ms)`);
      await shot(page, `layout-${s.width}x${s.height}`);
      // Upright screens are filled from edge to edge in height; the canvas never leaves the page.
      check(g.left >= 0 && g.top >= 0 && g.left + g.width <= s.width + 0.5 && g.top + g.height <= s.height + 0.5,
            `${what}: the canvas leaves the page: ${JSON.stringify(g)}`);
      check(Math.abs(g.height - s.height) < 1, `${what}: the canvas is ${g.height} tall`);
      check(page.errors.length === 0, `${what}: page errors: ` + page.errors.join('; '));
      await page.close();
    }
  });
}

// ---- the tests --------------------------------------------------------------------------------
// Design points (720 x 1280, origin bottom-left) are page pixels here: the page is 720 x 1280.
const PLAY = [360, 1280 - 560];
const MUSIC = [600, 1050];

const audio = page => page.evaluate(() => {
  const A = Module.candyAudio;
  return {running: !!(A.ctx && A.ctx.state === 'running'),
          music: A.want ? {file: A.want.file, paused: A.want.paused, playing: !!A.want.source} : null};
});
async function waitAudio(page, test, what) {
  const until = Date.now() + 10000;
  let a;
  while (Date.now() < until) {
    a = await audio(page);
    if (test(a)) return a;
    await sleep(100);
  }
  throw new Error(`${what}: ${JSON.stringify(a)}`);
}

// The desktop program headless on the save folder `work`/save; the text of its state dump `out`.
function runDesktop(work, args, out) {
  const p = spawnSync(opts.candy, ['--headless', '--profile', path.join(work, 'save'), ...args, '--dump-state', out],
                      {encoding: 'utf8', env: {...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy'}});
  check(p.status === 0, `candy ${args.join(' ')} failed (${p.status}): ${p.stderr.slice(-2000)}`);
  return fs.readFileSync(out, 'utf8');
}

const tests = {
  // Installed and offline: the manifest makes the page installable, the service worker starts it
  // with the network off, and a new build served later takes over whole at the next start, its
  // predecessor's cache dropped.
  async offline(base) {
    const next = fs.mkdtempSync(path.join(os.tmpdir(), 'candy-next-build-'));
    try {
      await withBrowser(async browser => {
        const page = await openPage(browser, base, '');
        await page.waitForFunction(() => navigator.serviceWorker.controller, {timeout: 30000});
        const manifest = await page.evaluate(() => fetch('candy.webmanifest').then(r => r.json()));
        check(manifest.display === 'fullscreen' && manifest.orientation === 'portrait' && manifest.theme_color &&
              manifest.icons.some(i => i.sizes === '512x512'), `the manifest is incomplete: ${JSON.stringify(manifest)}`);
        for (const icon of manifest.icons) {
          const png = decodePng(fs.readFileSync(path.join(opts.site, icon.src)));
          check(`${png.width}x${png.height}` === icon.sizes && png.colours() > 50, `icon ${icon.src} is not a ${icon.sizes} picture`);
        }
        const cdp = await page.createCDPSession();
        const inst = await cdp.send('Page.getInstallabilityErrors');
        check(inst.installabilityErrors.length === 0, `the page cannot be installed: ${JSON.stringify(inst)}`);

        // The network off: the game starts and plays from the cache.
        await page.setOfflineMode(true);
        await page.reload();
        const r = await waitRunning(page);
        await waitScene(page, 'CandymajorScene');
        console.log(`offline start: first frame ${Math.round(r.firstFrameMs)} ms after load`);
        await sleep(500);
        await page.mouse.click(PLAY[0], PLAY[1]);
        await waitScene(page, 'CandySelevtLevelScene');
        await page.setOfflineMode(false);

        // A new build on the server: cached whole, it takes over and the old cache goes; the next
        // start, with the network off again, is on the new build alone.
        fs.cpSync(opts.site, next, {recursive: true});
        fs.appendFileSync(path.join(next, 'candy-loader.js'), '\n// the next build\n');
        const sw = fs.readFileSync(path.join(next, 'candy-sw.js'), 'utf8');
        fs.writeFileSync(path.join(next, 'candy-sw.js'), sw.replace(/const BUILD = '[^']*'/, "const BUILD = 'next'"));
        siteRoot = next;
        await page.reload();
        await waitRunning(page);
        const until = Date.now() + 30000;
        let kept;
        while ((kept = await page.evaluate(() => caches.keys())).join() !== 'candy-next') {
          check(Date.now() < until, `the next build never took over: caches ${kept}`);
          await sleep(200);
        }
        await page.setOfflineMode(true);
        await page.reload();
        await waitRunning(page);
        const loader = await page.evaluate(() => fetch('candy-loader.js').then(r => r.text()));
        check(loader.includes('the next build'), 'the page did not start on the next build');
        await waitScene(page, 'CandymajorScene');
        check(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));
      });
    } finally {
      siteRoot = opts.site;
      fs.rmSync(next, {recursive: true, force: true});
    }
  },
  // The back key (the browser's back button and Esc alike) closes the window on top, else pauses
  // the level; on the menu it asks to leave, and Quit on the tab's first page says goodbye.
  async back(base) {
    await withBrowser(async browser => {
      const page = await openPage(browser, base, '?level=12&seed=3');  // a level without a lesson
      await waitScene(page, 'CandyGameScene');
      await waitBoardIdle(page);
      const paused = async want => {
        const until = Date.now() + 10000;
        let s;
        while (Date.now() < until) {
          s = await scene(page);
          if (s.includes('CandysuspendLayer') === want) return;
          await sleep(100);
        }
        throw new Error(`the pause window is ${want ? 'not open' : 'still open'}: ${s}`);
      };
      for (const [open, close] of [['history', 'escape'], ['escape', 'history']]) {
        const press = how => how === 'history' ? page.evaluate(() => history.back()) : page.keyboard.press('Escape');
        await press(open);
        await paused(true);
        await sleep(700);  // the window's entrance
        await press(close);
        await paused(false);
        await sleep(500);
      }
      check(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));

      // A tab that starts on the game (as one opened from the home screen): nothing before it.
      const cdp = await browser.target().createCDPSession();
      await cdp.send('Target.createTarget', {url: base + '/?first=1'});
      const menu = await (await browser.waitForTarget(t => t.url().includes('first=1'))).page();
      await menu.setViewport({width: 720, height: 1280});  // (a touch screen would reload the page)
      menu.errors = [];
      menu.on('pageerror', e => menu.errors.push(e.message));
      await waitRunning(menu);
      const h = await menu.evaluate(() => history.length);
      check(h === 2, `the tab has pages before the game (${h} entries)`);
      await waitScene(menu, 'CandymajorScene');
      await sleep(500);
      await menu.keyboard.press('Escape');
      await waitScene(menu, 'CandyHostDialog');
      await menu.evaluate(() => history.back());
      const until = Date.now() + 5000;
      while ((await scene(menu)).includes('CandyHostDialog')) {
        check(Date.now() < until, 'the back button did not close "Leave the game?"');
        await sleep(100);
      }
      await menu.keyboard.press('Escape');
      await waitScene(menu, 'CandyHostDialog');
      await menu.mouse.click(360 - 125, 1280 - (640 - 60));  // Quit
      await menu.waitForFunction(() => document.documentElement.classList.contains('thanks'), {timeout: 5000});
      const bye = await menu.evaluate(() => ({text: document.getElementById('thanks').innerText,
                                                state: window.candyResult.state, url: location.href}));
      check(/Thanks for playing/.test(bye.text) && bye.state === 'quit', `no goodbye: ${JSON.stringify(bye)}`);
      check(menu.errors.length === 0, 'page errors: ' + menu.errors.join('; '));
    });
  },
  // Two tabs share one save: tab B waits on the menu while tab A wins level 1; B learns of the
  // win at once, and a write of its own (the music switch) afterwards keeps it; a tab opened
  // later starts with the same progress as the desktop program after the same win.
  async tabs(base) {
    check(opts.candy && fs.existsSync(opts.candy), '--candy must name the desktop program');
    const script = path.join(here, 'level1-win.txt');
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'candy-tabs-'));
    try {
      const native = (args, out) => runDesktop(work, args, out);
      native(['--level', '1', '--seed', '5', '--script', script], path.join(work, 'run.json'));
      const nativeAfter = native(['--seed', '1', '--frames', '30'], path.join(work, 'after.json'));
      const profile = async page => JSON.parse(await page.evaluate(() => Module.ccall('candy_web_state', 'string'))).profile;

      await withBrowser(async browser => {
        const b = await openPage(browser, base, '?seed=1');
        await waitScene(b, 'CandymajorScene');
        const before = await profile(b);
        const a = await openPage(browser, base, '?level=1&seed=5&script=/test/level1-win.txt&fast=1');
        await a.waitForFunction(() => window.candyResult.state === 'ended', {timeout: 120000});
        const won = await profile(a);
        check(won.unlockedLevel > before.unlockedLevel, `tab A's win unlocked nothing: ${JSON.stringify(won)}`);
        const until = Date.now() + 5000;
        let seen;
        while ((seen = await profile(b)).unlockedLevel !== won.unlockedLevel) {
          check(Date.now() < until, `tab B never learnt of tab A's win: ${JSON.stringify(seen)}`);
          await sleep(100);
        }
        await b.bringToFront();
        await b.mouse.click(MUSIC[0], MUSIC[1]);
        await sleep(500);
        const c = await openPage(browser, base, '?seed=1&frames=30&dump=1');
        await c.waitForFunction(() => window.candyResult.state === 'ended', {timeout: 30000});
        const later = await c.evaluate(() => window.candyResult.dump);
        check(later === nativeAfter, `a tab opened after both lost progress:\n${later}\n---\n${nativeAfter}`);
        await b.bringToFront();  // a hidden tab draws no first frame
        await b.reload();
        await waitRunning(b);
        check((await profile(b)).unlockedLevel === won.unlockedLevel, 'tab B lost the win on a reload');
        for (const p of [a, b, c]) check(p.errors.length === 0, 'page errors: ' + p.errors.join('; '));
      });
    } finally {
      fs.rmSync(work, {recursive: true, force: true});
    }
  },
  // At rest (nothing moves, no finger down) the page draws no frames and its tab is nearly idle;
  // a touch that changes the picture draws again. The canvas is drawn at the pixel ratio capped
  // at 1.5 pixels a design point.
  async rest(base) {
    await withBrowser(async browser => {
      const page = await openPage(browser, base, '', {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
      const stats = () => page.evaluate(() => JSON.parse(Module.ccall('candy_web_frame_stats', 'string')));
      const cdp = await page.createCDPSession();
      await cdp.send('Performance.enable');
      const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find(m => m.name === 'TaskDuration').value;
      const still = async (what, waitFirst) => {
        const until = Date.now() + waitFirst;
        // Waits for the scene's own motions to end (a window's entrance, a flight), then counts.
        while ((await stats()).drawn > 0 && Date.now() < until) await sleep(500);
        const t0 = await busy();
        await sleep(5000);
        const s = await stats(), cpu = (await busy()) - t0;
        console.log(`${what} at rest: ${s.drawn} frames drawn in 5 s, ${s.frames} stepped; the tab busy ${(cpu * 1000).toFixed(0)} ms`);
        check(s.drawn === 0, `${what}: ${s.drawn} frames drawn in 5 s at rest`);
        check(s.frames > 0, `${what}: the game stopped stepping`);
      };
      await waitScene(page, 'CandymajorScene');
      const px = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
      check(px[0] === 1080 && px[1] === 2337, `the canvas is not capped at 1.5 pixels a point: ${px}`);
      // The level map: nothing on it moves once it is shown.
      const img = await shot(page, 'rest-menu');
      let sx = 0, sy = 0, n = 0;
      for (let y = 0; y < img.height; y += 3)
        for (let x = 0; x < img.width; x += 3) {
          const [r, g, b] = img.at(x, y);
          if (g > r + 60 && g > b + 60) { sx += x; sy += y; ++n; }
        }
      await page.touchscreen.tap(sx / n / 3, sy / n / 3);
      await waitScene(page, 'CandySelevtLevelScene');
      await still('the level map', 10000);
      // A change draws: a drag scrolls the map.
      const finger = await page.touchscreen.touchStart(195, 600);
      await finger.move(195, 400);
      await finger.end();
      await sleep(500);
      check((await stats()).drawn > 0, 'a drag on the map drew no frame');
      check(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));
    });
  },
  // Level 12 on every shape of screen players bring: the board is never under the HUD or the
  // tool bar and each cell takes its own touch (phones here, tablets in layout-large).
  async layout(base) {
    await layoutOn(base, [
      {width: 360, height: 640, deviceScaleFactor: 2},
      {width: 390, height: 844, deviceScaleFactor: 3},
      {width: 412, height: 915, deviceScaleFactor: 2.625},
      {width: 430, height: 932, deviceScaleFactor: 3},
      {width: 360, height: 840, deviceScaleFactor: 3},  // 9:21
    ]);
  },

  // Tablets upright and on their side; a notched phone keeps the game in its safe area; a phone
  // held sideways is asked to turn, and the game waits meanwhile.
  async 'layout-large'(base) {
    await layoutOn(base, [
      {width: 768, height: 1024, deviceScaleFactor: 2},
      {width: 1024, height: 1366, deviceScaleFactor: 2},
      {width: 1366, height: 1024, deviceScaleFactor: 2},  // a tablet on its side
    ]);
    await withBrowser(async browser => {
      // A notched phone: the canvas stands inside the safe area, the board still uncovered.
      const page = await browser.newPage();
      await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: {top: 47, bottom: 34, left: 0, right: 0}});
      page.errors = [];
      page.on('pageerror', e => page.errors.push(e.message));
      await page.goto(base + '/?level=12&seed=3');
      await waitRunning(page);
      await waitScene(page, 'CandyGameScene');
      await waitBoardIdle(page);
      const g = await checkBoardUncovered(page, 'notched 390 x 844');
      check(Math.abs(g.top - 47) < 1 && Math.abs(g.height - (844 - 47 - 34)) < 1,
            `the notched phone's canvas is not in its safe area: top ${g.top}, height ${g.height}`);

      // Turned on its side: the "turn your phone" screen, the game held; upright again, it goes on.
      const frames = async () => JSON.parse(await page.evaluate(() => Module.ccall('candy_web_state', 'string'))).frames;
      await page.setViewport({width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
      await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: {left: 47, right: 47, top: 0, bottom: 21}});
      await page.waitForFunction(() => document.documentElement.classList.contains('sideways'), {timeout: 5000});
      const turned = await page.evaluate(() => {
        const t = document.getElementById('turn');
        return {shown: getComputedStyle(t).display !== 'none', text: t.textContent,
                canvas: getComputedStyle(document.getElementById('canvas')).visibility};
      });
      check(turned.shown && /Turn your phone/.test(turned.text) && turned.canvas === 'hidden',
            `a phone on its side is not asked to turn: ${JSON.stringify(turned)}`);
      await sleep(300);
      const held = await frames();
      await page.touchscreen.tap(422, 195);
      await sleep(1000);
      check(await frames() === held, 'the game went on while the phone was on its side');
      await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
      await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: {top: 47, bottom: 34, left: 0, right: 0}});
      await page.waitForFunction(() => !document.documentElement.classList.contains('sideways'), {timeout: 5000});
      await sleep(500);
      check(await frames() > held, 'the game did not go on once the phone was upright again');
      await checkBoardUncovered(page, 'notched 390 x 844, turned back');
      check(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));
    });
  },
  async menu(base) {
    await withBrowser(async browser => {
      const page = await openPage(browser, base);
      const r = await page.evaluate(() => window.candyResult);
      await waitScene(page, 'CandymajorScene');
      await sleep(800);
      const times = await frameTimes(page, 2000);
      const size = f => fs.statSync(path.join(opts.site, f)).size;
      console.log(`candy.wasm + candy.data: ${((size('candy.wasm') + size('candy.data')) / 1e6).toFixed(1)} MB; ` +
                  `first frame ${Math.round(r.firstFrameMs)} ms after load; main menu ${times.text}`);
      const img = await shot(page, 'menu');
      check(img.width === 720 && img.height === 1280, `screenshot is ${img.width} x ${img.height}`);
      check(img.colours() > 500, `the menu shows only ${img.colours()} colours`);
      const [r0, g0, b0] = around(img, PLAY[0] - 130, PLAY[1]);  // the button left of its word
      check(g0 > r0 + 40 && g0 > b0 + 40, `no green PLAY button at ${PLAY}: rgb ${[r0, g0, b0]}`);

      // Sound waits for the first gesture; the music switch pauses and resumes the tune.
      const a = await audio(page);
      check(!a.running, 'sound started before any gesture');
      check(a.music && /bgm/.test(a.music.file) && !a.music.paused, 'no music asked for on the main menu: ' +
            JSON.stringify(a));
      await page.mouse.click(MUSIC[0], MUSIC[1]);
      await waitAudio(page, a => a.running && a.music && a.music.paused && !a.music.playing,
                      'the first tap (music off) did not start sound with the music paused');
      await page.mouse.click(MUSIC[0], MUSIC[1]);
      await waitAudio(page, a => a.music && !a.music.paused && a.music.playing, 'music on did not play the tune');

      // A lost WebGL context (a phone taking the GPU back) is drawn again once it returns.
      await page.evaluate(() => new Promise(resolve => {
        const lose = document.getElementById('canvas').getContext('webgl').getExtension('WEBGL_lose_context');
        lose.loseContext();
        setTimeout(() => { lose.restoreContext(); setTimeout(resolve, 1000); }, 300);
      }));
      const again = await shot(page, 'menu-restored');
      const [r2, g2, b2] = around(again, PLAY[0] - 130, PLAY[1]);
      check(g2 > r2 + 40 && g2 > b2 + 40, `no PLAY button after the context came back: rgb ${[r2, g2, b2]}`);
      check(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));
    });
  },

  async map(base) {
    await withBrowser(async browser => {
      const page = await openPage(browser, base);
      await waitScene(page, 'CandymajorScene');
      await sleep(500);
      await page.mouse.click(PLAY[0], PLAY[1]);
      await waitScene(page, 'CandySelevtLevelScene');
      await sleep(700);
      const times = await frameTimes(page, 1500);
      console.log(`level map ${times.text}`);
      const img = await shot(page, 'map');
      // The open level is the one pink button (the locked ones are grey): find it and tap it.
      let sx = 0, sy = 0, n = 0;
      for (let y = 150; y < 900; y += 2)
        for (let x = 0; x < 720; x += 2) {
          const [r, g, b] = img.at(x, y);
          if (r > 200 && g < 100 && b > 120 && b < 190) { sx += x; sy += y; ++n; }
        }
      check(n > 300, `no open level button on the map (${n} pink pixels)`);
      const level1 = [Math.round(sx / n), Math.round(sy / n)];
      // Esc and the browser's back button are the back key: each leads from the map to the menu.
      await page.keyboard.press('Escape');
      await waitScene(page, 'CandymajorScene');
      await sleep(500);
      await page.mouse.click(PLAY[0], PLAY[1]);
      await waitScene(page, 'CandySelevtLevelScene');
      await page.evaluate(() => history.back());
      await waitScene(page, 'CandymajorScene');
      check(await page.evaluate(() => window.candyResult.state) === 'running', 'the page left on the back button');
      await sleep(500);
      await page.mouse.click(PLAY[0], PLAY[1]);
      await waitScene(page, 'CandySelevtLevelScene');
      await sleep(500);
      // A touch screen's tap reaches the level too.
      await page.touchscreen.tap(level1[0], level1[1]);
      await waitScene(page, 'CandyGameScene', 20000);
      await sleep(2000);
      console.log(`level 1 ${(await frameTimes(page, 1500)).text}`);
      check(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));
    });
  },

  // A phone in portrait: the canvas fills the screen at the device's pixel ratio, a second finger
  // is ignored while the first is down, and a tap on PLAY opens the level map.
  // `frame=WxH` gives the canvas that size in CSS pixels whatever the window's, and the game lays
  // itself out on that shape: a tall phone in a desktop window, a landscape screen not narrowed to
  // the design's shape; a phone's shape on its side is asked to turn, and a bad frame is refused.
  async frame(base) {
    await withBrowser(async browser => {
      const vp = {width: 1400, height: 1000, hasTouch: true};
      for (const f of [{width: 390, height: 844}, {width: 1280, height: 720}]) {
        const what = `frame=${f.width}x${f.height}`;
        const page = await openPage(browser, base, `?level=12&seed=3&${what}`, vp);
        await waitScene(page, 'CandyGameScene');
        await waitBoardIdle(page);
        const g = await checkBoardUncovered(page, what);
        check(Math.abs(g.width - f.width) < 0.5 && Math.abs(g.height - f.height) < 0.5,
              `${what}: the canvas is ${g.width} x ${g.height}`);
        check(Math.abs(g.left - (vp.width - f.width) / 2) <= 1 && Math.abs(g.top - (vp.height - f.height) / 2) <= 1,
              `${what}: the canvas is not centred: left ${g.left}, top ${g.top}`);
        const [vw, vh] = g.layout.visible;
        check(Math.abs(vw / vh - f.width / f.height) < 0.005, `${what}: the game lays out a ${vw} x ${vh} screen`);
        console.log(`${what}: a ${g.width} x ${g.height} canvas, the game laid out on ${vw} x ${vh}, the board uncovered`);
        check(page.errors.length === 0, `${what}: page errors: ` + page.errors.join('; '));
        await page.close();
      }
      const page = await openPage(browser, base, '?level=12&seed=3&frame=844x390', vp);
      check(await page.evaluate(() => document.documentElement.classList.contains('sideways')),
            'frame=844x390: a phone on its side is not asked to turn');
      for (const bad of ['0x844', '390', '390x844x2', '390X844', '16385x100', '-390x844']) {
        await page.goto(`${base}/?level=12&frame=${encodeURIComponent(bad)}`);
        await page.waitForFunction(() => document.body.className === 'failed', {timeout: 10000});
        const said = await page.evaluate(() => document.getElementById('status').textContent);
        check(said.includes('frame must be WIDTHxHEIGHT'), `frame=${bad}: ${said}`);
      }
      await page.close();
    });
  },
  async phone(base) {
    await withBrowser(async browser => {
      const vp = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
      const page = await openPage(browser, base, '', vp);
      await waitScene(page, 'CandymajorScene');
      await sleep(800);
      const c = await page.evaluate(() => {
        const e = document.getElementById('canvas'), r = e.getBoundingClientRect();
        return {left: r.left, top: r.top, width: r.width, height: r.height, pixels: [e.width, e.height],
                scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight]};
      });
      check(c.left === 0 && c.top === 0 && c.width === 390 && c.height === 844,
            `the canvas does not fill the phone's screen: ${JSON.stringify(c)}`);
      // 3 pixels a point, capped at 1.5 pixels a design point (390 points are 720 design points).
      check(c.pixels[0] === 1080 && c.pixels[1] === 2337, `the canvas is not drawn at the capped pixel ratio: ${c.pixels}`);
      check(c.scroll[0] <= 390 && c.scroll[1] <= 844, `the page scrolls: ${c.scroll}`);
      // PLAY is the big green button; where it sits depends on the screen's shape.
      const img = await shot(page, 'phone');
      let sx = 0, sy = 0, n = 0;
      for (let y = 0; y < img.height; y += 3)
        for (let x = 0; x < img.width; x += 3) {
          const [r, g, b] = img.at(x, y);
          if (g > r + 60 && g > b + 60) { sx += x; sy += y; ++n; }
        }
      check(n > 500, `no PLAY button on the phone's screen (${n} green pixels)`);
      const play = [sx / n / 3, sy / n / 3];  // screenshot pixels to points
      const first = await page.touchscreen.touchStart(40, 60);
      await page.touchscreen.tap(play[0], play[1]);
      await sleep(700);
      check((await scene(page)).includes('CandymajorScene'), 'a second finger pressed PLAY while the first was down');
      await first.end();
      await sleep(300);
      await page.touchscreen.tap(play[0], play[1]);
      await waitScene(page, 'CandySelevtLevelScene');
      check(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));
    });
  },

  // Level 1 played to its end with the mouse, following the scripted run's list (the game runs
  // eight times faster than real time, to keep the test short).
  async 'mouse-play'(base) {
    await withBrowser(async browser => {
      const page = await openPage(browser, base, '?level=1&seed=5&speed=8');
      const state = async () => JSON.parse(await page.evaluate(() => Module.ccall('candy_web_state', 'string')));
      const board = async (r, c) => {
        const t = await page.evaluate((r, c) => Module.ccall('candy_web_board', 'string', ['number', 'number'], [r, c]), r, c);
        const [x, y, cell, idle] = t.split(' ').map(Number);
        return t ? {x, y, cell, idle: idle === 1} : null;
      };
      // Waits as the game counts time (the page may run slower than real time on a busy machine).
      const waitFrames = async n => {
        const until = (await state()).frames + n;
        while ((await state()).frames < until) await sleep(50);
      };
      const at = (x, y) => [x, 1280 - y];  // design point to page pixel
      for (const raw of fs.readFileSync(path.join(here, 'level1-win.txt'), 'utf8').split('\n')) {
        const w = raw.replace(/#.*/, '').trim().split(/\s+/);
        if (!w[0]) continue;
        if (w[0] === 'wait') await waitFrames(Math.round(Number(w[1]) * 60));
        else if (w[0] === 'down' || w[0] === 'up') {
          await page.mouse.move(...at(Number(w[1]), Number(w[2])));
          await (w[0] === 'down' ? page.mouse.down() : page.mouse.up());
          await waitFrames(1);
        } else if (w[0] === 'wait-idle') {
          const until = Date.now() + 60000;
          while (!(await board(0, 0))?.idle) {
            if (Date.now() > until) throw new Error('the board never came to rest');
            await sleep(30);
          }
        } else if (w[0] === 'swap') {
          const r = Number(w[1]), c = Number(w[2]);
          const p = await board(r, c);
          check(p, 'no board on the screen');
          const d = {up: [0, 1], down: [0, -1], left: [-1, 0], right: [1, 0]}[w[3]];
          await page.mouse.move(...at(p.x, p.y));
          await page.mouse.down();
          await page.mouse.move(...at(p.x + d[0] * p.cell, p.y + d[1] * p.cell), {steps: 4});
          await page.mouse.up();
          await waitFrames(2);
        }
        if ((await state()).attempt?.state === 'won') break;
      }
      const until = Date.now() + 120000;
      let s;
      while ((s = await state()).attempt?.state !== 'won') {
        check(Date.now() < until, `level 1 did not end in a win: ${JSON.stringify(s.attempt)}`);
        await sleep(200);
      }
      console.log(`level 1 won with the mouse: score ${s.attempt.score}, ${s.attempt.stars} stars, ${s.frames} frames`);
      check(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));
    });
  },

  async 'level-run'(base) {
    check(opts.candy && fs.existsSync(opts.candy), '--candy must name the desktop program');
    const script = path.join(here, 'level1-win.txt');
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'candy-native-'));
    try {
      const native = (args, out) => runDesktop(work, args, out);
      const nativeRun = native(['--level', '1', '--seed', '5', '--script', script], path.join(work, 'run.json'));
      const nativeAfter = native(['--seed', '1', '--frames', '30'], path.join(work, 'after.json'));
      fs.rmSync(path.join(work, 'save'), {recursive: true, force: true});
      const nativeFresh = native(['--seed', '1', '--frames', '30'], path.join(work, 'fresh.json'));
      check(/"state": "won"/.test(nativeRun), 'the scripted run does not win level 1 natively');

      await withBrowser(async browser => {
        const page = await openPage(browser, base, '?level=1&seed=5&script=/test/level1-win.txt&dump=1&fast=1');
        await page.waitForFunction(() => window.candyResult.state === 'ended', {timeout: 120000});
        const r = await page.evaluate(() => window.candyResult);
        check(r.status === 0, `the page's run ended with status ${r.status}`);
        if (r.dump !== nativeRun) {
          fs.writeFileSync(path.join(work, 'page.json'), r.dump || '');
          const a = nativeRun.split('\n'), b = (r.dump || '').split('\n');
          const i = a.findIndex((l, k) => l !== b[k]);
          throw new Error(`the page's state dump differs from the desktop's at line ${i + 1}: ` +
                          `desktop "${a[i]}", page "${b[i]}"`);
        }
        // What the run saved is in the browser's storage.
        await page.goto(base + '/?seed=1&frames=30&dump=1');
        await waitRunning(page);
        await page.waitForFunction(() => window.candyResult.state === 'ended', {timeout: 30000});
        const after = await page.evaluate(() => window.candyResult.dump);
        check(after === nativeAfter, `after a reload the page's progress differs from the desktop's:\n${after}\n---\n${nativeAfter}`);

        // Damaged entries are kept aside and read as missing: with all of them damaged the game
        // starts afresh, as the desktop does with a damaged store.
        const kept = await page.evaluate(() => {
          const keys = Object.keys(localStorage).filter(k => k.startsWith('candy-settings:'));
          keys.forEach((k, i) => localStorage.setItem(k, i % 2 ? 'torn' : 'i12x'));
          return keys.length;
        });
        check(kept > 5, `the run left only ${kept} entries in the browser's store`);
        await page.reload();
        await waitRunning(page);
        await page.waitForFunction(() => window.candyResult.state === 'ended', {timeout: 30000});
        const fresh = await page.evaluate(() => ({dump: window.candyResult.dump,
                                                   aside: Object.keys(localStorage).filter(k => k.startsWith('candy-settings-corrupt:')).length}));
        check(fresh.dump === nativeFresh, `a damaged store did not give a fresh start:\n${fresh.dump}`);
        check(fresh.aside === kept, `${fresh.aside} of ${kept} damaged entries were kept aside`);
        page.errors = page.errors.filter(e => !/unreadable/.test(e));
        check(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));
      });
    } finally {
      fs.rmSync(work, {recursive: true, force: true});
    }
  },
};

const server = await serve();
const base = `http://127.0.0.1:${server.address().port}`;
const status = await runTests(tests, base, opts.only, !!process.env.CANDY_TEST_STACKS);
server.close();
process.exit(status);
