// What the page's browser tests share: Debian's chromium started on a profile of its own, and
// waiting for the game to reach a scene.
import {createRequire} from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const puppeteer = createRequire(import.meta.url)('puppeteer-core');

// Runs fn(browser) on a fresh chromium (software GL, a 720 x 1280 window) and removes its profile
// afterwards; `extraArgs` are added to chromium's command line.
export async function withChromium(executablePath, fn, extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'candy-chromium-'));
  const browser = await puppeteer.launch({
    executablePath,
    headless: true,
    userDataDir: profile,
    args: ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
           '--no-first-run', '--disable-gpu-sandbox', '--window-size=720,1280', ...extraArgs],
  });
  try {
    return await fn(browser);
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

export const sleep = ms => new Promise(r => setTimeout(r, ms));
export const scene = page => page.evaluate(() => Module.ccall('candy_web_scene', 'string'));

// Waits until the game's scene description names `name`; throws with the last one seen.
export async function waitScene(page, name, ms = 15000) {
  const until = Date.now() + ms;
  let s = '';
  while (Date.now() < until) {
    s = await scene(page);
    if (s.includes(name)) return s;
    await sleep(100);
  }
  throw new Error(`the scene did not become ${name} (it is "${s}")`);
}

// Runs each test of `tests` (name -> async fn(base)), or only `only` when given, printing "ok NAME"
// or "FAILED NAME: why" a line each and the totals. The exit status: 1 when any failed or none ran.
export async function runTests(tests, base, only, stacks = false) {
  let passed = 0, failed = 0;
  for (const [name, run] of Object.entries(tests)) {
    if (only && only !== name) continue;
    const t0 = Date.now();
    try {
      await run(base);
      ++passed;
      console.log(`ok ${name} (${Date.now() - t0} ms)`);
    } catch (e) {
      ++failed;
      console.log(`FAILED ${name}: ${e.message}`);
      if (stacks) console.log(e.stack);
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  return failed || !passed ? 1 : 0;
}
