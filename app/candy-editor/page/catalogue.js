// The catalogue panel: every level at a glance (thumbnail, goal, limit, episode, measured
// difficulty, checks), changes to the catalogue as a whole (delete, rename, move, insert) and a
// batch simulation of a range, charted against the designed curve. It draws with the editor's
// pictures and opens levels through the editor's own open().
'use strict';

const cat = {
  data: null,        // the server's /api/catalogue answer
  measured: {},      // level -> { winRate, grade } of this page's batch simulations
  batch: null,       // { stop } while a batch runs
};
window.catalogue = cat;

const goalOf = (L) => {
  const o = (L && L.Objective) || {};
  if (o.targetType === 1) return `score ${o.target}`;
  const kinds = o.target && typeof o.target === 'object' ? Object.entries(o.target).map(([k, v]) => `${v} ${k}`).join(', ') : '?';
  return o.targetType === 2 ? `collect ${kinds}` : o.targetType === 3 ? `clear ${kinds}` : '?';
};
const limitOf = (L) => {
  const o = (L && L.Objective) || {};
  return `${o.levelCondition || '?'} ${o.levelTpye === 2 ? 's' : 'moves'}`;
};
const episodeOf = (n) => (cat.data.episodes.find((e) => n >= e.first && n <= e.last) || {}).name || '';
const figuresOf = (n) => cat.measured[n] || (cat.data.report && cat.data.report.levels[n]) || null;

function thumbnail(level, size) {
  const cv = document.createElement('canvas');
  const b = level && level.board;
  const w = (b && b.visibleSize && b.visibleSize.width) | 0, h = (b && b.visibleSize && b.visibleSize.height) | 0;
  const cell = Math.floor(size / Math.max(w, h, 1));
  cv.width = Math.max(1, w) * cell;
  cv.height = Math.max(1, h) * cell;
  const ctx = cv.getContext('2d');
  const at = (grid, r, c) => (Array.isArray(grid) && Array.isArray(grid[r]) ? grid[r][c] : undefined);
  for (let r = 0; r < h; r++) {
    for (let c = 0; c < w; c++) {
      const x = c * cell, y = r * cell;
      drawFloor(ctx, kindOf('cells', at(b.tiles, r, c)), r, c, x, y, cell);
      const p = at(b.pieces, r, c);
      if (p !== undefined && p !== '@') drawPiece(ctx, p, x, y, cell);
      const ov = kindOf('overlays', at(b.subjoin, r, c));
      if (ov) drawLayers(ctx, ov.layers, x + cell / 2, y + cell / 2, cell);
    }
  }
  return cv;
}

function catSay(text, bad) {
  const s = $('cat-status');
  s.textContent = text;
  s.className = bad ? 'bad' : '';
}

async function catalogueRefresh() {
  const { status, data } = await api('GET', '/api/catalogue');
  if (status !== 200) { catSay(data.error, true); return; }
  cat.data = data;
  const list = $('cat-levels');
  const chosen = new Set(selected());
  list.textContent = '';
  for (const l of data.levels.filter((x) => x.saved)) {
    const card = document.createElement('div');
    card.className = 'cat-card';
    card.dataset.number = l.number;
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.checked = chosen.has(l.number);
    box.title = `select level ${l.number}`;
    const pic = thumbnail(l.level, 84);
    pic.title = `open level ${l.number}`;
    pic.onclick = () => catalogueOpen(l.number);
    const f = figuresOf(l.number);
    const problems = l.problems || [];
    const info = document.createElement('div');
    info.innerHTML = '';
    const line = (cls, text) => { const d = document.createElement('div'); d.className = cls; d.textContent = text; info.appendChild(d); };
    line('cat-title', `Level ${l.number}${l.tutorial ? ' · tutorial' : ''}${l.draft ? ' · draft' : ''}${l.number > data.maxLevel ? ' · above max_level' : ''}`);
    line('', goalOf(l.level));
    line('', limitOf(l.level));
    line('cat-episode', episodeOf(l.number));
    line('cat-measured', f ? `${Math.round(f.winRate * 100)} % ${f.grade || ''}` : 'not measured');
    line(problems.length ? 'cat-lint bad' : 'cat-lint', problems.length ? `${problems.length} problem${problems.length > 1 ? 's' : ''}: ${problems[0].message}` : 'checks pass');
    card.append(box, pic, info);
    list.appendChild(card);
  }
  const p = $('cat-problems');
  p.textContent = data.problems.length ? data.problems.join('; ') : `max_level ${data.maxLevel}, the tutorial list and the level files agree`;
  p.className = data.problems.length ? 'bad' : '';
  $('cat-undo').disabled = !data.undo;
  $('cat-undo').title = data.undo ? `take back: ${data.undo.summary}` : 'no catalogue change to take back';
  drawChart();
}

function selected() {
  return [...document.querySelectorAll('#cat-levels .cat-card')]
    .filter((c) => c.querySelector('input').checked).map((c) => parseInt(c.dataset.number, 10));
}

async function catalogueOpen(n) {
  if (n === ed.number && !dirty()) return;
  if (mayDrop()) await open(n, false);
}

// One change: asked about once (what it moves, from the server's plan), made, then the page follows it.
async function catalogueChange(body) {
  if (ed.level && dirty()) { catSay(`save or drop the changes to level ${ed.number} first`, true); return; }
  const plan = await api('POST', '/api/catalogue/changes', Object.assign({ dryRun: true }, body));
  if (plan.status !== 200) { catSay(plan.data.error, true); return; }
  const moves = Object.entries(plan.data.renumbered).map(([a, b]) => `${a}→${b}`);
  const text = `${plan.data.summary}.` + (moves.length ? `\nRenumbered: ${moves.slice(0, 30).join(', ')}${moves.length > 30 ? ', …' : ''}` : '') + '\nGo ahead?';
  if (!window.confirm(text)) { catSay('nothing was changed'); return; }
  const done = await api('POST', '/api/catalogue/changes', body);
  if (done.status !== 201) { catSay(done.data.error, true); await catalogueRefresh(); return; }
  moveHistories(done.data.renumbered);
  cat.undoRenumbered = Object.fromEntries(Object.entries(done.data.renumbered || {}).map(([a, b]) => [b, +a]));
  await follow(done.data.renumbered, done.data.removed);
  catSay(`${done.data.summary} (one undo: Undo catalogue change)`);
}

// The editing history the page keeps per level number (editor.js) goes with each level to its new
// number, so a renumbered level never opens with another level's undo steps.
function moveHistories(renumbered) {
  const moves = Object.entries(renumbered || {});
  if (!moves.length) return;
  const taken = {};
  try {
    for (const [a] of moves)
      for (const draft of [false, true]) {
        const key = historyKey(+a, draft);
        taken[key] = localStorage.getItem(key);
        localStorage.removeItem(key);
      }
    for (const [a, b] of moves)
      for (const draft of [false, true]) {
        const item = taken[historyKey(+a, draft)];
        if (item !== null && item !== undefined) localStorage.setItem(historyKey(+b, draft), item);
      }
  } catch (e) { /* storage refused: each level's file still wins when it opens */ }
}

// The edited level is opened again where it went (its file or its revision changed).
async function follow(renumbered, removed) {
  const levels = await refreshList();
  let n = ed.number;
  if (renumbered && renumbered[n] !== undefined) n = renumbered[n];
  else if (removed && removed.includes(n)) n = 0;
  if (!levels.some((l) => l.number === n && l.saved)) n = (levels.find((l) => l.saved) || {}).number;
  if (n) await open(n, false);
  await catalogueRefresh();
}

async function catalogueUndo() {
  if (!cat.data || !cat.data.undo) return;
  if (ed.level && dirty()) { catSay(`save or drop the changes to level ${ed.number} first`, true); return; }
  if (!window.confirm(`Take back: ${cat.data.undo.summary}?`)) return;
  const { status, data } = await api('POST', '/api/catalogue/undo', { id: cat.data.undo.id });
  if (status !== 200) { catSay(data.error, true); return; }
  // What moved forward moves back: the edited level is found again by its old number.
  moveHistories(cat.undoRenumbered);
  cat.undoRenumbered = null;
  await follow(null, null);
  catSay(data.summary);
}

const catNum = (id) => parseInt($(id).value, 10) || 0;

function one(action) {
  const s = selected();
  if (s.length !== 1) { catSay(`select one level to ${action}`, true); return 0; }
  return s[0];
}

// ---- the chart of the whole catalogue against the designed curve ------------------------------
function drawChart() {
  const svg = $('cat-chart');
  const levels = cat.data.levels.filter((l) => l.saved).map((l) => l.number);
  const W = Math.max(300, levels.length * 9 + 40), H = 150, top = 10, h = 110;
  svg.setAttribute('width', W);
  svg.setAttribute('height', H);
  const y = (v) => top + h * (1 - v);
  let out = `<line x1="30" x2="${W}" y1="${y(0)}" y2="${y(0)}" stroke="#999"/>`;
  for (const v of [0.5, 1]) out += `<line x1="30" x2="${W}" y1="${y(v)}" y2="${y(v)}" stroke="#eee"/><text x="2" y="${y(v) + 4}" font-size="10">${v * 100}%</text>`;
  const curve = [];
  levels.forEach((n, i) => {
    const x = 32 + i * 9;
    const f = figuresOf(n);
    if (f) {
      const fill = cat.measured[n] ? '#d0308a' : '#5b3a7a';
      out += `<rect class="cat-bar" data-number="${n}" x="${x}" y="${y(f.winRate)}" width="7" height="${h * f.winRate}" fill="${fill}"><title>level ${n}: ${Math.round(f.winRate * 100)} % ${f.grade || ''}</title></rect>`;
    }
    const t = cat.data.curve[n];
    if (t !== undefined) curve.push(`${x + 3.5},${y(t)}`);
    if (n % 10 === 0) out += `<text x="${x - 2}" y="${H - 14}" font-size="9">${n}</text>`;
  });
  if (curve.length) out += `<polyline points="${curve.join(' ')}" fill="none" stroke="#2a7a2a" stroke-width="1.5"/>`;
  svg.innerHTML = out;
  for (const bar of svg.querySelectorAll('.cat-bar')) bar.onclick = () => catalogueOpen(parseInt(bar.dataset.number, 10));
}

// ---- batch simulation of a range: one level at a time, each from its saved file --------------
async function batchSimulate() {
  if (cat.batch) { cat.batch.stop = true; return; }
  const from = catNum('cat-from'), to = catNum('cat-to'), runs = catNum('cat-runs') || 50;
  const levels = cat.data.levels.filter((l) => l.saved && l.level && l.number >= from && l.number <= to);
  if (!levels.length) { catSay(`no saved level from ${from} to ${to}`, true); return; }
  cat.batch = { stop: false };
  $('cat-batch').textContent = 'Stop batch';
  let done = 0;
  try {
    for (const l of levels) {
      if (cat.batch.stop) break;
      catSay(`simulating level ${l.number} (${done + 1} of ${levels.length})`);
      const start = await api('POST', '/api/simulations', { level: l.level, number: l.number, runs, bot: $('sim-bot').value, tune: false });
      if (start.status !== 201) { catSay(`level ${l.number}: ${start.data.error}`, true); break; }
      let st = { state: 'running' };
      while (!cat.batch.stop) {
        await new Promise((r) => setTimeout(r, 300));
        st = (await api('GET', `/api/simulations/${start.data.id}`)).data;
        if (['done', 'failed', 'stopped'].includes(st.state)) break;
      }
      if (cat.batch.stop) { await api('DELETE', `/api/simulations/${start.data.id}`); break; }
      if (st.summary) cat.measured[l.number] = { winRate: st.summary.winRate, grade: st.summary.grade };
      else { catSay(`level ${l.number}: ${st.error || st.state}`, true); break; }
      done++;
      drawChart();
    }
  } finally {
    const stopped = cat.batch.stop;
    cat.batch = null;
    $('cat-batch').textContent = 'Simulate range';
    await catalogueRefresh();
    if (done === levels.length) catSay(`simulated ${done} levels (${runs} runs each): pink bars in the chart`);
    else if (stopped) catSay(`batch stopped after ${done} of ${levels.length} levels`);
  }
}

function catalogueSetup() {
  $('cat-refresh').onclick = catalogueRefresh;
  $('cat-undo').onclick = catalogueUndo;
  $('cat-delete').onclick = () => { const n = one('delete'); if (n) catalogueChange({ op: 'delete', number: n }); };
  $('cat-rename').onclick = () => { const n = one('rename'); if (n) catalogueChange({ op: 'rename', number: n, to: catNum('cat-to-number') }); };
  $('cat-move').onclick = () => {
    const s = selected();
    if (!s.length) { catSay('select the levels to move', true); return; }
    catalogueChange({ op: 'move', numbers: s, before: catNum('cat-before') });
  };
  $('cat-insert').onclick = () => {
    if (!ed.level) return;
    catalogueChange({ op: 'insert', before: catNum('cat-before'), level: ed.level });
  };
  $('cat-batch').onclick = batchSimulate;
}

// The editor's page marks itself ready once its palette and first level are in.
(function waitForEditor() {
  if (document.body.dataset.ready === '1') { catalogueSetup(); catalogueRefresh(); return; }
  setTimeout(waitForEditor, 100);
})();
