// Runs inside the game's module before main(): the save folder on IndexedDB, and the files the
// page's address names (web/candy-loader.js fetches them). Those are written once every other
// file is in place, just before main(), so a level file given to the page replaces the packed one.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('candy-save');
  FS.syncfs(true, function(err) {
    if (err) console.error('candy: saved progress cannot be read: ' + err);
    Module.candySaveMounted = true;
    removeRunDependency('candy-save');
  });
  if (Module.candyInputs) {
    addRunDependency('candy-inputs');
    Module.candyInputs.then(function(files) {
      Module.candyInputFiles = files;
      removeRunDependency('candy-inputs');
    }, function() { /* the loader reports it; the game does not start */ });
  }
});
Module['onRuntimeInitialized'] = function() {
  var files = Module.candyInputFiles || {};
  FS.mkdirTree('/input');
  Object.keys(files).forEach(function(path) {
    FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
    FS.writeFile(path, files[path]);
  });
};
