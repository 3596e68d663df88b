// The editor's catalogue panel in a real browser: the level browser, changes to the catalogue as
// a whole (files, max_level and the tutorial list in step, one confirmation, one undo, candy-lint
// clean after), the chart's bars and a batch simulation.
//
// Environment: EDITOR, LINT, ASSETS (the built content tree), WORK (scratch), REPO (for the
// difficulty report), CHROMIUM (default /usr/bin/chromium).
'use strict';

const assert = require('assert');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { spawn, spawnSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const { EDITOR, LINT, WORK, REPO } = process.env;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const hash = (p) => crypto.createHash('sha1').update(fs.readFileSync(p)).digest('hex');

function freshContent() {
  fs.rmSync(WORK, { recursive: true, force: true });
  const assets = path.join(WORK, 'assets');
  fs.cpSync(process.env.ASSETS, assets, { recursive: true, dereference: true });
  // The difficulty report sits beside the content tree as in the repository.
  fs.mkdirSync(path.join(WORK, 'docs/levels'), { recursive: true });
  fs.copyFileSync(path.join(REPO, 'docs/levels/report.json'), path.join(WORK, 'docs/levels/report.json'));
  return assets;
}

function state(assets) {
  const out = {};
  for (const dir of ['gameLevel', 'FileJSON', 'FileCSV'])
    for (const name of fs.readdirSync(path.join(assets, dir)).sort()) {
      const p = path.join(assets, dir, name);
      if (fs.statSync(p).isFile()) out[`${dir}/${name}`] = hash(p);
    }
  return out;
}

const maxLevel = (assets) => +fs.readFileSync(path.join(assets, 'FileCSV/Candyconfig.csv'), 'utf8').match(/^max_level,(\d+)/m)[1];
const tutorialList = (assets) => JSON.parse(fs.readFileSync(path.join(assets, 'FileJSON/tutorial.json'), 'utf8')).CandyTutorialLevelID;
const tut = (n) => `FileJSON/tutorial_${String(n).padStart(4, '0')}.json`;

const { assertLintsClean } = require('./known_lint');
const lintClean = (assets, moved) => assertLintsClean(LINT, assets, moved);

function startEditor(assets) {
  const child = spawn(EDITOR, ['--assets', assets, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    child.on('exit', (code) => reject(new Error(`candy-editor exited with ${code}: ${out}`)));
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve({ child, url: m[0] });
    });
  });
}

async function waitFor(page, fn, what, arg) {
  for (let i = 0; i < 600; i++) {
    if (await page.evaluate(fn, arg)) return;
    await sleep(100);
  }
  throw new Error(`never happened: ${what}; status: ${await page.$eval('#cat-status', (e) => e.textContent)}`);
}

async function select(page, numbers) {
  await page.$$eval('#cat-levels .cat-card', (cards, ns) => {
    for (const c of cards) c.querySelector('input').checked = ns.includes(+c.dataset.number);
  }, numbers);
}

// Clicks a button that asks once; returns the questions asked.
async function confirmed(page, button, doneText) {
  const asked = [];
  const onDialog = async (d) => { asked.push(d.message()); await d.accept(); };
  page.on('dialog', onDialog);
  await page.$eval('#cat-status', (e) => { e.textContent = ''; });
  await page.click(button);
  await waitFor(page, (t) => document.getElementById('cat-status').textContent.includes(t), doneText, doneText);
  page.off('dialog', onDialog);
  return asked;
}

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

test('the browser shows every level with its thumbnail, goal, limit, episode, measured difficulty and checks', async ({ page }) => {
  const cards = await page.$$eval('#cat-levels .cat-card', (cs) => cs.map((c) => ({ n: +c.dataset.number, text: c.textContent })));
  assert.strictEqual(cards.length, 99);
  const l21 = cards.find((c) => c.n === 21).text;
  for (const part of ['Level 21 · tutorial', 'collect 16 A, 16 B', 'moves', 'Ice and cages', 'checks pass']) assert.ok(l21.includes(part), `${part} in ${l21}`);
  assert.match(l21, /\d+ % (easy|medium|hard|very hard)/);
  // Thumbnails are drawn with the game's pictures: not blank, not one flat colour.
  const colours = await page.$eval('#cat-levels .cat-card[data-number="21"] canvas', (cv) => {
    const d = cv.getContext('2d').getImageData(0, 0, cv.width, cv.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 7) seen.add(`${d[i] >> 4},${d[i + 1] >> 4},${d[i + 2] >> 4},${d[i + 3] >> 6}`);
    return seen.size;
  });
  assert.ok(colours > 20, `thumbnail has ${colours} colours`);
  assert.match(await page.$eval('#cat-problems', (e) => e.textContent), /agree/);
  // The chart: a bar per measured level and the designed curve.
  assert.strictEqual((await page.$$('#cat-chart .cat-bar')).length, 99);
  assert.ok(await page.$('#cat-chart polyline'));
});

test('moving three levels renumbers files, tutorials and the list in step, lints clean, and one undo takes it back', async ({ page, assets }) => {
  const before = state(assets);
  const max = maxLevel(assets);
  // The editing history the page keeps per level number goes with its level.
  const history = (n) => page.evaluate((k) => localStorage.getItem(k), `candy-editor-history-${n}`);
  await page.evaluate(() => localStorage.setItem('candy-editor-history-3', '{"marker":3}'));
  await select(page, [3, 4, 5]);
  await page.$eval('#cat-before', (e) => { e.value = '10'; });
  const asked = await confirmed(page, '#cat-move', 'one undo');
  assert.strictEqual(await history(7), '{"marker":3}');
  assert.notStrictEqual(await history(3), '{"marker":3}');
  assert.strictEqual(asked.length, 1, 'one confirmation');
  assert.match(asked[0], /move levels 3, 4, 5 before level 10/);
  const now = state(assets);
  // Old 6..9 come first, then old 3..5: the three end as 7, 8, 9.
  const to = { 3: 7, 4: 8, 5: 9, 6: 3, 7: 4, 8: 5, 9: 6 };
  for (const [a, b] of Object.entries(to)) {
    assert.strictEqual(now[`gameLevel/${b}.json`], before[`gameLevel/${a}.json`], `level ${a} is now ${b}`);
    assert.strictEqual(now[tut(b)], before[tut(a)], `tutorial of ${a} is now that of ${b}`);
  }
  assert.strictEqual(now['gameLevel/10.json'], before['gameLevel/10.json']);
  assert.strictEqual(maxLevel(assets), max);
  const list = tutorialList(assets);
  for (let n = 1; n <= 11; n++) assert.ok(list.includes(n), `level ${n} keeps a tutorial`);
  assert.ok(!Object.keys(now).some((f) => f.includes('catalogue')), 'no stage or journal left');
  lintClean(assets);
  assert.match(await page.$eval('#cat-problems', (e) => e.textContent), /agree/);

  const undo = await confirmed(page, '#cat-undo', 'took back');
  assert.strictEqual(undo.length, 1);
  assert.deepStrictEqual(state(assets), before);
  assert.strictEqual(await history(3), '{"marker":3}');
});

test('deleting a level shifts the rest down, lowers max_level, and the page follows the edited level', async ({ page, assets }) => {
  const before = state(assets);
  const max = maxLevel(assets);
  await page.evaluate(() => open(5, false));
  await waitFor(page, () => window.editor.number === 5, 'level 5 open');
  await select(page, [2]);
  await confirmed(page, '#cat-delete', 'one undo');
  const now = state(assets);
  assert.strictEqual(now['gameLevel/2.json'], before['gameLevel/3.json']);
  assert.strictEqual(now['gameLevel/98.json'], before['gameLevel/99.json']);
  assert.strictEqual(now['gameLevel/99.json'], undefined);
  assert.strictEqual(maxLevel(assets), max - 1);
  assert.ok(!tutorialList(assets).includes(61) && tutorialList(assets).includes(60), 'the list moves down too');
  await waitFor(page, () => window.editor.number === 4, 'the edited level followed to 4');
  lintClean(assets, (n) => (n > 2 ? n - 1 : n));
  await confirmed(page, '#cat-undo', 'took back');
  assert.deepStrictEqual(state(assets), before);
});

test("the chart's bars open their level; a batch simulation measures a range", async ({ page }) => {
  await page.$eval('#cat-chart .cat-bar[data-number="12"]', (b) => b.dispatchEvent(new MouseEvent('click', { bubbles: true })));
  await waitFor(page, () => window.editor.number === 12, 'level 12 opened from its bar');
  await page.$eval('#cat-from', (e) => { e.value = '1'; });
  await page.$eval('#cat-to', (e) => { e.value = '2'; });
  await page.$eval('#cat-runs', (e) => { e.value = '4'; });
  await page.click('#cat-batch');
  await waitFor(page, () => document.getElementById('cat-status').textContent.includes('simulated 2 levels'), 'batch done');
  const measured = await page.evaluate(() => Object.keys(window.catalogue.measured).map(Number));
  assert.deepStrictEqual(measured.sort(), [1, 2]);
  assert.strictEqual(await page.$$eval('#cat-chart .cat-bar[fill="#d0308a"]', (b) => b.length), 2);
});

(async () => {
  const assets = freshContent();
  const { child, url } = await startEditor(assets);
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox'],
  });
  let failed = 0;
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1600, height: 1000 });
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    page.setDefaultTimeout(60000);
    await page.goto(url);
    await page.waitForSelector('#cat-levels .cat-card');
    for (const t of tests) {
      try {
        await t.fn({ page, assets });
        assert.deepStrictEqual(errors, [], 'no script errors in the page');
        console.log(`ok   ${t.name}`);
      } catch (e) {
        failed++;
        console.log(`FAIL ${t.name}\n${e.stack}`);
        await page.screenshot({ path: path.join(WORK, `failed-${tests.indexOf(t)}.png`), fullPage: true }).catch(() => {});
        errors.length = 0;
      }
    }
  } finally {
    await browser.close();
    child.removeAllListeners('exit');
    child.kill('SIGTERM');
  }
  console.log(failed ? `${failed} of ${tests.length} failed` : `all ${tests.length} passed`);
  process.exit(failed ? 1 : 0);
})().catch((e) => { console.error(e); process.exit(1); });
