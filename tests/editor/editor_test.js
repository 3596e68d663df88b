// The level editor in a real browser: candy-editor serves a scratch copy of the built content
// tree, Debian's chromium (driven by puppeteer-core) paints, checks, saves, reloads, simulates and
// plays levels through the page, and bad requests are refused without touching a file.
//
// Environment: EDITOR (candy-editor), LINT (candy-lint), ASSETS (the built content tree),
// WORK (a scratch folder), CHROMIUM (default /usr/bin/chromium), WEB (browser build, optional).
'use strict';

const assert = require('assert');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { spawn, spawnSync } = require('child_process');

let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (e) {
  console.error('puppeteer-core is not installed: run ./test (it installs it with npm)');
  process.exit(1);
}

const EDITOR = process.env.EDITOR;
const LINT = process.env.LINT;
const { assertLintsClean: lintsClean } = require('./known_lint');
const assertLintsClean = (assets) => lintsClean(LINT, assets);
const WORK = process.env.WORK;
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const CELL = 56;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- fixtures ---------------------------------------------------------------------------
function freshContent() {
  fs.rmSync(WORK, { recursive: true, force: true });
  const assets = path.join(WORK, 'assets');
  // A real copy: the game's file reader refuses links that lead out of the content tree.
  fs.cpSync(process.env.ASSETS, assets, { recursive: true, dereference: true });
  return assets;
}

function folderState(dir) {
  const out = {};
  const walk = (d, rel) => {
    for (const name of fs.readdirSync(d).sort()) {
      const p = path.join(d, name);
      const r = rel ? `${rel}/${name}` : name;
      if (fs.statSync(p).isDirectory()) walk(p, r);
      else out[r] = crypto.createHash('sha1').update(fs.readFileSync(p)).digest('hex');
    }
  };
  walk(dir, '');
  return out;
}

function startEditor(assets) {
  const args = ['--assets', assets, '--port', '0'];
  if (process.env.WEB) args.push('--web', process.env.WEB);
  const child = spawn(EDITOR, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('candy-editor did not print its address')), 30000);
    child.exited = new Promise((r) => child.on('exit', (code, signal) => {
      child.status = code === null ? `signal ${signal}` : code;
      r(child.status);
    }));
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) { clearTimeout(timer); resolve({ child, url: m[0], port: +m[1] }); }
    });
    child.exited.then((code) => reject(new Error(`candy-editor exited with ${code}: ${out}`)));
  });
}

// ---- page helpers -------------------------------------------------------------------------
async function boardPoint(page, r, c) {
  // A click on a palette low on the page may have scrolled the board out of view.
  await page.$eval('#board', (el) => el.scrollIntoView({ block: 'nearest' }));
  const box = await (await page.$('#board')).boundingBox();
  return { x: box.x + c * CELL + CELL / 2, y: box.y + r * CELL + CELL / 2 };
}

async function clickCell(page, r, c) {
  const p = await boardPoint(page, r, c);
  await page.mouse.click(p.x, p.y);
}

async function dragCells(page, [r0, c0], [r1, c1]) {
  const a = await boardPoint(page, r0, c0), b = await boardPoint(page, r1, c1);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 3 });
  await page.mouse.move(b.x, b.y, { steps: 3 });
  await page.mouse.up();
}

const lintMessages = (page) => page.$$eval('#lint li:not(.clean)', (lis) => lis.map((li) => li.textContent));

// Waits for the checks to settle on a state the predicate accepts.
async function waitLint(page, pred, what) {
  for (let i = 0; i < 300; i++) {
    const msgs = await lintMessages(page);
    if (pred(msgs)) return msgs;
    await sleep(100);
  }
  throw new Error(`checks never reached: ${what}; they say ${JSON.stringify(await lintMessages(page))}`);
}

async function setField(page, id, value) {
  await page.$eval(`#${id}`, (el, v) => { el.value = v; el.dispatchEvent(new Event('change')); }, String(value));
}

async function openLevel(page, value) {
  await page.select('#level-list', value);
  await page.click('#open');
  // The status names the level: the page sets its number before the level has finished opening,
  // and a status left from an earlier open would otherwise pass for this one.
  await page.waitForFunction((n) => window.editor.number === n &&
    new RegExp(`^opened level ${n}\\b`).test(document.getElementById('status').textContent),
    {}, parseInt(value, 10));
}

const status = (page) => page.$eval('#status', (el) => el.textContent);
// Undoes until the level is as opened, so the next test opens another without being asked.
const revert = (page) => page.evaluate(() => { while (window.editor.undo.length && /unsaved/.test(document.title)) undo(); });

// ---- the tests ------------------------------------------------------------------------------
const tests = [];
const test = (name, fn) => tests.push({ name, fn });

test('paint a new level, see the checks react, save it and reload it', async ({ page, assets }) => {
  await page.click('#new');
  await page.waitForFunction(() => window.editor.number === 100);
  await setField(page, 'cols', 6);
  await setField(page, 'rows', 5);
  await waitLint(page, (m) => m.length === 0, 'a fresh level is clean');

  // Clear-the-jelly objective before any jelly is painted: the checks complain.
  await setField(page, 'target-type', 3);
  await waitLint(page, (m) => m.some((t) => /target "1"/.test(t)), 'a jelly target with no jelly');
  // Paint jelly with the rectangle tool: the complaint goes.
  await page.click('#pal-tiles-1');
  await page.click('input[name=tool][value=rect]');
  await dragCells(page, [1, 1], [2, 3]);
  await waitLint(page, (m) => m.length === 0, 'jelly painted');
  let tiles = await page.evaluate(() => window.editor.level.board.tiles);
  assert.deepStrictEqual(tiles[1].slice(0, 5), ['X', '1', '1', '1', 'X']);
  assert.deepStrictEqual(tiles[2].slice(0, 5), ['X', '1', '1', '1', 'X']);

  // A brush stroke of crates, then walls: the fill from (0, 0) turns every plain cell connected
  // to it into a wall, undo takes it back in one step, and the brush paints just one.
  await page.click('input[name=tool][value=brush]');
  await page.click('#pal-pieces-G');
  await dragCells(page, [4, 0], [4, 2]);
  await page.click('#pal-tiles-W');
  await page.click('input[name=tool][value=fill]');
  await clickCell(page, 0, 0);
  let lvl = await page.evaluate(() => window.editor.level);
  assert.strictEqual(lvl.board.tiles[0][5], 'W');
  assert.strictEqual(lvl.board.tiles[1][1], '1', 'fill keeps to one kind');
  assert.strictEqual(lvl.board.pieces[0][0], 'Z', 'a wall holds no piece');
  await page.click('#undo');
  lvl = await page.evaluate(() => window.editor.level);
  assert.strictEqual(lvl.board.tiles[0][5], 'X', 'undo takes the whole fill back');
  await page.click('#redo');
  await page.click('#undo');
  await page.click('input[name=tool][value=brush]');
  await clickCell(page, 0, 0);
  lvl = await page.evaluate(() => window.editor.level);
  assert.deepStrictEqual(lvl.board.pieces[4].slice(0, 4), ['G', 'G', 'G', '@']);
  assert.strictEqual(lvl.board.tiles[0][0], 'W');
  assert.strictEqual(lvl.board.tiles[0][1], 'X');

  // A bomb on one crate is refused (crates carry no action), on a fixed red drop it sticks.
  await page.click('#pal-pieces-A');
  await clickCell(page, 3, 4);
  await page.click('#pal-actions-B');
  await clickCell(page, 3, 4);
  await clickCell(page, 4, 0);
  lvl = await page.evaluate(() => window.editor.level);
  assert.strictEqual(lvl.board.pieces[3][4], 'A#B');
  assert.strictEqual(lvl.board.pieces[4][0], 'G');
  await waitLint(page, (m) => m.length === 0, 'the painted level is clean');

  // Save: the file appears, in the game's layout, and candy-lint agrees that it is clean.
  await page.click('#save');
  await page.waitForFunction(() => /saved level 100/.test(document.getElementById('status').textContent));
  const file = path.join(assets, 'gameLevel', '100.json');
  const saved = JSON.parse(fs.readFileSync(file, 'utf8'));
  assert.deepStrictEqual(saved, lvl);
  assert.ok(fs.readFileSync(file, 'utf8').startsWith('{\n "board": {\n  "visibleSize"'), 'one space a level, as shipped');
  assertLintsClean(assets);

  // Reload the page and open it again: the same level comes back.
  await page.reload();
  await page.waitForSelector('body[data-ready="1"]');
  await openLevel(page, '100');
  assert.deepStrictEqual(await page.evaluate(() => window.editor.level), saved);
});

test('the checks point at the cell of a hand-made mistake, and saving waits for a fix or a draft', async ({ page, assets }) => {
  const file = path.join(assets, 'gameLevel', '101.json');
  const broken = JSON.parse(fs.readFileSync(path.join(assets, 'gameLevel', '1.json'), 'utf8'));
  broken.board.tiles[2][5] = 'W';
  broken.board.pieces[2][5] = 'B';  // a piece standing on a wall
  fs.writeFileSync(file, JSON.stringify(broken, null, 1) + '\n');
  const before = fs.readFileSync(file);
  await page.reload();
  await page.waitForSelector('body[data-ready="1"]');
  await openLevel(page, '101');
  await waitLint(page, (m) => m.some((t) => /row 2, column 5/.test(t)), 'the piece on the wall');
  const marked = await page.$eval('#lint li[data-row]', (li) => [li.dataset.row, li.dataset.col]);
  assert.deepStrictEqual(marked, ['2', '5']);
  // The board outlines that cell in red.
  const p = await boardPoint(page, 2, 5);
  const box = await (await page.$('#board')).boundingBox();
  const red = await page.evaluate((x, y) => {
    const d = document.getElementById('board').getContext('2d').getImageData(x, y, 1, 1).data;
    return d[0] > 200 && d[1] < 60 && d[2] < 90;
  }, Math.round(p.x - box.x - CELL / 2 + 2), Math.round(p.y - box.y));
  assert.ok(red, 'the problem cell is outlined');

  // Saving a level with problems writes nothing; a draft goes to gameLevel/drafts/.
  await page.click('#save');
  await page.waitForFunction(() => /has problems/.test(document.getElementById('status').textContent));
  assert.ok(before.equals(fs.readFileSync(file)), 'the file is untouched');
  await page.click('#save-draft');
  await page.waitForFunction(() => /as a draft/.test(document.getElementById('status').textContent));
  assert.ok(fs.existsSync(path.join(assets, 'gameLevel', 'drafts', '101.json')));
  assert.ok(before.equals(fs.readFileSync(file)));

  // Painting the wall back into a plain cell fixes it; the clean save replaces the file and the draft goes.
  await page.click('#pal-tiles-X');
  await clickCell(page, 2, 5);
  await waitLint(page, (m) => m.length === 0, 'fixed');
  await page.click('#save');
  await page.waitForFunction(() => /saved level 101$/.test(document.getElementById('status').textContent));
  assert.strictEqual(JSON.parse(fs.readFileSync(file, 'utf8')).board.pieces[2][5], 'B');
  assert.ok(!fs.existsSync(path.join(assets, 'gameLevel', 'drafts', '101.json')));
});

test('a file changed on disk is never overwritten without asking', async ({ page, assets }) => {
  await openLevel(page, '2');
  const file = path.join(assets, 'gameLevel', '2.json');
  const theirs = fs.readFileSync(file, 'utf8').replace(/"levelCondition": (\d+)/, (_, n) => `"levelCondition": ${Number(n) + 1}`);
  fs.writeFileSync(file, theirs);
  await setField(page, 'limit', 30);
  const answers = [false, true];
  const asked = [];
  const onDialog = async (d) => { asked.push(d.message()); await (answers.shift() ? d.accept() : d.dismiss()); };
  page.on('dialog', onDialog);
  await page.click('#save');
  await page.waitForFunction(() => /file on disk was kept/.test(document.getElementById('status').textContent));
  assert.strictEqual(fs.readFileSync(file, 'utf8'), theirs);
  assert.match(asked[0], /changed on disk/);
  await page.click('#save');
  await page.waitForFunction(() => /saved level 2$/.test(document.getElementById('status').textContent));
  page.off('dialog', onDialog);
  assert.strictEqual(JSON.parse(fs.readFileSync(file, 'utf8')).Objective.levelCondition, 30);

  // Opening another level over unsaved changes asks first; saying no keeps them.
  await setField(page, 'limit', 31);
  assert.match(await page.title(), /Level 2 \(unsaved\)/);
  const drop = [false, true];
  const onDrop = async (d) => { asked.push(d.message()); await (drop.shift() ? d.accept() : d.dismiss()); };
  page.on('dialog', onDrop);
  await page.select('#level-list', '4');
  await page.click('#open');
  await sleep(300);
  assert.match(asked[asked.length - 1], /Level 2 has unsaved changes/);
  assert.strictEqual(await page.evaluate(() => window.editor.level.Objective.levelCondition), 31);
  await openLevel(page, '4');
  page.off('dialog', onDrop);
  assert.doesNotMatch(await page.title(), /unsaved/);
});

test('a shipped level opened, changed, simulated with progress to the end, tuned and saved lints clean', async ({ page, assets }) => {
  await openLevel(page, '3');
  await page.click('#pal-tiles-1');
  await page.click('input[name=tool][value=brush]');
  await dragCells(page, [0, 0], [0, 3]);
  await waitLint(page, (m) => m.length === 0, 'level 3 after painting');
  await page.evaluate(() => { window.editor.simJobs = 2; });
  await setField(page, 'sim-runs', 8);
  await page.click('#simulate');
  await page.waitForFunction(() => window.editor.sim && window.editor.sim.finished, { timeout: 150000 });
  const sim = await page.evaluate(() => ({
    finished: window.editor.sim.finished, progress: window.editor.sim.progress,
    bar: [document.getElementById('sim-progress').value, document.getElementById('sim-progress').max],
    text: document.getElementById('sim-result').textContent, summary: window.editor.lastSummary,
  }));
  assert.strictEqual(sim.finished, 'done', JSON.stringify(sim));
  assert.strictEqual(sim.bar[0], sim.bar[1], 'the bar ends full');
  assert.ok(sim.progress.length >= 5, `progress came in steps: ${sim.progress}`);
  assert.ok(sim.progress.some((d) => d > 0 && d < 1), `progress between start and end: ${sim.progress}`);
  for (let i = 1; i < sim.progress.length; i++) assert.ok(sim.progress[i] >= sim.progress[i - 1]);
  assert.match(sim.text, /win rate [\d.]+ % \(95 % interval [\d.]+ % to [\d.]+ %\)/);
  assert.match(sim.text, /left on wins|no run finished/);
  const s = sim.summary;
  assert.ok(s.interval.low <= s.winRate && s.winRate <= s.interval.high);
  assert.strictEqual(s.interval.source, 'candy-sim');
  assert.strictEqual(s.suggestionsFrom, 'candy-sim --tune');
  assert.ok(s.suggestions.some((g) => g.field === 'levelCondition'), 'level 3 is easy for the bot: a tighter limit');
  assert.strictEqual(s.stars.reduce((a, b) => a + b, 0), s.wins + s.losses);

  // One click applies the suggestions to the form; undo takes them back in one step.
  if (s.suggestions.length) {
    const before = await page.evaluate(() => JSON.stringify(window.editor.level));
    await page.click('#apply');
    const after = await page.evaluate(() => window.editor.level);
    for (const g of s.suggestions) {
      const v = g.field === 'levelCondition' ? after.Objective.levelCondition : after[g.field];
      assert.strictEqual(v, g.value, g.field);
    }
    const shown = { levelCondition: 'limit', levelMasteryScore1: 'star1', levelMasteryScore2: 'star2', levelMasteryScore3: 'star3' };
    for (const g of s.suggestions) assert.strictEqual(await page.$eval(`#${shown[g.field]}`, (el) => +el.value), g.value);
    await page.click('#undo');
    assert.strictEqual(await page.evaluate(() => JSON.stringify(window.editor.level)), before);
    await page.click('#redo');
  }
  await waitLint(page, (m) => m.length === 0, 'tuned level 3');
  await page.click('#save');
  await page.waitForFunction(() => /saved level 3$/.test(document.getElementById('status').textContent));
  assertLintsClean(assets);
  // The simulation worked on a scratch tree: nothing but the saved file changed.
  assert.deepStrictEqual(fs.readdirSync(path.join(assets, 'gameLevel')).filter((n) => n.startsWith('.')), []);
});

test('a simulation can be stopped', async ({ page }) => {
  await openLevel(page, '4');
  await page.evaluate(() => { window.editor.simJobs = 1; });
  await setField(page, 'sim-runs', 500);
  await page.click('#simulate');
  await page.waitForFunction(() => window.editor.sim && !window.editor.sim.finished);
  await page.click('#sim-stop');
  await page.waitForFunction(() => window.editor.sim.finished, { timeout: 30000 });
  assert.strictEqual(await page.evaluate(() => window.editor.sim.finished), 'stopped');
  assert.match(await page.$eval('#sim-state', (el) => el.textContent), /stopped after \d+ of 500 runs/);
});

// Plays a script in the page's frame; returns the page's record of the run and the game's own.
async function playScript(page, seed, script) {
  await setField(page, 'play-seed', seed);
  await page.$eval('#play-script', (el, t) => { el.value = t; }, script);
  await page.click('#play');
  await page.waitForFunction(() => window.editor.play && ['ended', 'failed'].includes(window.editor.play.state), { timeout: 120000 });
  const run = await page.evaluate(() => ({ ...window.editor.play, frame: undefined }));
  const frame = page.frames().find((f) => f.url().includes('/play/index.html'));
  const game = await frame.evaluate(() => ({ state: window.candyResult.state, events: window.candyResult.events }));
  return { run, game, shown: await page.$eval('#play-result', (el) => el.textContent) };
}

test('play in the page: ready, started and ended in that order, with the outcome, for any script', async ({ page, assets }) => {
  const play = await page.evaluate(() => window.editor.status.play);
  if (!play.available) {
    // Without the browser build, Play says so and stays off.
    assert.match(await page.$eval('#play-state', (el) => el.textContent), /browser build not built/);
    assert.ok(await page.$eval('#play', (el) => el.disabled));
    return;
  }
  const script = process.env.PLAY_SCRIPT;
  assert.ok(script && fs.existsSync(script), `the winning script of level 1 is missing: ${script}`);
  await openLevel(page, '1');
  // A short run that ends before its first frame, and one far too long for any address.
  const taps = 'wait 3\ndown 360 640\nup 360 640\nwait 1\ndown 360 640\nup 360 640\nwait 1\nwait-idle\n';
  const swaps = ['swap 2 1 right', 'swap 5 0 up', 'swap 6 4 up', 'swap 2 4 up', 'swap 4 1 up'];
  const long = taps + Array.from({ length: 300 }, (_, i) => swaps[i % swaps.length]).join('\n');
  for (const [what, text] of [['one swap', 'swap 2 1 right'], ['300 swaps', long]]) {
    const { run, game, shown } = await playScript(page, 2, text);
    assert.strictEqual(run.state, 'ended', `${what}: ${shown}`);
    assert.deepStrictEqual(run.events, ['ready', 'started', 'ended'], what);
    assert.deepStrictEqual(game, { state: 'ended', events: ['ready', 'started', 'ended'] }, what);
    assert.ok(run.outcome && run.outcome.state, `${what}: an outcome`);
    assert.match(shown, /^the run ended: \w+, score \d+, \d stars$/, what);
  }
  // The level as the editor has it, with the seed and script that win it.
  const { run, shown } = await playScript(page, 5, fs.readFileSync(script, 'utf8'));
  assert.strictEqual(run.outcome.state, 'won', shown);
  assert.match(shown, /the run ended: won, score \d+, [1-3] stars/);
  // Seed and script go beside the level; the line the file gives runs as written from the
  // repository root.
  await page.click('#play-save');
  await page.waitForFunction(() => /play-test saved/.test(document.getElementById('status').textContent));
  const saved = fs.readFileSync(path.join(assets, 'gameLevel', 'playtests', '1-seed-5.txt'), 'utf8');
  assert.match(saved, /^# play-test of level 1, seed 5: won, score \d+/);
  assert.ok(saved.includes('swap 2 1 right'));
  const again = saved.match(/^# again, from the repository root: (.*)$/m)[1];
  const dump = path.join(WORK, 'again.json');
  const ran = spawnSync('sh', ['-c', `${again} --headless --dump-state ${dump}`], { cwd: process.env.REPO, encoding: 'utf8', timeout: 120000 });
  assert.strictEqual(ran.status, 0, `${again}: ${ran.stderr.slice(-500)}`);
  assert.match(fs.readFileSync(dump, 'utf8'), /"won"/);
});

test('bad requests get clear errors and change nothing', async ({ assets, url, port }) => {
  const before = folderState(path.join(assets, 'gameLevel'));
  // A picture that is a link out of the content tree is not served.
  fs.symlinkSync('/etc/hostname', path.join(assets, 'UI', 'outside.png'));
  const level = JSON.parse(fs.readFileSync(path.join(assets, 'gameLevel', '1.json'), 'utf8'));
  const http = require('http');
  // Raw requests, so that paths reach the server exactly as written.
  const send = (method, p, body, headers = {}) => new Promise((resolve, reject) => {
    const data = body === undefined ? null : Buffer.from(typeof body === 'string' ? body : JSON.stringify(body));
    const length = data && !headers['Transfer-Encoding'] ? { 'Content-Length': data.length } : {};
    const req = http.request({ host: '127.0.0.1', port, method, path: p,
      headers: { 'Content-Type': 'application/json', ...length, ...headers } }, (res) => {
      answered = true;
      let data = '';
      res.on('data', (d) => { data += d; });
      res.on('end', () => {
        req.destroy();
        let json = null;
        try { json = JSON.parse(data); } catch (e) { /* reported below */ }
        resolve({ status: res.statusCode, json, data });
      });
    });
    let answered = false;
    req.on('error', (e) => { if (!answered) reject(e); });
    if (data && data.length > (1 << 20)) {
      // A server that refuses a body by its size answers after the headers and closes without
      // reading it; writing the body first could meet the closed socket and lose that answer.
      // So the headers go alone, and the body only if no answer comes.
      req.flushHeaders();
      setTimeout(() => { if (!answered) { req.write(data); req.end(); } }, 2000);
      return;
    }
    if (data) req.write(data);
    req.end();
  });
  const cases = [
    ['PUT', '/api/levels/..%2F..%2Fevil', { level }, 400, /by number/],
    ['PUT', '/api/levels/../../evil', { level }, 400, /by number/],
    ['PUT', '/api/levels/1.json', { level }, 400, /by number/],
    ['PUT', '/api/levels/0', { level }, 400, /by number/],
    ['PUT', '/api/levels/007', { level }, 400, /by number/],
    ['PUT', '/api/levels/99999999', { level }, 400, /by number/],
    ['PUT', '/api/levels/%2Ftmp%2Fx', { level }, 400, /by number/],
    ['GET', '/api/levels/-1', undefined, 400, /by number/],
    ['GET', '/assets/../FileCSV/CandyGrid.csv', undefined, 404, /nothing at|no picture/],
    ['GET', '/assets/%2e%2e/%2e%2e/etc/passwd', undefined, 404, /no picture/],
    ['GET', '/assets/gameLevel/1.json', undefined, 404, /no picture/],
    ['GET', '/assets/UI/outside.png', undefined, 404, /no picture/],
    ['GET', '/page/..%2Feditor.js', undefined, 404, /no page file/],
    ['PUT', '/api/levels/5', '{"level": {"board": ', 400, /malformed JSON/],
    ['PUT', '/api/levels/5', '[1, 2]', 400, /JSON object/],
    ['PUT', '/api/levels/5', { level: 'gameLevel/1.json' }, 400, /"level" must be/],
    ['PUT', '/api/levels/5', { level: { ...level, board: 7 } }, 422, /has problems/],
    ['PUT', '/api/levels/5', { level, revision: 'stale' }, 409, /changed on disk/],
    ['PUT', '/api/levels/23', 'x'.repeat(2 << 20), 413, /larger than/],
    ['PUT', '/api/levels/23', 'x'.repeat(2 << 20), 411, /Content-Length/, { 'Transfer-Encoding': 'chunked' }],
    ['POST', '/api/check', '{"level": [}', 400, /malformed JSON/],
    ['POST', '/api/simulations', { number: 1, level, bot: '--help' }, 400, /"bot"/],
    ['POST', '/api/simulations', { number: 1, level, runs: 1e6 }, 400, /"runs"/],
    ['POST', '/api/simulations', { number: '../1', level }, 400, /integers/],
    ['GET', '/api/simulations/999', undefined, 404, /no simulation/],
    ['PUT', '/api/playtests/..%2F3', { seed: 5 }, 400, /by level number/],
    ['PUT', '/api/playtests/3', { seed: 0 }, 400, /"seed"/],
    ['PUT', '/api/playtests/3', { seed: 5, script: 42 }, 400, /"script"/],
    ['PUT', '/api/levels/5', { level }, 403, /only to/, { Host: 'evil.example:80' }],
    ['PUT', '/api/levels/5', { level }, 403, /other sites/, { Origin: 'http://evil.example' }],
  ];
  for (const [method, p, body, want, text, headers] of cases) {
    const r = await send(method, p, body, headers).catch((e) => { throw new Error(`${method} ${p}: ${e.message}`); });
    assert.strictEqual(r.status, want, `${method} ${p}: ${r.status} ${r.data.slice(0, 200)}`);
    assert.ok(r.json && typeof r.json.error === 'string', `${method} ${p} answers a JSON error: ${r.data.slice(0, 200)}`);
    assert.match(r.json.error, text, `${method} ${p}`);
  }
  assert.deepStrictEqual(folderState(path.join(assets, 'gameLevel')), before, 'the level folder is unchanged');
  // The server still works after all that; a play-test goes beside the level, replayable by candy.
  const ok = await send('PUT', '/api/playtests/3', { seed: 5, script: 'wait-idle\r\nswap 3 4 right', outcome: { state: 'won', score: 900, stars: 2 } });
  assert.strictEqual(ok.status, 200, ok.data);
  assert.strictEqual(ok.json.file, 'gameLevel/playtests/3-seed-5.txt');
  assert.strictEqual(fs.readFileSync(path.join(assets, ok.json.file), 'utf8'),
    '# play-test of level 3, seed 5: won, score 900, 2 stars\n' +
    `# again, from the repository root: ${ok.json.command}\nwait-idle\nswap 3 4 right\n`);
  assert.match(ok.json.command, /candy --assets \S+ --level 3 --seed 5 --script \S+\/gameLevel\/playtests\/3-seed-5\.txt$/);
  assert.ok(url);
});

// ---- editing: keys, regions, rows and columns, changes, history ----------------------------
const grids = (page) => page.evaluate(() => JSON.parse(JSON.stringify(window.editor.level.board)));
const levelFile = (assets, n) => JSON.parse(fs.readFileSync(path.join(assets, 'gameLevel', `${n}.json`), 'utf8'));
const region = (b, r0, c0, h, w) => ['tiles', 'pieces', 'subjoin'].map((n) => b[n].slice(r0, r0 + h).map((row) => row.slice(c0, c0 + w)));
async function ctrl(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}
async function waitStatus(page, re) {
  await page.waitForFunction((src) => new RegExp(src).test(document.getElementById('status').textContent), {}, re.source);
}

test('Ctrl+S saves, even from a field being typed in, and the keys panel lists the shortcuts', async ({ page, assets }) => {
  await openLevel(page, '5');
  await page.keyboard.press('?');
  const help = await page.$eval('#help', (el) => ({ hidden: el.hidden, text: el.textContent }));
  assert.ok(!help.hidden, 'the panel opens on ?');
  for (const k of ['Ctrl+S', 'Ctrl+C', 'Ctrl+X', 'Ctrl+V', 'Delete', 'Ctrl+Z', 'Ctrl+Y', 'B, F, R, S']) assert.ok(help.text.includes(k), k);
  await page.keyboard.press('Escape');
  assert.ok(await page.$eval('#help', (el) => el.hidden));

  await page.click('#pal-tiles-1');
  await page.keyboard.press('b');
  await clickCell(page, 0, 0);
  await waitLint(page, () => true, 'checked');
  // Typed but not yet left: Ctrl+S takes the field's value with it.
  await page.click('#limit', { clickCount: 3 });
  await page.keyboard.type('37');
  await ctrl(page, 's');
  await waitStatus(page, /^saved level 5$/);
  const file = levelFile(assets, 5);
  assert.strictEqual(file.board.tiles[0][0], '1');
  assert.strictEqual(file.Objective.levelCondition, 37);
  assert.doesNotMatch(await page.title(), /unsaved/);
});

test('a region copied in one level pastes into another opened after, moves, and each is one undo step', async ({ page, assets }) => {
  await openLevel(page, '1');
  const one = await grids(page);
  await page.keyboard.press('s');  // the select tool
  await dragCells(page, [1, 1], [2, 3]);
  assert.deepStrictEqual(await page.evaluate(() => window.editor.selection), { r0: 1, c0: 1, r1: 2, c1: 3 });
  await ctrl(page, 'c');
  await openLevel(page, '6');
  const before = await grids(page);
  await clickCell(page, 4, 4);  // a one-cell selection: where the region's corner goes
  await ctrl(page, 'v');
  let b = await grids(page);
  assert.deepStrictEqual(region(b, 4, 4, 2, 3), region(one, 1, 1, 2, 3), 'the region as it was in level 1');
  assert.deepStrictEqual(region(b, 0, 0, 4, 9), region(before, 0, 0, 4, 9), 'nothing above it moved');
  assert.deepStrictEqual(await page.evaluate(() => window.editor.selection), { r0: 4, c0: 4, r1: 5, c1: 6 });

  // Dragged inside the selection, the region moves; where it was becomes plain.
  await dragCells(page, [4, 4], [6, 5]);
  b = await grids(page);
  assert.deepStrictEqual(region(b, 6, 5, 2, 3), region(one, 1, 1, 2, 3));
  assert.deepStrictEqual(region(b, 4, 4, 2, 1), [[['X'], ['X']], [['@'], ['@']], [['@'], ['@']]]);
  await ctrl(page, 'z');
  assert.deepStrictEqual(region(await grids(page), 4, 4, 2, 3), region(one, 1, 1, 2, 3), 'one undo takes the move back');
  await ctrl(page, 'z');
  assert.deepStrictEqual(await grids(page), before, 'one more takes the paste back');

  // Cut leaves plain cells; a paste near the edge keeps what fits and says what did not.
  await page.evaluate(() => window.editor.selection = { r0: 0, c0: 0, r1: 1, c1: 1 });
  await ctrl(page, 'x');
  b = await grids(page);
  assert.deepStrictEqual(region(b, 0, 0, 2, 2), [[['X', 'X'], ['X', 'X']], [['@', '@'], ['@', '@']], [['@', '@'], ['@', '@']]]);
  const w = b.visibleSize.width;
  await page.evaluate((c) => window.editor.selection = { r0: 3, c0: c, r1: 3, c1: c }, w - 1);
  await ctrl(page, 'v');
  await waitStatus(page, /2 fell off the board/);
  assert.deepStrictEqual(region(await grids(page), 3, w - 1, 2, 1), region(before, 0, 0, 2, 1));
  await ctrl(page, 'z');
  await ctrl(page, 'z');
  assert.deepStrictEqual(await grids(page), before);
});

test('rows and columns go in and out at the selection; shrinking the board asks before dropping cells', async ({ page, assets }) => {
  await openLevel(page, '7');
  const before = await grids(page);
  const h = before.visibleSize.height, w = before.visibleSize.width;
  await page.keyboard.press('s');
  await clickCell(page, 2, 0);
  await page.click('#row-insert');
  let b = await grids(page);
  assert.strictEqual(b.visibleSize.height, h + 1);
  for (const n of ['tiles', 'pieces', 'subjoin']) {
    assert.strictEqual(b[n].length, h + 1, n);
    assert.deepStrictEqual(b[n][2], Array(w).fill(n === 'tiles' ? 'X' : '@'), `${n}: a plain row at 2`);
    assert.deepStrictEqual(b[n].slice(3), before[n].slice(2), `${n}: the rows below moved down`);
    assert.deepStrictEqual(b[n].slice(0, 2), before[n].slice(0, 2));
  }
  await page.click('#undo');
  assert.deepStrictEqual(await grids(page), before, 'one undo step');

  // The selection's columns go; the others close up.
  await dragCells(page, [0, 1], [0, 2]);
  await page.click('#col-delete');
  b = await grids(page);
  assert.strictEqual(b.visibleSize.width, w - 2);
  assert.deepStrictEqual(b.tiles.map((r) => r.join('')), before.tiles.map((r) => r[0] + r.slice(3).join('')));
  await page.click('#undo');

  // The Columns field drops the right-hand cells only when the designer agrees.
  await page.click('#pal-pieces-A');
  await page.keyboard.press('b');
  await clickCell(page, 0, w - 1);
  const painted = await grids(page);
  const asked = [];
  const answers = [false, true];
  const onDialog = async (d) => { asked.push(d.message()); await (answers.shift() ? d.accept() : d.dismiss()); };
  page.on('dialog', onDialog);
  await setField(page, 'cols', w - 1);
  assert.match(asked[0], /drops \d+ painted cell/);
  assert.deepStrictEqual(await grids(page), painted, 'refused: nothing dropped');
  assert.strictEqual(await page.$eval('#cols', (el) => el.value), String(w));
  await setField(page, 'cols', w - 1);
  page.off('dialog', onDialog);
  assert.strictEqual((await grids(page)).visibleSize.width, w - 1);
  // At the largest board, inserting says no.
  await setField(page, 'rows', 9);
  await page.keyboard.press('s');
  await clickCell(page, 0, 0);
  await page.click('#row-insert');
  await waitStatus(page, /at most 9/);
  assert.strictEqual((await grids(page)).visibleSize.height, 9);
  await revert(page);
});

test('Changes lists the cells and fields that differ from the saved file', async ({ page, assets }) => {
  await openLevel(page, '8');
  const file = levelFile(assets, 8);
  await page.click('#diff-show');
  await page.waitForFunction(() => document.getElementById('diff').dataset.state === 'same');
  await page.click('#pal-tiles-W');
  await page.keyboard.press('b');
  await clickCell(page, 1, 2);
  await setField(page, 'limit', file.Objective.levelCondition + 4);
  await page.click('#diff-show');
  await page.waitForFunction(() => document.getElementById('diff').dataset.state === 'changed');
  const lines = await page.$$eval('#diff li', (lis) => lis.map((li) => li.textContent));
  assert.ok(lines.includes(`row 1, column 2: cell ${JSON.stringify(file.board.tiles[1][2])} → "W"`), lines.join('\n'));
  assert.ok(lines.includes(`Objective.levelCondition: ${file.Objective.levelCondition} → ${file.Objective.levelCondition + 4}`), lines.join('\n'));
  // A wall takes the piece away: that shows as a change of its own. Nothing else does.
  const others = lines.filter((l) => !/^row 1, column 2: |^Objective\.levelCondition/.test(l));
  assert.deepStrictEqual(others, []);
  assert.match(await page.$eval('#diff p', (el) => el.textContent), /: [12] cell changes?, 1 field change$/);
  // The comparison is with the file on disk, not with what the page remembers.
  fs.writeFileSync(path.join(assets, 'gameLevel', '8.json'), JSON.stringify({ ...file, levelMasteryScore1: 1 }, null, 2));
  await page.click('#diff-show');
  await page.waitForFunction(() => /levelMasteryScore1: 1 →/.test(document.getElementById('diff').textContent));
  await revert(page);
});

test('the history of each level survives a reload and opening another level', async ({ page, assets }) => {
  await openLevel(page, '9');
  const before = await grids(page);
  await page.click('#pal-tiles-1');
  await page.keyboard.press('b');
  await clickCell(page, 0, 0);
  await clickCell(page, 0, 1);
  const edited = await grids(page);
  await page.reload();
  await page.waitForSelector('body[data-ready="1"]');
  await openLevel(page, '9');
  assert.match(await status(page), /unsaved changes are back/);
  assert.deepStrictEqual(await grids(page), edited);
  assert.match(await page.title(), /unsaved/);
  // Dropped on Open, the changes stay one undo away when the level comes back.
  page.once('dialog', (d) => d.accept());
  await openLevel(page, '10');
  await openLevel(page, '9');
  assert.deepStrictEqual(await grids(page), before);
  await page.click('#undo');
  assert.deepStrictEqual(await grids(page), edited);
  await page.click('#undo');
  await page.click('#undo');
  assert.deepStrictEqual(await grids(page), before);
  await page.click('#redo');
  assert.strictEqual((await grids(page)).tiles[0][0], '1');
  await page.click('#undo');
  assert.doesNotMatch(await page.title(), /unsaved/);
});

test('at 1600 x 1000 the Play frame is in view; zoom scales the board and clicks still land', async ({ page }) => {
  await page.setViewport({ width: 1600, height: 1000 });
  try {
    await openLevel(page, '1');
    const frame = await page.$eval('#play-frame', (el) => { const r = el.getBoundingClientRect(); return { top: r.top, left: r.left }; });
    assert.ok(frame.top + 600 <= 1000 && frame.left + 360 <= 1600, JSON.stringify(frame));
    const labels = await page.$$eval('#pal-cells .swatch-label', (els) => els.map((e) => e.textContent));
    assert.ok(labels.length > 2 && labels.every((t) => t.length > 0), labels.join(','));
    await page.select('#zoom', '0.5');
    const w = await page.$eval('#board', (el) => el.getBoundingClientRect().width);
    assert.strictEqual(w, (await grids(page)).visibleSize.width * 28);
    await page.keyboard.press('s');
    const box = await (await page.$('#board')).boundingBox();
    await page.mouse.click(box.x + 2 * 28 + 14, box.y + 3 * 28 + 14);
    assert.deepStrictEqual(await page.evaluate(() => window.editor.selection), { r0: 3, c0: 2, r1: 3, c1: 2 });
  } finally {
    await page.select('#zoom', '1');
    await page.keyboard.press('Escape');
    await page.setViewport({ width: 1500, height: 950 });
  }
});

// ---- run ------------------------------------------------------------------------------------
(async () => {
  const assets = freshContent();
  const { child, url, port } = await startEditor(assets);
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: 'new',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox'],
  });
  let failed = 0;
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1500, height: 950 });
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    // A leave-page prompt nobody expected would hold a reload until its timeout: note it and go on.
    page.on('dialog', async (d) => {
      if (d.type() !== 'beforeunload') return;
      errors.push('unexpected leave-page prompt');
      await d.accept();
    });
    page.setDefaultTimeout(60000);  // generous: a loaded machine is slow, not wrong
    await page.goto(url);
    await page.waitForSelector('body[data-ready="1"]');
    for (const t of tests) {
      const started = Date.now();
      try {
        await t.fn({ page, assets, url, port });
        assert.deepStrictEqual(errors, [], 'no script errors in the page');
        assert.strictEqual(child.status, undefined, `candy-editor is still running (it ended: ${child.status})`);
        console.log(`ok   ${t.name} (${Date.now() - started} ms)`);
      } catch (e) {
        failed++;
        console.log(`FAIL ${t.name}\n${e.stack}`);
        await page.screenshot({ path: path.join(WORK, `failed-${tests.indexOf(t)}.png`) }).catch(() => {});
        errors.length = 0;
      }
    }
  } finally {
    await browser.close();
    if (child.status === undefined) child.kill('SIGTERM');
  }
  const code = await Promise.race([child.exited, sleep(20000).then(() => 'no exit 20 s after SIGTERM')]);
  if (code !== 0) { console.log(`candy-editor did not end cleanly: ${code}`); failed++; }
  console.log(failed ? `${failed} of ${tests.length} failed` : `all ${tests.length} passed`);
  process.exit(failed ? 1 : 0);
})().catch((e) => { console.error(e); process.exit(1); });
