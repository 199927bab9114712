// The browser build played by touch at a phone's viewport in Debian's chromium (headless, WebGL2
// through SwiftShader), driven by puppeteer-core. Serves the site from 127.0.0.1 itself, taps
// "Tap to play", swipes left, up and down, and reads the game's own state from the fields the
// page traces (window.getaway.fields); then hides the page and expects the run to pause.
// Screenshots go to the shots folder; timings and frame figures are printed, never asserted.
//
//   node web/tests/phone-run.mjs SITE_DIR SHOTS_DIR
import { createServer } from 'node:http';
import { readFile, mkdir } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const site = path.resolve(process.argv[2] || 'build-web/site');
const shots = path.resolve(process.argv[3] || 'build-web/shots');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

const FIELDS = [
  'Player.ControllerScript.iLanePosition', 'Player.ControllerScript.bInJump',
  'Player.ControllerScript.bInDuck', 'Player.ControllerScript.bInAir',
  'Player.ControllerScript.fCurrentDistanceOnPath',
  'Player.InGameScript.iPauseStatus', 'Player.InGameScript.bGamePaused',
  'Player.InGameScript.iMenuStatus', 'Player.InGameScript.iDeathStatus',
];
const field = name => `Player.${name}`;

let failures = 0;
let passes = 0;
function check(ok, what) {
  if (ok) { passes++; console.log(`ok: ${what}`); } else { failures++; console.log(`FAILED: ${what}`); }
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png' };
function serve() {
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const name = url.pathname === '/' ? 'index.html' : decodeURIComponent(url.pathname.slice(1));
    const file = path.join(site, name);
    if (!file.startsWith(site)) { res.writeHead(403); res.end(); return; }
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404); res.end();
    }
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const sleep = ms => new Promise(r => setTimeout(r, ms));
async function waitFor(page, fn, timeoutMs, what) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await page.evaluate(fn);
    if (v) return v;
    if (Date.now() > end) { console.log(`timed out waiting for ${what}`); return null; }
    await sleep(50);
  }
}

// A finger drag from (x0, y0) to (x1, y1) in CSS pixels over about 150 ms.
async function swipe(page, x0, y0, x1, y1) {
  const steps = 6;
  await page.touchscreen.touchStart(x0, y0);
  for (let i = 1; i <= steps; i++) {
    await page.touchscreen.touchMove(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    await sleep(20);
  }
  await page.touchscreen.touchEnd();
}

// Polls the traced fields for `ms`, returning every distinct value seen of each.
async function watchFields(page, ms) {
  const seen = {};
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const f = await page.evaluate(() => window.getaway.fields);
    if (f) for (const [k, v] of Object.entries(f)) (seen[k] ||= new Set()).add(JSON.stringify(v));
    await sleep(25);
  }
  return seen;
}

async function main() {
  if (!existsSync(path.join(site, 'getaway.wasm'))) {
    console.log(`FAILED: no browser build in ${site} (run make web)`);
    return 1;
  }
  if (!existsSync(chromium)) {
    console.log(`FAILED: no chromium at ${chromium} (scripts/install-deps --web installs it)`);
    return 1;
  }
  const puppeteer = require('puppeteer-core');
  await mkdir(shots, { recursive: true });
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}/`;
  const args = ['--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
    '--autoplay-policy=no-user-gesture-required', '--disable-background-timer-throttling'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: 'new', args });
  try {
    const page = await browser.newPage();
    page.on('pageerror', e => console.log(`page error: ${e.message}`));
    page.on('console', m => { if (process.env.VERBOSE) console.log(`page: ${m.text()}`); });
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true,
      hasTouch: true });
    const t0 = Date.now();
    // A fixed seed gives the same track every time; the cap keeps SwiftShader's pixels few.
    const dpr = process.env.DPR || '1';
    await page.goto(`${base}index.html?seed=7&dpr=${dpr}&trace=${FIELDS.join(',')}`,
      { waitUntil: 'load' });

    const menu = await waitFor(page, () => window.getaway.firstFrameAt > 0 && window.getaway.fields,
      120000, 'the first menu frame');
    check(menu, 'the menu is drawn');
    if (!menu) {
      console.log((await page.evaluate(() => window.getaway.log)).join('\n'));
      return 1;
    }
    const toMenu = await page.evaluate(() => window.getaway.firstFrameAt);
    // The menu takes taps once it is in force (iMenuStatus 2), after its opening frames.
    const menuReady = await waitFor(page, new Function(`const g = window.getaway.fields;
      return g && g['${field('InGameScript.iMenuStatus')}'] === 2;`), 30000, 'the menu to settle');
    check(menuReady, 'the start menu settles');
    await sleep(1000);
    await page.screenshot({ path: path.join(shots, 'menu.png') });
    const before = await page.evaluate(() => window.getaway.fields);

    // "Tap to play" is the first button of the start menu, in the upper half of the screen
    // (the panel stands above the idling prisoner).
    const tapAt = Date.now();
    await page.touchscreen.tap(195, 295);
    const runAt = await waitFor(page, new Function(`const g = window.getaway.fields;
      return g && g['${field('ControllerScript.fCurrentDistanceOnPath')}'] >
        ${before[field('ControllerScript.fCurrentDistanceOnPath')] ?? 0} + 1 ? performance.now() : 0;`),
      30000, 'the runner to move');
    check(runAt, 'a run started after the tap');
    if (!runAt) await page.screenshot({ path: path.join(shots, 'no-run.png') });
    console.log(`figure: load to first menu frame ${toMenu.toFixed(0)} ms, load to running ` +
      `${runAt ? runAt.toFixed(0) : '-'} ms (tap after ${tapAt - t0} ms of test time)`);
    if (!runAt) return 1;

    await page.evaluate(() => { window.getaway.frameTimes = []; });
    await sleep(1000);  // past the start of the run
    // Running: no game over pending, not paused, and the runner moving along the track (a
    // crash stops him some time before the game-over menu is asked for).
    const distance = () => page.evaluate(new Function(`const g = window.getaway.fields;
      return g ? g['${field('ControllerScript.fCurrentDistanceOnPath')}'] : 0;`));
    const alive = async () => {
      const ok = await page.evaluate(new Function(`const g = window.getaway.fields;
        return g && g['${field('InGameScript.iDeathStatus')}'] === 0 &&
          g['${field('InGameScript.bGamePaused')}'] === false;`));
      if (!ok) return false;
      const d0 = await distance();
      await sleep(200);
      return (await distance()) > d0;
    };
    const seenTrue = (seen, name) => (seen[field(name)] || new Set()).has('true');
    // Nobody steers between the test's swipes, so the runner may crash into what the track
    // brings; then "Play again" starts the next run for the rest.
    let crashes = 0;
    const ensureRunning = async () => {
      if (await alive()) return true;
      crashes++;
      // The crash plays out, then the game-over menu offers "Play again" below the score.
      let again = false;
      for (const end = Date.now() + 20000; !again && Date.now() < end;) {
        await sleep(1500);
        await page.touchscreen.tap(195, 463);
        again = await alive() || await alive();
      }
      await sleep(800);
      return Boolean(again);
    };

    // The start of the track is clear beside the runner; should an obstacle stand to his left
    // all the same, a swipe right shows the lane change instead.
    await ensureRunning();
    const lane0 = (await page.evaluate(() => window.getaway.fields))[field('ControllerScript.iLanePosition')];
    let lanes = [];
    for (const [x0, x1] of [[250, 110], [140, 280]]) {
      if (lanes.some(l => l !== lane0)) break;
      await swipe(page, x0, 500, x1, 505);
      const afterSwipe = await watchFields(page, 800);
      lanes = [...(afterSwipe[field('ControllerScript.iLanePosition')] || [])].map(Number);
    }
    check(lanes.some(l => l !== lane0), `a swipe sideways changes the lane (from ${lane0}, seen ${lanes})`);
    await sleep(300);

    await ensureRunning();
    await swipe(page, 195, 600, 195, 380);
    const afterUp = await watchFields(page, 900);
    check(seenTrue(afterUp, 'ControllerScript.bInJump'), 'a swipe up jumps');
    await page.screenshot({ path: path.join(shots, 'run.png') });

    await ensureRunning();
    // Down in the air would be a dive: the duck waits for the runner to land.
    await waitFor(page, new Function(`const g = window.getaway.fields;
      return g && !g['${field('ControllerScript.bInJump')}'] && !g['${field('ControllerScript.bInAir')}'];`),
      3000, 'the runner on the ground');
    await sleep(100);
    // SwiftShader on a busy machine can drop to a few frames in a swipe; one more is allowed.
    let ducked = false;
    for (let attempt = 0; attempt < 2 && !ducked; attempt++) {
      await ensureRunning();
      await swipe(page, 195, 380, 195, 620);
      const afterDown = await watchFields(page, 900);
      ducked = seenTrue(afterDown, 'ControllerScript.bInDuck');
      if (!ducked && process.env.VERBOSE) {
        console.log(JSON.stringify(Object.fromEntries(Object.entries(afterDown).map(([k, v]) => [k, [...v]]))));
      }
    }
    check(ducked, 'a swipe down ducks');

    console.log(`the run is ${await alive() ? 'still going' : 'over'} after the swipes; ` +
      `${crashes} crash(es) before`);

    // Frame figures over the running part of the test, taken before the page is hidden.
    const times = await page.evaluate(() => window.getaway.frameTimes);
    if (times.length > 2) {
      const sorted = [...times].sort((a, b) => a - b);
      const mean = times.reduce((a, b) => a + b, 0) / times.length;
      const p99 = sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.99))];
      console.log(`figure: ${(1000 / mean).toFixed(1)} frames/s, frame time p99 ${p99.toFixed(1)} ms ` +
        `over ${times.length} frames at 390x844 CSS px, device pixel ratio ${dpr}`);
    }

    // Hidden page: a run still going pauses (the pause menu is due; a game over would also
    // stop the game, so the run must be alive first).
    const aliveBeforeHiding = await ensureRunning();
    check(aliveBeforeHiding, 'the run is still going before the page is hidden');
    const other = await browser.newPage();
    await other.bringToFront();
    await sleep(300);
    let hidden = await page.evaluate(() => document.visibilityState);
    if (hidden !== 'hidden') {
      // Some headless modes keep every tab visible; tell the page the way the browser would.
      await page.evaluate(() => {
        Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
        Object.defineProperty(document, 'hidden', { value: true, configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
      });
      hidden = 'hidden (told)';
    }
    await sleep(500);
    // Back on the page the run stays paused with its pause menu up, not running on by itself.
    await page.bringToFront();
    await page.evaluate(() => {
      delete document.visibilityState; delete document.hidden;
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const paused = await waitFor(page, new Function(`const g = window.getaway.fields;
      return g && g['${field('InGameScript.bGamePaused')}'] === true &&
        g['${field('InGameScript.iPauseStatus')}'] > 0 && g['${field('InGameScript.iDeathStatus')}'] === 0;`),
      5000, 'the pause');
    check(paused, `hiding the page pauses the run (${hidden})`);
    await sleep(500);
    await page.screenshot({ path: path.join(shots, 'paused.png') });
    const err = await page.evaluate(() => window.getaway.error);
    check(!err, `the game reported no error${err ? ': ' + err : ''}`);

    // What the run wrote (settings, game services) went to IndexedDB.
    const saved = await waitFor(page, () => window.getaway.persisted > 0, 5000, 'a save');
    check(saved, 'the stored files were written back to IndexedDB');

    // Installed and loaded once, the game starts again with no network.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'load' });
    const offline = await waitFor(page, () => window.getaway.firstFrameAt > 0, 60000,
      'the first frame offline');
    check(offline, 'with no network the page starts the game from the offline copy');
    await page.setOfflineMode(false);
  } finally {
    await browser.close();
    server.close();
  }
  return failures ? 1 : 0;
}

main().then(code => {
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(code || (failures ? 1 : 0));
}, e => {
  console.log(`FAILED: ${e.stack || e}`);
  console.log(`${passes} passed, ${failures + 1} failed`);
  process.exit(1);
});
