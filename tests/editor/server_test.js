// candy-editor's server at its edges, without a browser: slow clients, links out of the content
// tree, framing by other sites, parameters checked before a simulation starts, and what the
// editor leaves behind when a signal ends it (no process, no scratch folder, no temporary file).
//
// Environment: EDITOR (candy-editor), ASSETS (the built content tree), WORK (a scratch folder).
'use strict';

const assert = require('assert');
const fs = require('fs');
const net = require('net');
const path = require('path');
const http = require('http');
const { spawn } = require('child_process');

const EDITOR = process.env.EDITOR;
const WORK = path.join(process.env.WORK, 'server');
const TMP = path.join(WORK, 'tmp');  // the editor's TMPDIR: its scratch folders, and nobody else's
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freshContent() {
  fs.rmSync(WORK, { recursive: true, force: true });
  fs.mkdirSync(TMP, { recursive: true });
  const assets = path.join(WORK, 'assets');
  fs.cpSync(process.env.ASSETS, assets, { recursive: true, dereference: true });
  return assets;
}

function startEditor(assets) {
  const child = spawn(EDITOR, ['--assets', assets, '--port', '0'],
    { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, TMPDIR: TMP } });
  child.err = '';
  child.stderr.on('data', (d) => { child.err += d; });
  child.exited = new Promise((r) => child.on('exit', (code, signal) => r(code === null ? signal : code)));
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve({ child, port: +m[1] });
    });
    child.exited.then((code) => reject(new Error(`candy-editor exited with ${code}: ${child.err}`)));
  });
}

function request(port, method, p, body, headers = {}) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? null : Buffer.from(JSON.stringify(body));
    const req = http.request({ host: '127.0.0.1', port, method, path: p, agent: false,
      headers: { 'Content-Type': 'application/json', ...(data ? { 'Content-Length': data.length } : {}), ...headers } },
    (res) => {
      let text = '';
      res.on('data', (d) => { text += d; });
      res.on('end', () => {
        let json = null;
        try { json = JSON.parse(text); } catch (e) { /* not JSON */ }
        resolve({ status: res.statusCode, headers: res.headers, json, text });
      });
    });
    req.on('error', reject);
    if (data) req.write(data);
    req.end();
  });
}

// Every process whose parent chain leads to `root` (read from /proc).
function descendants(root) {
  const parent = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      parent.set(+name, +stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    } catch (e) { /* gone meanwhile */ }
  }
  const out = [];
  for (const pid of parent.keys()) {
    for (let p = parent.get(pid); p > 1; p = parent.get(p)) if (p === root) { out.push(pid); break; }
  }
  return out;
}

const alive = (pid) => { try { process.kill(pid, 0); return true; } catch (e) { return e.code !== 'ESRCH'; } };
const scratch = () => fs.readdirSync(TMP).filter((n) => n.startsWith('candy-editor-sim-'));

async function waitFor(what, pred, ms = 60000) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(100)) if (await pred()) return;
  throw new Error(`never: ${what}`);
}

// A long simulation, running (candy-sim and its runs started) when this returns.
async function longSimulation(port, assets) {
  const level = JSON.parse(fs.readFileSync(path.join(assets, 'gameLevel', '5.json'), 'utf8'));
  const r = await request(port, 'POST', '/api/simulations', { number: 5, level, runs: 2000, jobs: 2 });
  assert.strictEqual(r.status, 201, r.text);
  await waitFor('the simulation runs', async () => (await request(port, 'GET', `/api/simulations/${r.json.id}`)).json.state === 'running');
}

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

test('slow clients hold no one else up, and the server closes them', async ({ port }) => {
  // Sixty clients that send one byte and then nothing (more than any pool of threads).
  const slow = [];
  for (let i = 0; i < 60; i++) {
    const s = net.connect(port, '127.0.0.1');
    s.closedAt = null;
    s.on('close', () => { s.closedAt = Date.now(); });
    s.on('error', () => {});
    await new Promise((r) => s.on('connect', r));
    s.write('G');
    slow.push(s);
  }
  const drip = setInterval(() => { for (const s of slow) if (!s.closedAt) s.write('E'); }, 2000);
  try {
    await sleep(300);
    const r = await request(port, 'GET', '/api/status');
    assert.strictEqual(r.status, 200);
    assert.ok(slow.filter((s) => !s.closedAt).length > 0, 'answered while slow clients were still connected');
    // However slowly they go on, each has a bounded time to send its request.
    await waitFor('every slow client closed by the server', () => slow.every((s) => s.closedAt), 30000);
  } finally {
    clearInterval(drip);
    for (const s of slow) s.destroy();
  }
});

test('links out of the content tree are refused on every read and write', async ({ port, assets }) => {
  const levels = path.join(assets, 'gameLevel');
  const outside = path.join(WORK, 'outside');
  fs.mkdirSync(path.join(outside, 'drafts'), { recursive: true });
  fs.mkdirSync(path.join(outside, 'playtests'));
  fs.symlinkSync('/etc/passwd', path.join(levels, '150.json'));
  fs.symlinkSync(path.join(outside, 'drafts'), path.join(levels, 'drafts'));
  fs.symlinkSync(path.join(outside, 'playtests'), path.join(levels, 'playtests'));
  const level = JSON.parse(fs.readFileSync(path.join(levels, '1.json'), 'utf8'));
  try {
    const read = await request(port, 'GET', '/api/levels/150');
    assert.strictEqual(read.status, 403, read.text);
    assert.match(read.json.error, /link out of the level folder/);
    assert.doesNotMatch(read.text, /root:/);
    for (const [p, body] of [['/api/levels/150', { level, overwrite: true }], ['/api/levels/7', { level, draft: true }],
      ['/api/playtests/7', { seed: 3, script: 'wait-idle' }]]) {
      const r = await request(port, 'PUT', p, body);
      assert.strictEqual(r.status, 500, `${p}: ${r.text}`);
      assert.match(r.json.error, /link out of the level folder/, p);
    }
    assert.deepStrictEqual(fs.readdirSync(path.join(outside, 'drafts')), []);
    assert.deepStrictEqual(fs.readdirSync(path.join(outside, 'playtests')), []);
  } finally {
    for (const n of ['150.json', 'drafts', 'playtests']) fs.unlinkSync(path.join(levels, n));
  }
});

test('no other site may frame the editor; the editor may frame the game', async ({ port }) => {
  for (const p of ['/', '/api/status', '/api/levels/1', '/nothing-here']) {
    const r = await request(port, 'GET', p);
    assert.strictEqual(r.headers['content-security-policy'], "frame-ancestors 'none'", p);
    assert.strictEqual(r.headers['x-frame-options'], 'DENY', p);
  }
  const refused = await request(port, 'GET', '/', undefined, { Host: 'evil.example' });
  assert.strictEqual(refused.headers['x-frame-options'], 'DENY');
  const game = await request(port, 'GET', '/play/index.html');
  assert.strictEqual(game.headers['content-security-policy'], "frame-ancestors 'self'");
  assert.strictEqual(game.headers['x-frame-options'], 'SAMEORIGIN');
});

test('a simulation\'s parameters are checked before anything starts', async ({ port, assets }) => {
  const level = JSON.parse(fs.readFileSync(path.join(assets, 'gameLevel', '1.json'), 'utf8'));
  const cases = [
    [{ seed: -5 }, /"seed": the first run's seed, 0 or more/],
    [{ seed: 1.5 }, /must be integers/],
    [{ jobs: -1 }, /"jobs"/],
    [{ runs: 0 }, /"runs"/],
    [{ target: 1 }, /"target"/],
    [{ tune: 'yes' }, /"tune"/],
    [{ levels: '1-99' }, /unknown member "levels"/],
  ];
  for (const [extra, text] of cases) {
    const r = await request(port, 'POST', '/api/simulations', { number: 1, level, runs: 5, ...extra });
    assert.strictEqual(r.status, 400, `${JSON.stringify(extra)}: ${r.text}`);
    assert.match(r.json.error, text);
  }
  assert.deepStrictEqual(scratch(), [], 'nothing was started');
});

// ---- the editor's end ---------------------------------------------------------------------
async function endsWith(signal, assets) {
  const { child, port } = await startEditor(assets);
  let kids = [];
  try {
    await longSimulation(port, assets);
    await waitFor('candy-sim forks its runs', () => descendants(child.pid).length >= 2);
    kids = descendants(child.pid);
    assert.strictEqual(scratch().length, 1);
  } catch (e) {
    child.kill('SIGTERM');
    await child.exited;
    throw e;
  }
  child.kill(signal);
  const code = await Promise.race([child.exited, sleep(30000).then(() => 'still running 30 s later')]);
  await waitFor(`no child left after ${signal}`, () => kids.every((p) => !alive(p)), 15000);
  return code;
}

test('SIGHUP or SIGTERM ends the editor with its simulation, and no scratch folder is left', async ({ assets }) => {
  for (const signal of ['SIGHUP', 'SIGTERM']) {
    assert.strictEqual(await endsWith(signal, assets), 0, signal);
    assert.deepStrictEqual(scratch(), [], signal);
  }
});

test('after SIGKILL no child plays on, and the next start removes what was left', async ({ assets }) => {
  assert.strictEqual(await endsWith('SIGKILL', assets), 'SIGKILL');
  assert.strictEqual(scratch().length, 1, 'a killed editor cannot clean up');
  const levels = path.join(assets, 'gameLevel');
  fs.writeFileSync(path.join(levels, '.3.json.Xy12Zq'), '');  // a save cut short
  const { child } = await startEditor(assets);
  try {
    assert.deepStrictEqual(scratch(), []);
    assert.deepStrictEqual(fs.readdirSync(levels).filter((n) => n.startsWith('.')), []);
  } finally {
    child.kill('SIGTERM');
    await child.exited;
  }
});

(async () => {
  const assets = freshContent();
  const { child, port } = await startEditor(assets);
  let failed = 0;
  for (const t of tests) {
    const started = Date.now();
    try {
      await t.fn({ port, assets });
      console.log(`ok   ${t.name} (${Date.now() - started} ms)`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${t.name}\n${e.stack}`);
    }
  }
  child.kill('SIGTERM');
  const code = await Promise.race([child.exited, sleep(20000).then(() => 'no exit 20 s after SIGTERM')]);
  if (code !== 0) { console.log(`candy-editor did not end cleanly: ${code}\n${child.err}`); failed++; }
  console.log(failed ? `${failed} of ${tests.length} failed` : `all ${tests.length} passed`);
  process.exit(failed ? 1 : 0);
})().catch((e) => { console.error(e); process.exit(1); });
