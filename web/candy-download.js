// The loading bar counts the whole download: the game (candy.wasm, fetched here so its bytes can be
// counted while the browser compiles it as it arrives) and the content (candy.data, whose loader
// reports its bytes through Module.setStatus). web/candy-loader.js hands its Module over to
// candyDownloadProgress before the game's scripts load. window.candyDownload keeps the counts for
// the page's tests.
(function() {
  'use strict';
  window.candyDownloadProgress = function(Module, bar, statusText) {
    var parts = {wasm: {loaded: 0, total: 0}, data: {loaded: 0, total: 0}};
    var state = window.candyDownload = {loaded: 0, total: 0, percent: 0, shown: []};
    function mb(n) { return (n / 1e6).toFixed(1); }
    function show() {
      var loaded = parts.wasm.loaded + parts.data.loaded;
      // A size the server did not tell (a compressed transfer) counts as what has arrived so far.
      var total = Math.max(parts.wasm.total, parts.wasm.loaded) + Math.max(parts.data.total, parts.data.loaded);
      if (!total) return;
      // The bar never moves back when a file's size becomes known late.
      var percent = Math.max(state.percent, Math.min(100, Math.floor(100 * loaded / total)));
      state.loaded = loaded;
      state.total = total;
      if (percent === state.percent && state.shown.length) return;
      state.percent = percent;
      state.shown.push(percent);
      bar.style.width = percent + '%';
      statusText.textContent = 'Loading… ' + percent + '% (' + mb(loaded) + ' of ' + mb(total) + ' MB)';
    }

    var setStatus = Module.setStatus;
    Module.setStatus = function(t) {
      // "Downloading data... (loaded/total)" while the content arrives.
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(t || '');
      if (m) {
        parts.data.loaded = +m[1];
        parts.data.total = +m[2];
        show();
      } else if (setStatus) {
        setStatus.call(Module, t);
      }
    };

    Module.instantiateWasm = function(imports, receive) {
      fetch('candy.wasm', {credentials: 'same-origin'}).then(function(r) {
        if (!r.ok) throw new Error('candy.wasm: ' + r.status + ' ' + r.statusText);
        var length = +r.headers.get('Content-Length');
        if (length > 0 && !r.headers.get('Content-Encoding')) parts.wasm.total = length;
        var reader = r.body.getReader();
        var counted = new Response(new ReadableStream({
          pull: function(out) {
            return reader.read().then(function(chunk) {
              if (chunk.done) { out.close(); return; }
              parts.wasm.loaded += chunk.value.byteLength;
              show();
              out.enqueue(chunk.value);
            });
          }
        }), {headers: {'Content-Type': 'application/wasm'}});
        if (WebAssembly.instantiateStreaming) return WebAssembly.instantiateStreaming(counted, imports);
        return counted.arrayBuffer().then(function(bytes) { return WebAssembly.instantiate(bytes, imports); });
      }).then(function(result) {
        receive(result.instance, result.module);
      }, function(e) {
        if (Module.onAbort) Module.onAbort('the game cannot be loaded: ' + (e && e.message || e));
      });
      return {};  // the exports arrive through receive()
    };
  };
})();
