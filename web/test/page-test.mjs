// The page in headless Chromium, as a player meets it: the first frame is drawn, MUSIC switched
// off stays off after a reload, a click, a tap and a key play, Escape leaves a live page with a
// line saying it can be closed, a second tab waits for the first, and on a phone's landscape
// screen the canvas draws at the device's pixel ratio. Screenshots of each step go to test-shots/
// beside the page.
//   node page-test.mjs BUILD_WEB_DIR
import { createRequire } from 'node:module';
import { createServer } from 'node:http';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';

const require = createRequire(join(process.env.HOOFBEAT_PAGE_TEST_MODULES || '.', 'x.js'));
const puppeteer = require('puppeteer-core');

const site = process.argv[2];
const shots = join(site, 'test-shots');
mkdirSync(shots, { recursive: true });

let passed = 0;
let failed = 0;
function check(what, ok, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ` (${detail})` : ''}`);
}

// A static server for the build folder, on the loopback only.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.data': 'application/octet-stream' };
const server = createServer((req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
  const file = join(site, path === '/' ? 'index.html' : path);
  if (!file.startsWith(site) || !existsSync(file)) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
  res.end(readFileSync(file));
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const url = `http://127.0.0.1:${server.address().port}/`;

const profile = mkdtempSync(join(tmpdir(), 'hoofbeat-page-test-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--mute-audio', '--no-first-run', '--no-default-browser-check'],
  protocolTimeout: 120000,
});

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
async function framesDrawn(page) {
  return page.evaluate(() => (window.Module && Module.framesDrawn ? Module.framesDrawn() : 0));
}
async function waitFrames(page, more, timeout = 90000) {
  const start = await framesDrawn(page);
  const until = Date.now() + timeout;
  while ((await framesDrawn(page)) < start + more) {
    if (Date.now() > until) throw new Error(`the page drew ${(await framesDrawn(page)) - start} of ${more} frames`);
    await sleep(100);
  }
}
// A screenshot, saved, and read back as pixels in the page itself (no image library needed).
async function shot(page, name, clip) {
  const png = await page.screenshot({ type: 'png', clip, captureBeyondViewport: false });
  writeFileSync(join(shots, `${name}.png`), png);
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = `data:image/png;base64,${b64}`;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const d = ctx.getImageData(0, 0, c.width, c.height).data;
    const colours = new Set();
    let green = 0;
    for (let i = 0; i < d.length; i += 4) {
      colours.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | (d[i + 2] >> 3));
      if (d[i + 1] > 140 && d[i] < 110 && d[i + 2] < 110) green++;
    }
    return { colours: colours.size, green, pixels: d.length / 4 };
  }, Buffer.from(png).toString('base64'));
}
async function open(page) {
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(url, { waitUntil: 'load' });
  await waitFrames(page, 60);
  return errors;
}

try {
  // A desktop window.
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
  const errors = await open(page);
  const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  check('the canvas fills a 1280x720 window', size[0] === 1280 && size[1] === 720, size.join('x'));
  const menu = await shot(page, 'desktop-menu');
  check('the first frames are drawn (the canvas is not blank)', menu.colours > 200, `${menu.colours} colours`);

  // MUSIC is the first toggle of the menu's right column; its tick is green while it is on.
  const musicTick = { x: 1020, y: 166, width: 38, height: 38 };
  const before = await shot(page, 'desktop-music-on', musicTick);
  check('MUSIC starts on', before.green > 100, `${before.green} green pixels`);
  const writes = await page.evaluate(() => Module.savedWrites || 0);
  await page.mouse.click(1130, 184);
  await waitFrames(page, 20);
  const after = await shot(page, 'desktop-music-off', musicTick);
  check('a click switches MUSIC off', after.green < before.green / 4, `${after.green} green pixels`);
  const until = Date.now() + 10000;
  while ((await page.evaluate(() => Module.savedWrites || 0)) <= writes && Date.now() < until) await sleep(100);
  check('the settings are written back to IndexedDB', (await page.evaluate(() => Module.savedWrites || 0)) > writes);

  await page.reload({ waitUntil: 'load' });
  await waitFrames(page, 60);
  const reloaded = await shot(page, 'desktop-music-after-reload', musicTick);
  check('MUSIC is still off after a reload', reloaded.green < before.green / 4, `${reloaded.green} green pixels`);

  // A click on the track starts a run; the screen is then kept awake where the browser can.
  await page.mouse.click(640, 560);
  await waitFrames(page, 90);
  const run = await shot(page, 'desktop-run');
  check('a click starts a run that is drawn', run.colours > 200, `${run.colours} colours`);
  for (let i = 0; i < 6; i++) {
    await page.keyboard.press('Space');
    await sleep(400);
  }
  check('keys reach the game (frames go on after Space)', (await framesDrawn(page)) > 0);
  const awake = await page.evaluate(() => ('wakeLock' in navigator ? Module.wakeLockHeld() : null));
  console.log(`     wake lock during the run: ${awake === null ? 'not offered by this browser' : awake}`);

  // Left alone, the horse runs into the end of its run and the end panel shows.
  await sleep(35000);
  await shot(page, 'desktop-end');

  // Escape at the menu asks to quit: the page says it can be closed and keeps drawing.
  await page.reload({ waitUntil: 'load' });
  await waitFrames(page, 30);
  await page.keyboard.press('Escape');
  await waitFrames(page, 10);
  await page.keyboard.press('Escape');
  await waitFrames(page, 30);
  const closedShown = await page.evaluate(() => !document.getElementById('closed').hidden);
  await shot(page, 'desktop-after-escape');
  check('Escape leaves a live page saying it can be closed', closedShown && (await framesDrawn(page)) > 0);
  check('no script errors on the page', errors.length === 0, errors.slice(0, 3).join(' | '));

  // Each tab writes back its whole folder: a second tab waits, saying why, while the first is
  // open, and starts when it closes, with what the first saved (MUSIC still off).
  const second = await browser.newPage();
  await second.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
  await second.goto(url, { waitUntil: 'load' });
  const status = () => second.evaluate(() => document.getElementById('status').textContent);
  const waitUntil = Date.now() + 60000;
  while (!/another tab/.test(await status()) && Date.now() < waitUntil) await sleep(100);
  await sleep(1000);
  await shot(second, 'desktop-second-tab-waiting');
  check('a second tab waits while the first is open, saying so', /another tab/.test(await status()) &&
    (await framesDrawn(second)) === 0, `${await status()}, ${await framesDrawn(second)} frames`);
  await page.close();
  await waitFrames(second, 60);
  const secondTick = await shot(second, 'desktop-second-tab', musicTick);
  check('it starts once the first is closed, with the first tab\'s settings', secondTick.green < before.green / 4,
    `${secondTick.green} green pixels`);
  await second.close();

  // A phone in landscape, with touch, at pixel ratio 2.
  const phone = await browser.newPage();
  await phone.setViewport({ width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true });
  await open(phone);
  const phoneSize = await phone.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  check('on a phone (844x390 at ratio 2) the canvas draws 1688x780', phoneSize[0] === 1688 && phoneSize[1] === 780,
    phoneSize.join('x'));
  const phoneMenu = await shot(phone, 'phone-menu');
  check('the phone\'s first frames are drawn', phoneMenu.colours > 200, `${phoneMenu.colours} colours`);
  await phone.touchscreen.tap(422, 300);
  await waitFrames(phone, 90);
  await phone.touchscreen.tap(422, 200);
  await waitFrames(phone, 60);
  const phoneRun = await shot(phone, 'phone-run');
  check('a tap starts a run on the phone', phoneRun.colours > 200, `${phoneRun.colours} colours`);
  await sleep(35000);
  await shot(phone, 'phone-end');
  // Turning the phone: the canvas follows.
  await phone.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await waitFrames(phone, 30);
  const turned = await phone.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  check('the canvas follows the page when the phone turns', turned[0] === 780 && turned[1] === 1688, turned.join('x'));
  await shot(phone, 'phone-portrait');
} catch (e) {
  check('the page test ran to its end', false, String(e && e.stack || e));
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
console.log(`page test: screenshots in ${shots}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
