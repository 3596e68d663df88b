// The level editor's page. It only talks to the editor's JSON API; the program writes the files.
'use strict';

const BASE_CELL = 56;  // pixels per board position on the canvas at 100 %
let CELL = BASE_CELL;
const $ = (id) => document.getElementById(id);

const ed = {
  palette: null,
  pictures: new Map(),    // asset path -> loaded Image
  level: null,            // the level file's content, edited in place
  number: 1,
  revisions: { saved: '', draft: '' },  // what the page loaded, so the server can spot changes on disk
  brush: { layer: 'tiles', code: 'X' },
  tool: 'brush',
  undo: [], redo: [],
  problems: [],
  flash: null,
  status: null,
  sim: null,              // { id, source }
  lastSummary: null,
  clean: null,            // the level as last opened or saved, to tell unsaved changes
  selection: null,        // { r0, c0, r1, c1 } (inclusive, r0 <= r1, c0 <= c1) of the select tool
  clipboard: null,        // { w, h, tiles, pieces, subjoin }: a copied region, kept across levels
  zoom: 1,
};

const dirty = () => ed.level && snapshot() !== ed.clean;
function markClean() { ed.clean = snapshot(); showDirty(); saveHistory(); }
function showDirty() { document.title = `Level ${ed.number}${dirty() ? ' (unsaved)' : ''} · Level editor`; }
// Opening another level drops the changes of this one: only when the designer says so.
// Dropped changes stay one undo step away in the level's history.
function mayDrop() {
  if (!dirty()) return true;
  if (!window.confirm(`Level ${ed.number} has unsaved changes. Drop them?\n(They stay in its history: Undo brings them back.)`)) return false;
  ed.undo.push(snapshot());
  ed.redo = [];
  ed.level = JSON.parse(ed.clean);
  saveHistory();
  return true;
}
window.editor = ed;  // for the browser tests and the curious

// ---- the API ------------------------------------------------------------------------------
async function api(method, path, body) {
  const init = { method, headers: {} };
  if (body !== undefined) {
    init.headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  const res = await fetch(path, init);
  let data = null;
  try { data = await res.json(); } catch (e) { data = { error: 'HTTP ' + res.status }; }
  return { status: res.status, data };
}

function say(text, bad) {
  const s = $('status');
  s.textContent = text;
  s.className = bad ? 'bad' : '';
}

// ---- pictures -------------------------------------------------------------------------------
function loadPicture(path) {
  if (ed.pictures.has(path)) return Promise.resolve();
  return new Promise((resolve) => {
    const img = new Image();
    img.onload = () => { ed.pictures.set(path, img); resolve(); };
    img.onerror = () => resolve();
    img.src = '/assets/' + path.split('/').map(encodeURIComponent).join('/');
  });
}

// Draws a kind's resting picture (its skeleton's visible bones) centred at (cx, cy).
function drawLayers(ctx, layers, cx, cy, size) {
  const k = size / ed.palette.cellPoints;
  for (const l of layers) {
    const img = ed.pictures.get(l.picture);
    if (!img) continue;
    ctx.save();
    ctx.globalAlpha *= l.opacity;
    ctx.translate(cx + l.x * k, cy - l.y * k);
    ctx.rotate(l.rotation * Math.PI / 180);
    ctx.scale(l.scaleX * k, l.scaleY * k);
    ctx.drawImage(img, -l.anchorX * img.width, -(1 - l.anchorY) * img.height);
    ctx.restore();
  }
}

const kindOf = (list, key) => ed.palette[list].find((k) => k.key === key);

function drawFloor(ctx, cell, row, col, x, y, size) {
  if (!cell || cell.wall) {
    ctx.fillStyle = '#4a3658';
    ctx.fillRect(x, y, size, size);
    ctx.strokeStyle = '#5e4670';
    ctx.lineWidth = 2;
    ctx.beginPath();
    for (let i = -size; i < size; i += 10) { ctx.moveTo(x + i, y + size); ctx.lineTo(x + i + size, y); }
    ctx.save(); ctx.beginPath(); ctx.rect(x, y, size, size); ctx.clip();
    ctx.beginPath();
    for (let i = -size; i < size; i += 10) { ctx.moveTo(x + i, y + size); ctx.lineTo(x + i + size, y); }
    ctx.stroke(); ctx.restore();
    return;
  }
  if (!cell.playable) return;  // open space: nothing is drawn there
  const floor = ed.pictures.get((row + col) % 2 !== 0 ? ed.palette.floor.odd : ed.palette.floor.even);
  if (floor) ctx.drawImage(floor, x, y, size, size);
  else { ctx.fillStyle = (row + col) % 2 ? '#c9b6dc' : '#d8c8e6'; ctx.fillRect(x, y, size, size); }
  drawLayers(ctx, cell.layers, x + size / 2, y + size / 2, size);
}

function drawPiece(ctx, code, x, y, size) {
  code = String(code);  // a hand-made file may hold a number here; the checks say so
  if (code === '@') {
    ctx.fillStyle = 'rgba(80, 50, 110, 0.35)';
    ctx.font = `bold ${Math.round(size * 0.4)}px sans-serif`;
    ctx.textAlign = 'center'; ctx.textBaseline = 'middle';
    ctx.fillText('?', x + size / 2, y + size / 2);
    return;
  }
  if (code === 'Z' || code === ' ' || code === '') return;
  const [key, action] = code.split('#');
  const kind = kindOf('pieces', key);
  if (!kind) {
    ctx.fillStyle = '#c00'; ctx.font = `bold ${Math.round(size * 0.3)}px sans-serif`;
    ctx.textAlign = 'center'; ctx.textBaseline = 'middle';
    ctx.fillText(code, x + size / 2, y + size / 2);
    return;
  }
  drawLayers(ctx, kind.layers, x + size / 2, y + size / 2, size);
  const act = action && kindOf('actions', action);
  if (act) drawLayers(ctx, act.layers, x + size * 0.72, y + size * 0.72, size * 0.5);
}

// ---- the level model ------------------------------------------------------------------------
const board = () => ed.level.board;
const cols = () => board().visibleSize.width;
const rows = () => board().visibleSize.height;
const cellKind = (code) => kindOf('cells', code);

function newLevel() {
  const w = 8, h = 8;
  const grid = (code) => Array.from({ length: h }, () => Array.from({ length: w }, () => code));
  const spawn = {};
  for (const p of ed.palette.pieces) if (p.spawnable && 'ABCDE'.includes(p.key)) spawn[p.key] = 20;
  return {
    board: { visibleSize: { width: w, height: h }, tiles: grid('X'), pieces: grid('@'), subjoin: grid('@') },
    Objective: { levelTpye: 1, levelCondition: 25, targetType: 1, target: 2000 },
    gemSpawnChance: spawn,
    ActionChance: {},
    levelMasteryScore1: 2000, levelMasteryScore2: 4000, levelMasteryScore3: 6000,
  };
}

// Keeps the three grids rows x cols (new positions: plain cell, random piece, no overlay).
function reshape(w, h) {
  const fill = { tiles: 'X', pieces: '@', subjoin: '@' };
  for (const name of ['tiles', 'pieces', 'subjoin']) {
    const g = Array.isArray(board()[name]) ? board()[name] : [];
    const out = [];
    for (let r = 0; r < h; r++) {
      const row = Array.isArray(g[r]) ? g[r].slice(0, w) : [];
      while (row.length < w) row.push(fill[name]);
      out.push(row);
    }
    board()[name] = out;
  }
  board().visibleSize.width = w;
  board().visibleSize.height = h;
}

// Paints one position with the chosen brush, keeping the three layers consistent: a position that
// holds no piece (wall, open space) gets no piece and no overlay.
function paint(r, c) {
  const b = board();
  const { layer, code } = ed.brush;
  if (layer === 'tiles') {
    b.tiles[r][c] = code;
    const k = cellKind(code);
    if (k && !k.playable) { b.pieces[r][c] = 'Z'; b.subjoin[r][c] = '@'; }
    else if (b.pieces[r][c] === 'Z') b.pieces[r][c] = '@';
  } else if (layer === 'pieces') {
    if (!(cellKind(b.tiles[r][c]) || {}).playable && code !== 'Z') return;
    b.pieces[r][c] = code;
  } else if (layer === 'actions') {
    const key = String(b.pieces[r][c]).split('#')[0];
    const kind = kindOf('pieces', key);
    if (!kind || !kind.canCarryAction) return;
    b.pieces[r][c] = code === '' ? key : key + '#' + code;
  } else if (layer === 'subjoin') {
    if (!(cellKind(b.tiles[r][c]) || {}).playable && code !== '@') return;
    b.subjoin[r][c] = code;
  }
}

function codeAt(layer, r, c) {
  if (layer === 'actions') return board().pieces[r][c];
  return board()[layer][r][c];
}

function floodFill(r0, c0) {
  const layer = ed.brush.layer;
  const from = codeAt(layer, r0, c0);
  const seen = new Set();
  const todo = [[r0, c0]];
  while (todo.length) {
    const [r, c] = todo.pop();
    if (r < 0 || c < 0 || r >= rows() || c >= cols() || seen.has(r * 9 + c)) continue;
    seen.add(r * 9 + c);
    if (codeAt(layer, r, c) !== from) continue;
    paint(r, c);
    todo.push([r + 1, c], [r - 1, c], [r, c + 1], [r, c - 1]);
  }
}

// ---- undo -----------------------------------------------------------------------------------
function snapshot() { return JSON.stringify(ed.level); }
function remember(before) {
  if (before === snapshot()) return;
  ed.undo.push(before);
  if (ed.undo.length > 200) ed.undo.shift();
  ed.redo = [];
  changed();
}
function undo() {
  if (!ed.undo.length) return;
  ed.redo.push(snapshot());
  ed.level = JSON.parse(ed.undo.pop());
  changed();
}
function redo() {
  if (!ed.redo.length) return;
  ed.undo.push(snapshot());
  ed.level = JSON.parse(ed.redo.pop());
  changed();
}

let lintTimer = null;
let lintSeq = 0;
function changed() {
  saveHistory();
  showDirty();
  showForm();
  drawBoard();
  $('undo').disabled = !ed.undo.length;
  $('redo').disabled = !ed.redo.length;
  clearTimeout(lintTimer);
  lintTimer = setTimeout(check, 120);
}

// ---- checks -----------------------------------------------------------------------------------
async function check() {
  const seq = ++lintSeq;
  const { status, data } = await api('POST', '/api/check', { number: ed.number, level: ed.level });
  if (seq !== lintSeq) return;  // a newer check is on its way
  if (status !== 200) { showProblems([{ message: data.error, row: -1, col: -1 }]); return; }
  showProblems(data.problems);
  // A clean level the game's map does not offer (above max_level) says so.
  $('level-hint').textContent = data.hint || '';
}

function showProblems(problems) {
  ed.problems = problems;
  const ul = $('lint');
  ul.textContent = '';
  $('lint-count').textContent = problems.length ? `(${problems.length})` : '';
  if (!problems.length) {
    const li = document.createElement('li');
    li.className = 'clean';
    li.textContent = 'No problems: the level passes every check.';
    ul.appendChild(li);
  }
  for (const p of problems) {
    const li = document.createElement('li');
    li.textContent = p.message;
    if (p.row >= 0) {
      li.dataset.row = p.row; li.dataset.col = p.col;
      li.title = `row ${p.row}, column ${p.col}`;
      li.onclick = () => { ed.flash = { row: p.row, col: p.col, until: Date.now() + 1200 }; drawBoard(); setTimeout(drawBoard, 1250); };
    }
    ul.appendChild(li);
  }
  ul.dataset.state = problems.length ? 'problems' : 'clean';
  drawBoard();
}

// ---- the board canvas -------------------------------------------------------------------------
let drag = null;  // { before, start: [r, c], end: [r, c] }

function drawBoard() {
  const cv = $('board');
  if (!ed.level) return;
  const w = cols(), h = rows();
  cv.width = Math.max(1, w) * CELL;
  cv.height = Math.max(1, h) * CELL;
  const ctx = cv.getContext('2d');
  ctx.clearRect(0, 0, cv.width, cv.height);
  const b = board();
  for (let r = 0; r < h; r++) {
    for (let c = 0; c < w; c++) {
      const x = c * CELL, y = r * CELL;
      drawFloor(ctx, cellKind(b.tiles[r][c]), r, c, x, y, CELL);
      drawPiece(ctx, b.pieces[r][c], x, y, CELL);
      const ov = kindOf('overlays', b.subjoin[r][c]);
      if (ov) drawLayers(ctx, ov.layers, x + CELL / 2, y + CELL / 2, CELL);
    }
  }
  ctx.lineWidth = 3;
  for (const p of ed.problems) {
    if (p.row < 0 || p.row >= h || p.col >= w) continue;
    ctx.strokeStyle = '#e0103a';
    ctx.strokeRect(p.col * CELL + 2, p.row * CELL + 2, CELL - 4, CELL - 4);
  }
  if (ed.flash && ed.flash.until > Date.now()) {
    ctx.fillStyle = 'rgba(255, 40, 80, 0.35)';
    ctx.fillRect(ed.flash.col * CELL, ed.flash.row * CELL, CELL, CELL);
  }
  if (drag && ed.tool === 'rect') {
    const [r0, c0] = drag.start, [r1, c1] = drag.end;
    ctx.strokeStyle = '#d0308a';
    ctx.setLineDash([6, 4]);
    ctx.strokeRect(Math.min(c0, c1) * CELL, Math.min(r0, r1) * CELL, (Math.abs(c1 - c0) + 1) * CELL, (Math.abs(r1 - r0) + 1) * CELL);
    ctx.setLineDash([]);
  }
  const sel = shownSelection();
  if (sel) {
    ctx.fillStyle = 'rgba(40, 120, 220, 0.18)';
    ctx.fillRect(sel.c0 * CELL, sel.r0 * CELL, (sel.c1 - sel.c0 + 1) * CELL, (sel.r1 - sel.r0 + 1) * CELL);
    ctx.strokeStyle = '#1f6fd0';
    ctx.lineWidth = 2;
    ctx.setLineDash([5, 3]);
    ctx.strokeRect(sel.c0 * CELL + 1, sel.r0 * CELL + 1, (sel.c1 - sel.c0 + 1) * CELL - 2, (sel.r1 - sel.r0 + 1) * CELL - 2);
    ctx.setLineDash([]);
  }
}

// The selection as drawn: the one being dragged out, the one being moved, or the settled one.
function shownSelection() {
  if (drag && drag.mode === 'select') return rectOf(drag.start, drag.end);
  if (drag && drag.mode === 'move') {
    const s = ed.selection, dr = drag.end[0] - drag.start[0], dc = drag.end[1] - drag.start[1];
    return { r0: s.r0 + dr, c0: s.c0 + dc, r1: s.r1 + dr, c1: s.c1 + dc };
  }
  return ed.selection;
}

const rectOf = ([ra, ca], [rb, cb]) => ({ r0: Math.min(ra, rb), c0: Math.min(ca, cb), r1: Math.max(ra, rb), c1: Math.max(ca, cb) });
const inside = (s, r, c) => s && r >= s.r0 && r <= s.r1 && c >= s.c0 && c <= s.c1;

function positionOf(ev) {
  const cv = $('board');
  const rect = cv.getBoundingClientRect();
  const c = Math.floor((ev.clientX - rect.left) * (cv.width / rect.width) / CELL);
  const r = Math.floor((ev.clientY - rect.top) * (cv.height / rect.height) / CELL);
  return r >= 0 && c >= 0 && r < rows() && c < cols() ? [r, c] : null;
}

function setupBoard() {
  const cv = $('board');
  cv.addEventListener('pointerdown', (ev) => {
    const at = positionOf(ev);
    if (!at || !ed.level) return;
    cv.setPointerCapture(ev.pointerId);
    drag = { before: snapshot(), start: at, end: at };
    if (ed.tool === 'select') {
      // Dragging the selection moves what it holds; dragging elsewhere selects anew.
      drag.mode = inside(ed.selection, at[0], at[1]) ? 'move' : 'select';
      drawBoard();
    } else if (ed.tool === 'brush') { paint(at[0], at[1]); drawBoard(); }
    else if (ed.tool === 'fill') { floodFill(at[0], at[1]); const before = drag.before; drag = null; remember(before); }
    else drawBoard();
  });
  cv.addEventListener('pointermove', (ev) => {
    const at = positionOf(ev);
    if (at) $('hover').textContent = `row ${at[0]}, column ${at[1]}: cell "${board().tiles[at[0]][at[1]]}", ` +
        `piece "${board().pieces[at[0]][at[1]]}", overlay "${board().subjoin[at[0]][at[1]]}"`;
    if (!drag || !at) return;
    drag.end = at;
    if (ed.tool === 'brush') paint(at[0], at[1]);
    drawBoard();
  });
  const finish = () => {
    if (!drag) return;
    const d = drag;
    if (d.mode === 'select') {
      drag = null;
      select(rectOf(d.start, d.end));
      return;
    }
    if (d.mode === 'move') {
      drag = null;
      const dr = d.end[0] - d.start[0], dc = d.end[1] - d.start[1];
      if (dr || dc) moveSelection(dr, dc);
      else drawBoard();
      return;
    }
    if (ed.tool === 'rect') {
      const [r0, c0] = d.start, [r1, c1] = d.end;
      for (let r = Math.min(r0, r1); r <= Math.max(r0, r1); r++)
        for (let c = Math.min(c0, c1); c <= Math.max(c0, c1); c++) paint(r, c);
    }
    drag = null;
    remember(d.before);
    drawBoard();
  };
  cv.addEventListener('pointerup', finish);
  cv.addEventListener('pointercancel', finish);
}

// ---- regions: select, copy, cut, paste, move, clear ---------------------------------------------
const LAYERS = ['tiles', 'pieces', 'subjoin'];
const EMPTY = { tiles: 'X', pieces: '@', subjoin: '@' };  // a plain cell with a random piece

function select(s) {
  ed.selection = s;
  const info = $('selection-info');
  if (info) info.textContent = s ? `selected rows ${s.r0} to ${s.r1}, columns ${s.c0} to ${s.c1}` : '';
  drawBoard();
}

// Keeps the selection on the board after the board changed size.
function fitSelection() {
  const s = ed.selection;
  if (!s) return;
  if (s.r0 >= rows() || s.c0 >= cols()) { select(null); return; }
  select({ r0: s.r0, c0: s.c0, r1: Math.min(s.r1, rows() - 1), c1: Math.min(s.c1, cols() - 1) });
}

function needSelection(what) {
  if (ed.selection) return ed.selection;
  say(`${what}: select a region first (the select tool, or key S)`, true);
  return null;
}

function regionOf(s) {
  const out = { w: s.c1 - s.c0 + 1, h: s.r1 - s.r0 + 1 };
  for (const name of LAYERS) out[name] = board()[name].slice(s.r0, s.r1 + 1).map((row) => row.slice(s.c0, s.c1 + 1));
  return out;
}

function clearRegion(s) {
  for (let r = s.r0; r <= s.r1; r++)
    for (let c = s.c0; c <= s.c1; c++) for (const name of LAYERS) board()[name][r][c] = EMPTY[name];
}

// Writes a region with its top-left corner at (r0, c0); what falls off the board is left out.
// Returns the rectangle written, or null when nothing of it lands on the board.
function putRegion(g, r0, c0) {
  let s = null;
  for (let i = 0; i < g.h; i++) {
    for (let j = 0; j < g.w; j++) {
      const r = r0 + i, c = c0 + j;
      if (r < 0 || c < 0 || r >= rows() || c >= cols()) continue;
      for (const name of LAYERS) board()[name][r][c] = g[name][i][j];
      s = s ? { r0: Math.min(s.r0, r), c0: Math.min(s.c0, c), r1: Math.max(s.r1, r), c1: Math.max(s.c1, c) } : { r0: r, c0: c, r1: r, c1: c };
    }
  }
  return s;
}

function copySelection() {
  const s = needSelection('copy');
  if (!s) return false;
  ed.clipboard = regionOf(s);
  // In the browser's storage too, so a region reaches a level opened in another tab or after a reload.
  try { localStorage.setItem('candy-editor-clipboard', JSON.stringify(ed.clipboard)); } catch (e) { /* memory is enough */ }
  say(`copied ${ed.clipboard.w} x ${ed.clipboard.h} cells`);
  return true;
}

function cutSelection() {
  const s = needSelection('cut');
  if (!s || !copySelection()) return;
  edit(() => clearRegion(s));
  say(`cut ${s.c1 - s.c0 + 1} x ${s.r1 - s.r0 + 1} cells`);
}

function deleteSelection() {
  const s = needSelection('delete');
  if (!s) return;
  edit(() => clearRegion(s));
  say('cleared the selection to plain cells');
}

function pasteClipboard() {
  let g = ed.clipboard;
  if (!g) { try { g = JSON.parse(localStorage.getItem('candy-editor-clipboard') || 'null'); } catch (e) { g = null; } }
  // What another tab or an older page left in storage is taken only in the shape a copy has.
  const whole = g && Number.isInteger(g.w) && Number.isInteger(g.h) && g.w > 0 && g.h > 0 && LAYERS.every((n) =>
    Array.isArray(g[n]) && g[n].length === g.h && g[n].every((row) => Array.isArray(row) && row.length === g.w && row.every((v) => typeof v === 'string')));
  if (!whole) { say('nothing to paste: copy a region first', true); return; }
  const at = ed.selection || { r0: 0, c0: 0 };
  let put = null;
  edit(() => { put = putRegion(g, at.r0, at.c0); });
  select(put);
  const lost = g.w * g.h - (put ? (put.r1 - put.r0 + 1) * (put.c1 - put.c0 + 1) : 0);
  say(`pasted ${g.w} x ${g.h} cells at row ${at.r0}, column ${at.c0}` + (lost ? ` (${lost} fell off the board and were left out)` : ''), lost > 0);
}

function moveSelection(dr, dc) {
  const s = ed.selection;
  const g = regionOf(s);
  let put = null;
  edit(() => { clearRegion(s); put = putRegion(g, s.r0 + dr, s.c0 + dc); });
  select(put);
  const lost = g.w * g.h - (put ? (put.r1 - put.r0 + 1) * (put.c1 - put.c0 + 1) : 0);
  say(`moved the selection ${dr} rows, ${dc} columns` + (lost ? ` (${lost} cells went off the board)` : ''), lost > 0);
}

// ---- rows and columns -------------------------------------------------------------------------
const MAX_SIDE = 9;
const isEmpty = (r, c) => LAYERS.every((n) => board()[n][r][c] === EMPTY[n]);

// Inserts plain rows (or columns) before the selection's first one, as many as it spans.
function insertLines(axis) {
  const s = needSelection(`insert a ${axis}`);
  if (!s) return;
  const at = axis === 'row' ? s.r0 : s.c0;
  const count = axis === 'row' ? s.r1 - s.r0 + 1 : s.c1 - s.c0 + 1;
  const size = axis === 'row' ? rows() : cols();
  if (size + count > MAX_SIDE) { say(`cannot insert ${count} ${axis}(s): a board has at most ${MAX_SIDE}`, true); return; }
  edit(() => {
    for (const n of LAYERS) {
      const g = board()[n];
      if (axis === 'row') g.splice(at, 0, ...Array.from({ length: count }, () => Array.from({ length: cols() }, () => EMPTY[n])));
      else for (const row of g) row.splice(at, 0, ...Array.from({ length: count }, () => EMPTY[n]));
    }
    if (axis === 'row') board().visibleSize.height += count; else board().visibleSize.width += count;
  });
  say(`inserted ${count} ${axis}${count > 1 ? 's' : ''} at ${at}`);
}

// Deletes the rows (or columns) the selection spans; the others close up.
function deleteLines(axis) {
  const s = needSelection(`delete a ${axis}`);
  if (!s) return;
  const at = axis === 'row' ? s.r0 : s.c0;
  const count = axis === 'row' ? s.r1 - s.r0 + 1 : s.c1 - s.c0 + 1;
  const size = axis === 'row' ? rows() : cols();
  if (size - count < 1) { say(`cannot delete every ${axis}: a board keeps at least one`, true); return; }
  edit(() => {
    for (const n of LAYERS) {
      const g = board()[n];
      if (axis === 'row') g.splice(at, count);
      else for (const row of g) row.splice(at, count);
    }
    if (axis === 'row') board().visibleSize.height -= count; else board().visibleSize.width -= count;
  });
  fitSelection();
  say(`deleted ${count} ${axis}${count > 1 ? 's' : ''} from ${at}`);
}

// Resizing through the Columns and Rows fields: growing adds plain cells on the right or bottom;
// shrinking that would drop painted cells asks first.
function resizeFromForm(w, h) {
  let painted = 0;
  for (let r = 0; r < rows(); r++)
    for (let c = 0; c < cols(); c++) if ((r >= h || c >= w) && !isEmpty(r, c)) painted++;
  if (painted && !window.confirm(`Shrinking the board to ${w} x ${h} drops ${painted} painted cell${painted > 1 ? 's' : ''} ` +
      'on the right or bottom. Drop them?\n(To take out a row or column in the middle, select it and use Delete row / Delete column.)')) {
    $('cols').value = cols();
    $('rows').value = rows();
    say(`the board was kept at ${cols()} x ${rows()}`, true);
    return;
  }
  edit(() => reshape(w, h));
  fitSelection();
}

// ---- palettes ---------------------------------------------------------------------------------
function swatch(kind, layer, code, title) {
  const btn = document.createElement('button');
  btn.title = title;
  btn.dataset.layer = layer;
  btn.dataset.code = code;
  btn.id = `pal-${layer}-${code === ' ' ? 'blank' : code === '' ? 'none' : code}`;
  const cv = document.createElement('canvas');
  cv.width = cv.height = 38;
  const ctx = cv.getContext('2d');
  if (layer === 'tiles') drawFloor(ctx, kind, 0, 1, 0, 0, 38);
  else if (layer === 'pieces') drawPiece(ctx, code, 0, 0, 38);
  else if (kind) drawLayers(ctx, kind.layers, 19, 19, 38);
  if (code === '@' && layer === 'subjoin' || code === '' || code === 'Z') {
    ctx.strokeStyle = '#a06'; ctx.lineWidth = 3;
    ctx.beginPath(); ctx.moveTo(8, 8); ctx.lineTo(30, 30); ctx.moveTo(30, 8); ctx.lineTo(8, 30); ctx.stroke();
  }
  btn.appendChild(cv);
  // A short name under the picture: the kind's own, or what the special codes mean.
  const label = document.createElement('span');
  label.className = 'swatch-label';
  const special = { '@': layer === 'subjoin' ? 'none' : 'random', Z: 'no piece', '': 'none' };
  label.textContent = kind && kind.description ? kind.description : (special[code] || code);
  btn.appendChild(label);
  btn.onclick = () => choose(layer, code);
  return btn;
}

function choose(layer, code) {
  ed.brush = { layer, code };
  for (const b of document.querySelectorAll('.palette button'))
    b.classList.toggle('chosen', b.dataset.layer === layer && b.dataset.code === code);
}

function buildPalettes() {
  const p = ed.palette;
  const cells = $('pal-cells'), pieces = $('pal-pieces'), actions = $('pal-actions'), overlays = $('pal-overlays');
  for (const k of p.cells) cells.appendChild(swatch(k, 'tiles', k.key, `${k.description} ("${k.key}")`));
  pieces.appendChild(swatch(null, 'pieces', '@', 'random piece ("@"), drawn by the spawn weights'));
  pieces.appendChild(swatch(null, 'pieces', 'Z', 'no piece ("Z")'));
  for (const k of p.pieces) pieces.appendChild(swatch(k, 'pieces', k.key, `${k.description} ("${k.key}")`));
  actions.appendChild(swatch(null, 'actions', '', 'no action: the fixed piece carries nothing'));
  for (const k of p.actions) actions.appendChild(swatch(k, 'actions', k.key, `${k.description}: a fixed piece carries it ("#${k.key}")`));
  overlays.appendChild(swatch(null, 'subjoin', '@', 'no overlay ("@")'));
  for (const k of p.overlays) overlays.appendChild(swatch(k, 'subjoin', k.key, `${k.description} ("${k.key}")`));
  choose('tiles', 'X');
}

// ---- the form ---------------------------------------------------------------------------------
function num(id) { const v = parseInt($(id).value, 10); return Number.isFinite(v) ? v : 0; }

function showForm() {
  const L = ed.level;
  const o = L.Objective || (L.Objective = {});
  $('number').value = ed.number;
  $('cols').value = cols();
  $('rows').value = rows();
  $('limit-type').value = String(o.levelTpye || 1);
  $('limit').value = o.levelCondition || 0;
  $('target-type').value = String(o.targetType || 1);
  $('star1').value = L.levelMasteryScore1 || 0;
  $('star2').value = L.levelMasteryScore2 || 0;
  $('star3').value = L.levelMasteryScore3 || 0;
  const scoreGoal = (o.targetType || 1) === 1;
  $('target-score').style.display = scoreGoal ? '' : 'none';
  $('target-add').style.display = scoreGoal ? 'none' : '';
  if (scoreGoal) $('target').value = typeof o.target === 'number' ? o.target : 0;
  const kinds = $('target-kinds');
  kinds.textContent = '';
  if (!scoreGoal && o.target && typeof o.target === 'object') {
    const list = o.targetType === 2 ? ed.palette.pieces : ed.palette.cells;
    for (const [key, count] of Object.entries(o.target)) {
      const row = document.createElement('div');
      row.className = 'row';
      const sel = document.createElement('select');
      for (const k of list) sel.add(new Option(`${k.key}: ${k.description}`, k.key, false, k.key === key));
      if (!list.some((k) => k.key === key)) sel.add(new Option(`${key} (unknown)`, key, true, true));
      const n = document.createElement('input');
      n.type = 'number'; n.min = -1; n.value = count; n.title = '-1: every one on the board';
      const del = document.createElement('button');
      del.textContent = '×';
      const rewrite = (drop) => edit(() => {
        const t = {};
        for (const [k2, v2] of Object.entries(o.target)) {
          if (k2 !== key) t[k2] = v2;
          else if (!drop) t[sel.value] = parseInt(n.value, 10) || 0;
        }
        o.target = t;
      });
      sel.onchange = () => rewrite(false);
      n.onchange = () => rewrite(false);
      del.onclick = () => rewrite(true);
      row.append(sel, n, del);
      kinds.appendChild(row);
    }
  }
  const spawn = $('spawn');
  spawn.textContent = '';
  const weights = L.gemSpawnChance || {};
  for (const k of ed.palette.pieces.filter((p) => p.spawnable || p.key in weights)) {
    const lab = document.createElement('label');
    lab.textContent = `${k.key} ${k.description} `;
    const n = document.createElement('input');
    n.type = 'number'; n.min = 0; n.id = `spawn-${k.key}`;
    n.value = k.key in weights ? weights[k.key] : '';
    n.onchange = () => edit(() => {
      const g = L.gemSpawnChance || (L.gemSpawnChance = {});
      if (n.value === '') delete g[k.key]; else g[k.key] = parseInt(n.value, 10) || 0;
    });
    lab.appendChild(n);
    spawn.appendChild(lab);
  }
  const chances = $('chances');
  chances.textContent = '';
  const ac = L.ActionChance || {};
  for (const k of ed.palette.actions) {
    const lab = document.createElement('label');
    lab.textContent = `${k.key} ${k.description} `;
    const n = document.createElement('input');
    n.type = 'number'; n.min = 0; n.max = 100; n.id = `chance-${k.key}`;
    n.value = k.key in ac ? ac[k.key] : '';
    n.onchange = () => edit(() => {
      const g = L.ActionChance || (L.ActionChance = {});
      if (n.value === '') delete g[k.key]; else g[k.key] = parseInt(n.value, 10) || 0;
    });
    lab.appendChild(n);
    chances.appendChild(lab);
  }
}

// One change through the form: recorded for undo, then checked.
function edit(fn) {
  const before = snapshot();
  fn();
  remember(before);
}

function setupForm() {
  const o = () => ed.level.Objective;
  const on = (id, fn) => { $(id).onchange = () => edit(fn); };
  $('cols').onchange = () => resizeFromForm(Math.min(MAX_SIDE, Math.max(1, num('cols'))), rows());
  $('rows').onchange = () => resizeFromForm(cols(), Math.min(MAX_SIDE, Math.max(1, num('rows'))));
  on('limit-type', () => { o().levelTpye = num('limit-type'); });
  on('limit', () => { o().levelCondition = num('limit'); });
  on('target', () => { o().target = num('target'); });
  on('target-type', () => {
    const t = num('target-type');
    o().targetType = t;
    o().target = t === 1 ? 1000 : t === 2 ? { A: 10 } : { 1: -1 };
  });
  on('star1', () => { ed.level.levelMasteryScore1 = num('star1'); });
  on('star2', () => { ed.level.levelMasteryScore2 = num('star2'); });
  on('star3', () => { ed.level.levelMasteryScore3 = num('star3'); });
  $('target-add').onclick = () => edit(() => {
    const list = o().targetType === 2 ? ed.palette.pieces : ed.palette.cells;
    const t = (o().target && typeof o().target === 'object') ? o().target : {};
    const free = list.find((k) => !(k.key in t));
    if (free) t[free.key] = o().targetType === 2 ? 10 : -1;
    o().target = t;
  });
  $('number').onchange = () => {
    ed.number = num('number');
    ed.revisions = { saved: null, draft: null };
    ed.historyKey = historyKey(ed.number, false);  // the history goes with the level to its new number
    changed();
  };
}

// ---- levels: open, new, save ------------------------------------------------------------------
async function refreshList(select) {
  const { data } = await api('GET', '/api/levels');
  const sel = $('level-list');
  sel.textContent = '';
  for (const l of data.levels || []) {
    if (l.saved) sel.add(new Option(`${l.number}`, `${l.number}`));
    if (l.draft) sel.add(new Option(`${l.number} (draft)`, `${l.number}d`));
  }
  if (select !== undefined) sel.value = select;
  return data.levels || [];
}

async function open(number, draft) {
  const { status, data } = await api('GET', `/api/levels/${number}${draft ? '?draft=1' : ''}`);
  if (status !== 200) { say(data.error, true); return false; }
  if (!data.level) { say(`level ${number} is not a JSON object and cannot be painted: fix the file by hand`, true); return false; }
  ed.level = data.level;
  if (!ed.level.board || typeof ed.level.board !== 'object') ed.level.board = {};
  if (!ed.level.board.visibleSize) ed.level.board.visibleSize = { width: 8, height: 8 };
  const w = Math.min(9, Math.max(1, ed.level.board.visibleSize.width | 0));
  const h = Math.min(9, Math.max(1, ed.level.board.visibleSize.height | 0));
  const before = JSON.stringify(ed.level);
  reshape(w, h);
  const fitted = JSON.stringify(ed.level) !== before;
  ed.number = number;
  // A draft and the level file are two files: the page knows the revision of the one it read.
  const entry = (await refreshList(`${number}${draft ? 'd' : ''}`)).find((l) => l.number === number) || {};
  let otherRev = '';
  if (draft ? entry.saved : entry.draft) {
    const other = await api('GET', `/api/levels/${number}${draft ? '' : '?draft=1'}`);
    if (other.status === 200) otherRev = other.data.revision;
  }
  ed.revisions = draft ? { draft: data.revision, saved: otherRev } : { saved: data.revision, draft: otherRev };
  ed.undo = []; ed.redo = [];
  ed.historyKey = null;  // until this level's own history is read, nothing is written over another's
  select(null);
  markClean();
  if (fitted) ed.clean = before;  // the fitted grids are a change the file does not have yet
  const back = restoreHistory(historyKey(number, draft));
  changed();
  // Said last: the status tells that everything above is done.
  if (fitted) say(`opened level ${number}: the grids did not match the board size and were fitted`, true);
  else say(`opened level ${number}${draft ? ' (draft)' : ''}${back ? `: ${back}` : ''}`);
  return true;
}

async function save(draft, overwrite) {
  const body = { level: ed.level, draft, revision: (draft ? ed.revisions.draft : ed.revisions.saved) || '' };
  if (overwrite) body.overwrite = true;
  const { status, data } = await api('PUT', `/api/levels/${ed.number}`, body);
  if (status === 200) {
    if (draft) ed.revisions.draft = data.revision;
    else { ed.revisions.saved = data.revision; ed.revisions.draft = ''; }
    markClean();
    await refreshList(`${ed.number}${draft ? 'd' : ''}`);
    say(`saved level ${ed.number}${draft ? ' as a draft' : ''}`);
    return data;
  }
  if (status === 409 && !overwrite) {
    const ok = window.confirm(`${data.error}.\nReplace the file on disk with this level?`);
    if (ok) return save(draft, true);
    say('not saved: the file on disk was kept', true);
    return data;
  }
  if (status === 422) { showProblems(data.problems || []); say('not saved: the level has problems (fix them or save a draft)', true); return data; }
  say(`not saved: ${data.error}`, true);
  return data;
}

// ---- changes against the saved file --------------------------------------------------------------
const LAYER_NAMES = { tiles: 'cell', pieces: 'piece', subjoin: 'overlay' };
const show = (v) => v === undefined ? '(none)' : JSON.stringify(v);

// What differs between two levels: board positions layer by layer, then every other field by its path.
function levelDiff(from, to) {
  const cells = [], fields = [];
  const fb = (from && from.board) || {}, tb = (to && to.board) || {};
  const fs = fb.visibleSize || {}, ts = tb.visibleSize || {};
  if (fs.width !== ts.width || fs.height !== ts.height)
    fields.push({ path: 'board size', was: `${fs.width} x ${fs.height}`, now: `${ts.width} x ${ts.height}` });
  const h = Math.max(fs.height | 0, ts.height | 0), w = Math.max(fs.width | 0, ts.width | 0);
  for (let r = 0; r < h; r++) {
    for (let c = 0; c < w; c++) {
      for (const n of LAYERS) {
        const a = ((fb[n] || [])[r] || [])[c], b = ((tb[n] || [])[r] || [])[c];
        if (a !== b) cells.push({ row: r, col: c, layer: n, was: a, now: b });
      }
    }
  }
  const walk = (a, b, at) => {
    if (a && b && typeof a === 'object' && typeof b === 'object' && !Array.isArray(a) && !Array.isArray(b)) {
      for (const k of new Set([...Object.keys(a), ...Object.keys(b)])) walk(a[k], b[k], at ? `${at}.${k}` : k);
    } else if (JSON.stringify(a) !== JSON.stringify(b)) fields.push({ path: at, was: show(a), now: show(b) });
  };
  const rest = (l) => { const o = { ...(l || {}) }; delete o.board; return o; };
  walk(rest(from), rest(to), '');
  const ob = { ...fb }, nb = { ...tb };
  for (const k of [...LAYERS, 'visibleSize']) { delete ob[k]; delete nb[k]; }
  walk(ob, nb, 'board');
  return { cells, fields };
}

async function showDiff() {
  const out = $('diff');
  const { status, data } = await api('GET', `/api/levels/${ed.number}`);
  out.hidden = false;
  out.textContent = '';
  const line = (text, cls) => { const li = document.createElement('li'); li.textContent = text; if (cls) li.className = cls; return li; };
  const head = document.createElement('p');
  out.appendChild(head);
  if (status === 404) {
    head.textContent = `level ${ed.number} has no saved file: saving writes it new`;
    out.dataset.state = 'new';
    return null;
  }
  if (status !== 200 || !data.level) { head.textContent = `cannot compare: ${data.error || 'the saved file is not a level'}`; out.dataset.state = 'error'; return null; }
  const d = levelDiff(data.level, ed.level);
  if (data.revision && ed.revisions.saved && data.revision !== ed.revisions.saved)
    out.appendChild(line('the file on disk changed since it was opened: saving will ask before replacing it', 'note'));
  if (!d.cells.length && !d.fields.length) {
    head.textContent = `no changes against gameLevel/${ed.number}.json`;
    out.dataset.state = 'same';
    return d;
  }
  head.textContent = `against gameLevel/${ed.number}.json: ${d.cells.length} cell change${d.cells.length === 1 ? '' : 's'}, ` +
    `${d.fields.length} field change${d.fields.length === 1 ? '' : 's'}`;
  out.dataset.state = 'changed';
  const ul = document.createElement('ul');
  for (const f of d.fields) ul.appendChild(line(`${f.path}: ${f.was} → ${f.now}`, 'diff-field'));
  for (const c of d.cells) {
    const li = line(`row ${c.row}, column ${c.col}: ${LAYER_NAMES[c.layer]} ${show(c.was)} → ${show(c.now)}`, 'diff-cell');
    if (c.row < rows() && c.col < cols()) {
      li.onclick = () => { ed.flash = { row: c.row, col: c.col, until: Date.now() + 1200 }; drawBoard(); setTimeout(drawBoard, 1250); };
    }
    ul.appendChild(li);
  }
  out.appendChild(ul);
  return d;
}

// ---- history in the browser's storage ---------------------------------------------------------
// Each level's undo and redo lists, its unsaved state and the file they started from, under its
// own key, so a reload or opening another level and coming back loses nothing.
const HISTORY_KEEP = 60;  // steps kept per level in storage (the page keeps 200 while open)
const historyKey = (number, draft) => `candy-editor-history-${number}${draft ? 'd' : ''}`;

function saveHistory() {
  if (!ed.level || !ed.historyKey) return;
  ed.historyStored = false;
  const entry = { base: ed.clean, now: snapshot(), undo: ed.undo.slice(-HISTORY_KEEP), redo: ed.redo.slice(-HISTORY_KEEP), at: Date.now() };
  for (let tries = 0; tries < 8; tries++) {
    try { localStorage.setItem(ed.historyKey, JSON.stringify(entry)); ed.historyStored = true; return; } catch (e) {
      // Full: make room by dropping the oldest other level's history, then by keeping fewer steps.
      const others = Object.keys(localStorage).filter((k) => k.startsWith('candy-editor-history-') && k !== ed.historyKey);
      if (others.length) {
        others.sort((a, b) => (JSON.parse(localStorage.getItem(a)).at || 0) - (JSON.parse(localStorage.getItem(b)).at || 0));
        localStorage.removeItem(others[0]);
      } else {
        entry.undo = entry.undo.slice(Math.floor(entry.undo.length / 2));
        entry.redo = entry.redo.slice(Math.floor(entry.redo.length / 2));
      }
    }
  }
}

// Called once the level is open: brings back its history. When the file on disk is what the
// history started from, its unsaved state comes back too; otherwise the file wins and that state
// stays one undo step away.
function restoreHistory(key) {
  ed.historyKey = key;
  let h = null;
  try { h = JSON.parse(localStorage.getItem(key) || 'null'); } catch (e) { h = null; }
  if (!h || !Array.isArray(h.undo) || !Array.isArray(h.redo)) return '';
  ed.undo = h.undo;
  ed.redo = h.redo;
  if (typeof h.now !== 'string' || h.now === ed.clean) return ed.undo.length ? 'its history is back' : '';
  if (h.base === ed.clean) {
    ed.level = JSON.parse(h.now);
    return 'its unsaved changes are back';
  }
  ed.undo.push(h.now);
  ed.redo = [];
  return 'the file changed since; its earlier unsaved state is one undo away';
}

// ---- simulate -----------------------------------------------------------------------------
const pct = (x) => `${Math.round(x * 1000) / 10} %`;

async function simulate() {
  await stopSimulation();
  ed.sim = null;
  $('simulate').disabled = true;  // one start at a time
  try { await startSimulation(); } finally { $('simulate').disabled = false; }
}

async function startSimulation() {
  const runs = Math.max(1, Math.min(2000, num('sim-runs')));
  const tune = $('sim-tune').checked;
  const body = { number: ed.number, level: ed.level, runs, bot: $('sim-bot').value, target: num('sim-target') / 100, tune };
  if (ed.simJobs) body.jobs = ed.simJobs;
  const { status, data } = await api('POST', '/api/simulations', body);
  if (status !== 201) { $('sim-state').textContent = `cannot simulate: ${data.error}`; return; }
  // Tuning bisects the limit: about log2(limit) more rounds of runs after the first.
  const limit = (ed.level.Objective && ed.level.Objective.levelCondition) || 1;
  let rounds = tune ? 2 + Math.ceil(Math.log2(Math.max(2, limit))) : 1;
  const bar = $('sim-progress');
  let shown = 0;
  bar.max = 1000;
  bar.value = 0;
  $('sim-state').textContent = `simulating: 0 of ${data.total} runs`;
  $('sim-stop').disabled = false;
  const src = new EventSource(`/api/simulations/${data.id}/events`);
  ed.sim = { id: data.id, source: src, progress: [] };
  const update = (ev) => {
    const st = JSON.parse(ev.data);
    const finishedRound = st.done === st.total && st.round > 0;
    const round = finishedRound ? st.round - 1 : st.round;
    if (round + 1 > rounds) rounds = round + 1;
    // The bar never goes back, even when the bisection takes a round more than guessed.
    const fraction = st.state === 'done' ? 1 : (round * st.total + st.done) / (rounds * st.total);
    shown = Math.max(shown, fraction);
    bar.max = 1000;
    bar.value = Math.round(shown * 1000);
    ed.sim.progress.push(shown);
    $('sim-state').textContent = st.phase === 'tune' ? `tuning the limit, round ${round}: ${st.done} of ${st.total} runs`
                                                     : `simulating: ${st.done} of ${st.total} runs`;
    return st;
  };
  src.addEventListener('progress', update);
  src.addEventListener('end', (ev) => {
    const st = update(ev);
    src.close();
    $('sim-stop').disabled = true;
    ed.sim.finished = st.state;
    if (st.state === 'done') { $('sim-state').textContent = `done: ${st.total} runs`; showSummary(st.summary); }
    else if (st.state === 'stopped') $('sim-state').textContent = `stopped after ${st.done} of ${st.total} runs`;
    else $('sim-state').textContent = `the simulation failed: ${st.error}`;
  });
  src.onerror = () => { if (!ed.sim || !ed.sim.finished) $('sim-state').textContent = 'lost touch with the editor'; src.close(); };
}

async function stopSimulation() {
  if (!ed.sim || ed.sim.finished) return;
  await api('DELETE', `/api/simulations/${ed.sim.id}`);
}

function starChart(stars) {
  const total = stars.reduce((a, b) => a + b, 0) || 1;
  const colours = ['#bbb', '#f3c24a', '#f09a2a', '#d0308a'];
  let x = 0;
  let svg = '<svg width="230" height="22" role="img" aria-label="stars">';
  stars.forEach((n, i) => {
    const w = 230 * n / total;
    if (w > 0) svg += `<rect x="${x}" y="0" width="${w}" height="22" fill="${colours[i]}"><title>${i} stars: ${n}</title></rect>`;
    if (w > 18) svg += `<text x="${x + w / 2}" y="15" font-size="11" text-anchor="middle">${i}★ ${n}</text>`;
    x += w;
  });
  return svg + '</svg>';
}

function winChart(s) {
  const x = (v) => 10 + 210 * v;
  return `<svg width="230" height="26" role="img" aria-label="win rate">
    <rect x="10" y="9" width="210" height="8" fill="#eee"/>
    <rect x="10" y="9" width="${210 * s.winRate}" height="8" fill="#5b3a7a"/>
    <line x1="${x(s.interval.low)}" x2="${x(s.interval.high)}" y1="13" y2="13" stroke="#d0308a" stroke-width="2"/>
    <line x1="${x(s.interval.low)}" x2="${x(s.interval.low)}" y1="5" y2="21" stroke="#d0308a" stroke-width="2"/>
    <line x1="${x(s.interval.high)}" x2="${x(s.interval.high)}" y1="5" y2="21" stroke="#d0308a" stroke-width="2"/>
    <line x1="${x(s.targetWinRate)}" x2="${x(s.targetWinRate)}" y1="0" y2="26" stroke="#2a7a2a" stroke-dasharray="3 2"/>
  </svg>`;
}

const fieldNames = { levelCondition: 'limit', levelMasteryScore1: 'star 1', levelMasteryScore2: 'star 2', levelMasteryScore3: 'star 3' };

function showSummary(s) {
  ed.lastSummary = s;
  const div = $('sim-result');
  const unit = s.limit === 'seconds' ? 'seconds' : 'moves';
  const finished = s.wins + s.losses;
  let html = '';
  if (s.winRate < 0 || finished === 0) {
    html += `<p class="big">no run finished</p>`;
  } else {
    html += `<p class="big" id="sim-winrate">win rate ${pct(s.winRate)} <small>(95 % interval ${pct(s.interval.low)} to ${pct(s.interval.high)})</small></p>`;
    html += winChart(s);
    html += `<p>${s.grade} · ${s.runs} runs: ${s.wins} won, ${s.losses} lost, ${s.faults} faults · bot ${s.bot}` +
      (s.attemptsToPass ? ` · ${s.attemptsToPass.toFixed(2)} attempts to pass` : '') + '</p>';
  }
  if (s.faults) html += `<p class="note">faults: ${Object.entries(s.faultKinds || {}).map(([k, v]) => `${k} ${v}`).join(', ')}</p>`;
  html += `<h3>Stars</h3>${starChart(s.stars || [0, 0, 0, 0])}`;
  if (s.leftOnWins && s.leftOnWins.count)
    html += `<p>${unit} left on wins: mean ${s.leftOnWins.mean.toFixed(1)}, median ${s.leftOnWins.median} [${s.leftOnWins.q1} to ${s.leftOnWins.q3}]` +
      (typeof s.best5Left === 'number' ? `, best 5 % of runs ${s.best5Left}` : '') + '</p>';
  if (s.score && s.score.count) html += `<p>score: mean ${Math.round(s.score.mean)}, median ${Math.round(s.score.median)}</p>`;
  if (s.suggestions && s.suggestions.length) {
    html += `<h3>Suggestions <small>(${s.suggestionsFrom})</small></h3><table id="suggestions"><tr><th></th><th>now</th><th>suggested</th><th>why</th></tr>`;
    for (const g of s.suggestions) html += `<tr><td>${fieldNames[g.field] || g.field}</td><td>${g.was}</td><td>${g.value}</td><td>${g.why}</td></tr>`;
    html += '</table><button id="apply">Apply suggestions</button>';
  } else {
    html += '<p>No suggestions: the level meets the target as it is.</p>';
  }
  div.innerHTML = html;
  const apply = $('apply');
  if (apply) apply.onclick = () => edit(() => {
    for (const g of s.suggestions) {
      if (g.field === 'levelCondition') ed.level.Objective.levelCondition = g.value;
      else ed.level[g.field] = g.value;
    }
    say('suggestions applied: simulate again to see their effect');
  });
}

// ---- play ---------------------------------------------------------------------------------
// The browser build runs in a frame of this page, on the level as it is painted. The level and
// the script go to the editor first (POST /api/plays), and the frame's address names where the
// game fetches them, so any script fits. The game reports, in this order whatever the timing:
// candy-ready, candy-started, candy-run-end (with the end state of a scripted run); candy-error
// at any time. A message from an older frame, or one out of order, moves nothing back.
const playOrder = ['loading', 'ready', 'started', 'ended'];

function playMessage(m) {
  const p = ed.play;
  const advance = (state) => {
    if (p.state === 'failed' || playOrder.indexOf(state) <= playOrder.indexOf(p.state)) return false;
    p.state = state;
    p.events.push(state);
    return true;
  };
  if (m.type === 'candy-ready') { if (advance('ready')) $('play-result').textContent = 'the game is ready'; }
  else if (m.type === 'candy-started') { if (advance('started')) $('play-result').textContent = p.script ? 'playing the script' : 'playing'; }
  else if (m.type === 'candy-error') {
    p.state = 'failed';
    $('play-result').textContent = `the game stopped: ${m.message}` + (p.hint ? ` (${p.hint})` : '');
  } else if (m.type === 'candy-run-end') {
    if (p.state !== 'started') playMessage({ type: 'candy-started' });  // never skipped, whatever came first
    if (!advance('ended')) return;
    let end = null;
    try { end = JSON.parse(m.dump); } catch (e) { /* shown as it is */ }
    const lv = end && (end.attempt && typeof end.attempt === 'object' ? end.attempt : end);
    p.outcome = lv ? { state: lv.state, score: lv.score, stars: lv.stars } : null;
    const res = $('play-result');
    if (lv) res.textContent = `the run ended: ${lv.state}, score ${lv.score}, ${lv.stars} stars`;
    else res.textContent = m.status ? `the run ended with status ${m.status}` + (p.hint ? ` (${p.hint})` : '') : 'the run ended';
    res.dataset.state = lv ? lv.state : '';
  }
}

async function setupPlay() {
  const { data } = await api('GET', '/api/status');
  ed.status = data;
  $('folder').textContent = `editing ${data.levelFolder}`;
  const play = data.play || {};
  $('play').disabled = !play.available;
  $('play-state').textContent = play.available ? 'plays this level as it is painted, in the browser build'
                                               : `Play is off: ${play.reason || 'browser build not built'}`;
  $('play-state').className = play.available ? '' : 'note';
  window.addEventListener('message', (ev) => {
    if (ev.origin !== window.location.origin || !ev.data || !ed.play || !ed.play.frame) return;
    if (ev.source !== ed.play.frame.contentWindow) return;  // an earlier run's frame
    playMessage(ev.data);
  });
  $('play').onclick = async () => {
    const seed = Math.max(1, num('play-seed'));
    const script = $('play-script').value.trim();
    const body = { number: ed.number, seed, level: ed.level };
    if (script) body.script = script + '\n';
    ed.play = { number: ed.number, seed, script, state: 'loading', events: [], frame: null };
    const p = ed.play;
    $('play-result').textContent = 'loading the game';
    $('play-result').dataset.state = '';
    // Only a scripted run can be played again; the browser build records no mouse play.
    $('play-save').disabled = !script;
    const { status, data: r } = await api('POST', '/api/plays', body);
    if (ed.play !== p) return;  // Play was pressed again meanwhile
    if (status !== 201) { p.state = 'failed'; $('play-result').textContent = `cannot play: ${r.error}`; return; }
    p.hint = r.hint || '';
    $('play-hint').textContent = p.hint;
    const frame = document.createElement('iframe');
    p.frame = frame;
    frame.src = r.address;
    $('play-frame').textContent = '';
    $('play-frame').appendChild(frame);
  };
  $('play-save').onclick = async () => {
    const p = ed.play;
    if (!p) return;
    const { status, data: r } = await api('PUT', `/api/playtests/${p.number}`,
      { seed: p.seed, script: p.script, outcome: p.outcome || null });
    if (status === 200) say(`play-test saved: ${r.file} (again: ${r.command})`);
    else say(`play-test not saved: ${r.error}`, true);
  };
}

// ---- keys, zoom and the editing buttons -------------------------------------------------------------
const TOOL_KEYS = { b: 'brush', f: 'fill', r: 'rect', s: 'select' };

function setTool(tool) {
  ed.tool = tool;
  const radio = document.querySelector(`input[name=tool][value=${tool}]`);
  if (radio) radio.checked = true;
  if (tool !== 'select') select(null);
}

function keyDown(ev) {
  const typing = ['INPUT', 'TEXTAREA', 'SELECT'].includes(ev.target.tagName);
  const key = ev.key.length === 1 ? ev.key.toLowerCase() : ev.key;
  if (ev.ctrlKey || ev.metaKey) {
    if (key === 's') {
      ev.preventDefault();
      // A field being typed in takes its value first, as leaving it would.
      if (typing) ev.target.blur();
      save(false);
      return;
    }
    if (typing) return;  // the field's own undo, copy and paste
    if (key === 'z' && !ev.shiftKey) { ev.preventDefault(); undo(); }
    else if (key === 'y' || (key === 'z' && ev.shiftKey)) { ev.preventDefault(); redo(); }
    else if (key === 'c') { ev.preventDefault(); copySelection(); }
    else if (key === 'x') { ev.preventDefault(); cutSelection(); }
    else if (key === 'v') { ev.preventDefault(); pasteClipboard(); }
    else if (key === 'a') { ev.preventDefault(); setTool('select'); select({ r0: 0, c0: 0, r1: rows() - 1, c1: cols() - 1 }); }
    return;
  }
  if (typing || ev.altKey) return;
  if (key === 'Delete' || key === 'Backspace') { ev.preventDefault(); deleteSelection(); }
  else if (key === 'Escape') { select(null); $('help').hidden = true; }
  else if (key in TOOL_KEYS) setTool(TOOL_KEYS[key]);
  else if (key === '+' || key === '=') setZoom(ed.zoom + 0.25);
  else if (key === '-') setZoom(ed.zoom - 0.25);
  else if (key === '0') setZoom(1);
  else if (key === '?') $('help').hidden = !$('help').hidden;
}

function setZoom(z) {
  ed.zoom = Math.min(2, Math.max(0.5, Math.round(z * 4) / 4));
  CELL = Math.round(BASE_CELL * ed.zoom);
  $('zoom').value = String(ed.zoom);
  try { localStorage.setItem('candy-editor-zoom', String(ed.zoom)); } catch (e) { /* the default next time */ }
  drawBoard();
}

function setupEditing() {
  $('copy').onclick = copySelection;
  $('cut').onclick = cutSelection;
  $('paste').onclick = pasteClipboard;
  $('clear').onclick = deleteSelection;
  $('row-insert').onclick = () => insertLines('row');
  $('row-delete').onclick = () => deleteLines('row');
  $('col-insert').onclick = () => insertLines('column');
  $('col-delete').onclick = () => deleteLines('column');
  $('diff-show').onclick = showDiff;
  $('help-show').onclick = () => { $('help').hidden = !$('help').hidden; };
  $('help-close').onclick = () => { $('help').hidden = true; };
  $('zoom').onchange = () => setZoom(parseFloat($('zoom').value) || 1);
  let z = 1;
  try { z = parseFloat(localStorage.getItem('candy-editor-zoom')) || 1; } catch (e) { z = 1; }
  setZoom(z);
}

// ---- start ------------------------------------------------------------------------------------
async function start() {
  const { data } = await api('GET', '/api/palette');
  ed.palette = data;
  const paths = new Set([data.floor.odd, data.floor.even]);
  for (const list of [data.cells, data.pieces, data.overlays, data.actions])
    for (const k of list) for (const l of k.layers) paths.add(l.picture);
  await Promise.all([...paths].map(loadPicture));
  buildPalettes();
  setupBoard();
  setupForm();
  for (const r of document.querySelectorAll('input[name=tool]')) r.onchange = () => setTool(r.value);
  $('undo').onclick = undo;
  $('redo').onclick = redo;
  document.addEventListener('keydown', keyDown);
  $('open').onclick = () => {
    const v = $('level-list').value;
    if (v && mayDrop()) open(parseInt(v, 10), v.endsWith('d'));
  };
  // Unsaved changes survive a reload in the level's stored history; without it, the browser asks.
  window.addEventListener('beforeunload', (ev) => { if (dirty() && !ed.historyStored) { ev.preventDefault(); ev.returnValue = ''; } });
  $('new').onclick = async () => {
    if (!mayDrop()) return;
    const levels = await refreshList();
    ed.level = newLevel();
    ed.number = levels.reduce((m, l) => Math.max(m, l.number), 0) + 1;
    ed.revisions = { saved: '', draft: '' };
    ed.undo = []; ed.redo = [];
    ed.historyKey = null;
    select(null);
    markClean();
    const back = restoreHistory(historyKey(ed.number, false));
    changed();
    say(`new level ${ed.number} (not saved yet)${back ? `: ${back}` : ''}`);
  };
  $('save').onclick = () => save(false);
  $('save-draft').onclick = () => save(true);
  $('simulate').onclick = simulate;
  setupEditing();
  $('sim-stop').onclick = stopSimulation;
  await setupPlay();
  const levels = await refreshList();
  const first = levels.find((l) => l.saved);
  if (first) await open(first.number, false);
  else $('new').onclick();
  document.body.dataset.ready = '1';
}

start();
