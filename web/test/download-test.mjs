// Browser tests of what the page downloads: Debian's chromium driven by puppeteer-core against a
// static server on 127.0.0.1 that compresses with gzip, as a web host does.
//
//   NODE_PATH=build/test/npm-web/node_modules node web/test/download-test.mjs --site build/web/site [--only NAME]
//
// Tests: progress (the loading bar counts the whole download up to 100% and says how much has
// arrived; the download's size, file by file, and the first frame on a "Fast 4G" line are printed,
// not checked: bench/web-download.sh holds them to their goal), sounds (the browser decodes every
// sound of the sound table; the music loops decode to their encoded length, so they loop without a
// gap), glyphs (the screens a player meets draw every character with the page's font).
import {createRequire} from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {runTests, sleep, waitScene, withChromium} from './harness.mjs';

const puppeteer = createRequire(import.meta.url)('puppeteer-core');

const opts = {site: null, only: null, chromium: process.env.CHROMIUM || '/usr/bin/chromium'};
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (opts.site) opts.site = path.resolve(opts.site);
if (!opts.site || !fs.existsSync(path.join(opts.site, 'candy.wasm'))) {
  console.error('download-test: --site must name the built page (build/web/site)');
  process.exit(2);
}

// ---- the server: every file gzipped when the browser accepts it; bytes sent are counted -------
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json'};
const sent = new Map();  // path -> bytes on the wire
function serve() {
  const packed = new Map();
  const server = http.createServer((req, res) => {
    let rel = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.join(opts.site, path.normalize(rel));
    if (!file.startsWith(opts.site + path.sep)) { res.writeHead(403); res.end(); return; }
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      const headers = {'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store'};
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        if (!packed.has(file)) packed.set(file, zlib.gzipSync(data, {level: 9}));
        data = packed.get(file);
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = data.length;
      sent.set(rel, (sent.get(rel) || 0) + data.length);
      res.writeHead(200, headers);
      res.end(data);
    });
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const withBrowser = fn => withChromium(opts.chromium, fn);

async function openPage(browser, url, setup = async () => {}) {
  const page = await browser.newPage();
  await page.setViewport({width: 720, height: 1280, hasTouch: true});
  page.errors = [];
  page.log = [];
  page.on('pageerror', e => page.errors.push(e.message));
  page.on('console', m => {
    page.log.push(m.text());
    if (m.type() === 'error') page.errors.push(m.text());
  });
  await setup(page);
  await page.goto(url);
  await page.waitForFunction(() => window.candyResult && window.candyResult.state !== 'loading', {timeout: 60000});
  const r = await page.evaluate(() => ({...window.candyResult, page: document.body.className,
                                          message: document.getElementById('status').textContent}));
  if (r.page === 'failed') throw new Error(r.message);
  return page;
}


// The samples an MP3 holds once the encoder's delay and padding are dropped, from the info frame
// ("Xing"/"Info" with LAME's extension) at its start; null without one.
function encodedSamples(d) {
  if (d[0] !== 0xff || (d[1] & 0xe6) !== 0xe2) return null;
  const perFrame = ((d[1] >> 3) & 3) === 3 ? 1152 : 576;
  let tag = -1;
  for (const id of ['Xing', 'Info']) { const i = d.indexOf(id); if (i >= 0 && (tag < 0 || i < tag)) tag = i; }
  if (tag < 0) return null;
  const flags = d.readUInt32BE(tag + 4);
  if (!(flags & 1)) return null;
  const frames = d.readUInt32BE(tag + 8);
  const p = tag + 12 + (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
  if (d.toString('latin1', p, p + 4) !== 'LAME') return null;
  const delay = (d[p + 21] << 4) | (d[p + 22] >> 4), padding = ((d[p + 22] & 15) << 8) | d[p + 23];
  return frames * perFrame - delay - padding;
}

function check(cond, what) {
  if (!cond) throw new Error(what);
}
const mb = n => (n / 1e6).toFixed(2);

const tests = {
  async progress(base) {
    await withBrowser(async browser => {
      sent.clear();
      let texts = [];
      // Without the service worker: its own fetches of the build's files are not throttled and
      // would fill the cache under the page's feet, so the bar would jump.
      const page = await openPage(browser, base + '/?offline=0', async p => {
        await p.emulateNetworkConditions(puppeteer.PredefinedNetworkConditions['Fast 4G']);
        // What the loading line says, every time it changes, until the game runs.
        await p.evaluateOnNewDocument(() => {
          window.candyStatusTexts = [];
          new MutationObserver(() => {
            const s = document.getElementById('status');
            if (s) window.candyStatusTexts.push(s.textContent);
          }).observe(document, {subtree: true, childList: true, characterData: true});
        });
      });
      const r = await page.evaluate(() => ({first: window.candyResult.firstFrameMs, d: window.candyDownload,
                                             texts: window.candyStatusTexts}));
      texts = r.texts;
      const files = [...sent.entries()].sort((a, b) => b[1] - a[1]);
      const total = files.reduce((n, f) => n + f[1], 0);
      console.log(`download: ${mb(total)} MB gzipped in ${files.length} files (` +
                  files.map(([f, n]) => `${f.slice(1)} ${mb(n)}`).join(', ') + `); ` +
                  `first frame ${Math.round(r.first)} ms after load on "Fast 4G"`);
      console.log(`candy-download-gzipped-bytes ${total}`);
      check(sent.has('/candy.wasm') && sent.has('/candy.data'), `the page did not fetch the game and its content: ${[...sent.keys()]}`);
      check(r.d && r.d.percent === 100, `the bar did not reach 100%: ${JSON.stringify(r.d)}`);
      check(r.d.loaded === r.d.total, `the bar counted ${r.d.loaded} of ${r.d.total} bytes`);
      // wasm and data both arrive in pieces on this line, so the bar must have moved in steps.
      check(r.d.shown.length >= 3 && r.d.shown[0] < 100, `the bar jumped: ${r.d.shown}`);
      check(r.d.shown.every((p, i) => i === 0 || p > r.d.shown[i - 1]), `the bar went back: ${r.d.shown}`);
      const line = texts.find(t => /^Loading… \d+% \(\d+\.\d of \d+\.\d MB\)$/.test(t));
      check(line, `the loading line never said how much had arrived: ${JSON.stringify(texts.slice(0, 5))}`);
      check(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));
    });
  },

  async sounds(base) {
    await withBrowser(async browser => {
      const page = await openPage(browser, base + '/');
      const decoded = await page.evaluate(async () => {
        const table = JSON.parse(new TextDecoder().decode(Module.FS.readFile('/assets/FileJSON/audio.json')));
        const out = [];
        for (const e of table.soundUrl) {
          const [key, file] = Object.entries(e)[0];
          const bytes = Module.FS.readFile('/assets/' + file);
          // At the files' own rate nothing is resampled, so lengths are the encoded ones.
          const ctx = new OfflineAudioContext(1, 1, 22050);
          try {
            const buf = await ctx.decodeAudioData(bytes.slice().buffer);
            out.push({key, file, samples: buf.length, bytes: bytes.length, head: Array.from(bytes.slice(0, 256))});
          } catch (err) {
            out.push({key, file, error: String(err), bytes: bytes.length});
          }
        }
        return out;
      });
      check(decoded.length > 10, `only ${decoded.length} sounds in the table`);
      const bad = decoded.filter(d => d.error || !(d.samples > 0));
      check(bad.length === 0, 'sounds the browser cannot decode: ' + JSON.stringify(bad));
      for (const d of decoded.filter(d => /^bgm/.test(d.key))) {
        const samples = encodedSamples(Buffer.from(d.head));
        check(samples && d.samples === samples, `${d.file} decodes to ${d.samples} samples, encoded ${samples}: ` +
              'the loop would have a gap');
      }
      const total = decoded.reduce((n, d) => n + d.bytes, 0);
      console.log(`sounds: ${decoded.length} decoded, ${mb(total)} MB`);
    });
  },

  async glyphs(base) {
    await withBrowser(async browser => {
      const missing = [];
      for (const query of ['', '?gallery=1', '?level=1']) {
        const page = await openPage(browser, base + '/' + query);
        await sleep(2500);
        missing.push(...page.log.filter(t => /no glyph/.test(t)).map(t => `${query || 'menu'}: ${t}`));
        if (query === '') {
          // Through PLAY to the level map and its texts.
          await page.mouse.click(360, 980);
          await waitScene(page, 'CandylevelScene').catch(() => {});
          await sleep(1500);
          missing.push(...page.log.filter(t => /no glyph/.test(t)).map(t => `map: ${t}`));
        }
        await page.close();
      }
      check(missing.length === 0, 'characters drawn without a glyph: ' + [...new Set(missing)].join('; '));
    });
  },
};

const server = await serve();
const base = `http://127.0.0.1:${server.address().port}`;
const status = await runTests(tests, base, opts.only);
server.close();
process.exit(status);
