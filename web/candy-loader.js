// The page's loader: lays out the canvas, shows the loading bar, turns the page's address (or
// window.candyConfig, set by a page that embeds this one) into the game's options, fetches the
// files they name, and loads the content (candy-data.js) and the game (candy.js).
// See web/README.md for the options and the events a page can listen to.
(function() {
  'use strict';
  var DESIGN_W = 720, DESIGN_H = 1280;
  // A screen held sideways this short (CSS pixels) is a phone's: its board would be a thumb wide.
  var TURN_BELOW = 600;
  var canvas = document.getElementById('canvas');
  var statusText = document.getElementById('status');
  var bar = document.querySelector('#bar > div');

  // Full screen on a phone in portrait, inside the safe area of a notched screen (the page's
  // background fills the insets); on a wider screen the largest upright box of the design's shape,
  // centred, so the game never stretches sideways. A phone held sideways gets the "turn your
  // phone" screen: the board would be too small to play with a finger beside a HUD, and a portrait
  // game is what players of these games hold upright anyway.
  var safe = document.getElementById('safe');
  var turn = document.getElementById('turn');
  var sideways = false;
  var c = config();
  // `frame=WxH`: the canvas takes that size in CSS pixels instead of the window's, as `candy
  // --frame` gives the desktop program its screen, so any screen's shape can be played in a
  // browser. It stands centred in the window (cut at the right and bottom when it is larger) and
  // its own shape, not the window's, decides whether the phone is asked to turn.
  var MAX_FRAME_SIDE = 16384;
  var frame = null;
  if (c.frame !== undefined && c.frame !== '') {
    var fm = /^([0-9]{1,5})x([0-9]{1,5})$/.exec(String(c.frame));
    if (!fm || +fm[1] < 1 || +fm[2] < 1 || +fm[1] > MAX_FRAME_SIDE || +fm[2] > MAX_FRAME_SIDE) {
      fail('frame must be WIDTHxHEIGHT in CSS pixels, each from 1 to ' + MAX_FRAME_SIDE + ', not "' + c.frame + '"');
      throw new Error('frame');
    }
    frame = {width: +fm[1], height: +fm[2]};
  }
  function insets() {
    var st = window.getComputedStyle(safe);
    return {top: parseFloat(st.paddingTop) || 0, right: parseFloat(st.paddingRight) || 0,
            bottom: parseFloat(st.paddingBottom) || 0, left: parseFloat(st.paddingLeft) || 0};
  }
  function layout() {
    var vw = window.innerWidth, vh = window.innerHeight, s = insets();
    var aw = Math.max(1, vw - s.left - s.right), ah = Math.max(1, vh - s.top - s.bottom);
    var sw = frame ? frame.width : aw, sh = frame ? frame.height : ah;
    var nowSideways = sw > sh && sh < TURN_BELOW;
    if (nowSideways !== sideways) {
      sideways = nowSideways;
      document.documentElement.classList.toggle('sideways', sideways);
      // The game waits, as when the tab is hidden: a timed level's clock must not run meanwhile.
      if (window.Module && window.Module._candy_web_foreground) window.Module._candy_web_foreground(sideways ? 0 : 1);
    }
    var w = sw, h = sh;
    if (!frame && w * DESIGN_H > h * DESIGN_W) w = Math.round(h * DESIGN_W / DESIGN_H);
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    canvas.style.left = Math.max(0, Math.round(s.left + (aw - w) / 2)) + 'px';
    canvas.style.top = Math.max(0, Math.round(s.top + (ah - h) / 2)) + 'px';
  }
  layout();
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
  // The safe area can change without a resize (a notch's side when the phone turns).
  if (window.ResizeObserver) new ResizeObserver(layout).observe(safe);
  // No scrolling or zooming by touch anywhere on the page (the game takes its touches itself).
  document.addEventListener('touchmove', function(e) { e.preventDefault(); }, {passive: false});
  document.addEventListener('gesturestart', function(e) { e.preventDefault(); });
  document.addEventListener('dblclick', function(e) { e.preventDefault(); });

  function config() {
    var c = {};
    var q = new URLSearchParams(window.location.search);
    q.forEach(function(v, k) { c[k] = v; });
    var given = window.candyConfig || {};
    Object.keys(given).forEach(function(k) { c[k] = given[k]; });
    return c;
  }

  function fail(message) {
    document.body.className = 'failed';
    statusText.textContent = 'The game cannot start: ' + message;
    report({type: 'candy-error', message: message});
  }

  // Tells an embedding page (the level editor, tests) what happened.
  function report(message) {
    window.dispatchEvent(new CustomEvent(message.type, {detail: message}));
    if (window.parent !== window) window.parent.postMessage(message, '*');
  }

  var args = [];
  var fetches = {};
  var whole = /^[0-9]+$/;
  ['level', 'seed', 'frames', 'speed'].forEach(function(k) {
    if (c[k] === undefined || c[k] === '') return;
    if (!whole.test(String(c[k]))) { fail(k + ' must be a whole number, not "' + c[k] + '"'); throw new Error(k); }
    args.push('--' + k, String(c[k]));
  });
  if (c.fast !== undefined && c.fast !== '0') args.push('--fast');
  if (c.renderer === 'software' || c.renderer === 'gl') args.push('--renderer', c.renderer);
  if (c.gallery !== undefined && c.gallery !== '0') args.push('--gallery');
  if (c.dump !== undefined && c.dump !== '0') args.push('--dump-state', '/input/dump.json');
  // A level file (text, or a URL to fetch) played as level `level` (1 unless given).
  if (c.levelJson !== undefined || c.levelFile) {
    if (c.level === undefined || c.level === '') args.push('--level', '1');
    var n = c.level ? String(c.level) : '1';
    fetches['/assets/gameLevel/' + n + '.json'] =
        c.levelJson !== undefined ? {text: String(c.levelJson)} : {url: c.levelFile};
  }
  if (c.scriptText !== undefined || c.script) {
    fetches['/input/script.txt'] = c.scriptText !== undefined ? {text: String(c.scriptText)} : {url: c.script};
    args.push('--script', '/input/script.txt');
  }
  if (c.replay) {
    fetches['/input/run.replay'] = {url: c.replay};
    args.push('--replay', '/input/run.replay');
  }

  function get(what) {
    if (what.text !== undefined) return Promise.resolve(new TextEncoder().encode(what.text));
    return fetch(what.url, {cache: 'no-store'}).then(function(r) {
      if (!r.ok) throw new Error(what.url + ': ' + r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    }).then(function(b) { return new Uint8Array(b); });
  }
  var paths = Object.keys(fetches);
  var inputs = paths.length ? Promise.all(paths.map(function(p) { return get(fetches[p]); })).then(function(all) {
    var files = {};
    paths.forEach(function(p, i) { files[p] = all[i]; });
    return files;
  }) : null;
  if (inputs) inputs.catch(function(e) { fail(String(e.message || e)); });

  var started = performance.now();
  var result = window.candyResult = {state: 'loading', firstFrameMs: null, dump: null, status: null, savedAt: null,
                                     events: []};
  // One order whatever the timing: candy-ready, candy-started, then candy-run-end, each once.
  function begin() {
    if (result.events.length) return;
    result.state = 'running';
    result.events.push('ready', 'started');
    report({type: 'candy-ready', firstFrameMs: result.firstFrameMs});
    report({type: 'candy-started', level: c.level ? +c.level : null, seed: c.seed ? +c.seed : null,
            scripted: args.indexOf('--script') >= 0});
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    candyInputs: inputs,
    print: function(t) { console.log(t); },
    printErr: function(t) { console.warn(t); },
    setStatus: function(t) {
      // "Downloading data... (loaded/total)" while the content loads.
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(t || '');
      if (m && +m[2] > 0) {
        bar.style.width = Math.round(100 * m[1] / m[2]) + '%';
        statusText.textContent = 'Loading… ' + Math.round(100 * m[1] / m[2]) + '%';
      }
    },
    onCandyFirstFrame: function() {
      starting = false;
      result.firstFrameMs = performance.now() - started;
      if (sideways && window.Module._candy_web_foreground) window.Module._candy_web_foreground(0);
      document.body.className = 'running';
      begin();
    },
    onCandyRunEnd: function(status, dump) {
      begin();  // a fast run can end before its first frame: ready and started still come first
      result.state = 'ended';
      result.endedAt = performance.now();
      result.status = status;
      result.dump = dump;
      result.events.push('ended');
      report({type: 'candy-run-end', status: status, dump: dump});
    },
    onCandySaved: function() {
      result.savedAt = performance.now();
      report({type: 'candy-saved'});
    },
    onCandyQuit: function() {
      result.state = 'quit';
      report({type: 'candy-quit'});
      // Back past the page's own entry; when the game was the first page of its tab (or started
      // from the home screen) there is nothing to go back to, and the page says goodbye instead of
      // standing still on the last frame.
      history.go(-2);
      setTimeout(function() { document.documentElement.classList.add('thanks'); }, 400);
    },
    onCandyFail: fail,
    onAbort: function(what) { fail(String(what)); }
  };
  // The loading bar counts every file of the download (web/candy-download.js).
  if (window.candyDownloadProgress) window.candyDownloadProgress(window.Module, bar, statusText);

  // The browser's back button is the game's back key: the page keeps one entry of its own in the
  // history to come back to.
  history.pushState({candy: true}, '');
  window.addEventListener('popstate', function() {
    if (result.state === 'quit') return;
    history.pushState({candy: true}, '');
    if (window.Module._candy_web_back) window.Module._candy_web_back();
  });

  document.getElementById('again').addEventListener('click', function() { location.reload(); });

  // Offline play and installing: the service worker keeps this build's files. A newer build takes
  // over once it is cached whole; should that happen while this page still starts, the page
  // starts again on it, so two builds' files never meet.
  var starting = true;
  if ('serviceWorker' in navigator && c.offline !== '0') {
    var hadController = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', function() {
      if (hadController && starting) location.reload();
      hadController = true;
    });
    navigator.serviceWorker.register('candy-sw.js').catch(function(e) {
      console.warn('candy: no offline play (' + e + ')');
    });
  }

  function load(src) {
    var s = document.createElement('script');
    s.src = src;
    s.async = false;  // in order: the content's loader registers itself before the game runs
    s.onerror = function() { fail(src + ' cannot be loaded'); };
    document.body.appendChild(s);
  }
  load('candy-data.js');
  load('candy.js');
})();
