// candy-lint on a content tree: clean but for the known faults of shipped levels waiting for their
// redesign (tests/lint/known_shipped.txt). Those faults travel with their levels: `moved(n)` says
// where shipped level n is now.
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

const KNOWN = fs
  .readFileSync(path.join(__dirname, '..', 'lint', 'known_shipped.txt'), 'utf8')
  .split('\n')
  .filter((l) => l && !l.startsWith('#'));

function assertLintsClean(lintProgram, assets, moved = (n) => n) {
  const known = KNOWN.map((k) => k.replace(/^gameLevel\/(\d+)\.json/, (_, n) => `gameLevel/${moved(+n)}.json`));
  const lint = spawnSync(lintProgram, ['--assets', assets], { encoding: 'utf8' });
  const unknown = lint.stdout.split('\n').filter((l) => l && !known.some((k) => l.startsWith(k)));
  assert.ok(lint.status === 0 || (lint.status === 1 && unknown.length === 0), lint.stdout + lint.stderr);
}

module.exports = { assertLintsClean };
