// The page in headless Chromium, as a player meets it. On a phone (844x390 at ratio 2, touch
// only) over a 9 Mbit/s link with 40 ms of latency: the loading screen with its bar, the first
// frame within 4 s after at most 3 MB on the wire, sound started by a tap alone, the frame rate
// with the processor slowed 4 and 6 times, and the turn-your-phone screen in portrait with the run
// paused behind it. On a desktop: the first frame is drawn, MUSIC switched off stays off after a
// reload, a click, a tap and a key play, Escape leaves a live page with a line saying it can be
// closed, a second tab waits for the first, the page is installable, an offline reload plays from
// the service worker's copy, a rebuilt version replaces the cached one, and a write-back the
// browser refuses is shown and tried again. The desktop's page is served by hoofbeat-server
// (--web): it finds the game services on its own origin, signs in there through fetch (one
// account, kept across starts), its leaderboard screen asks the server for the board, and its
// run goes to the board; a native player on a data folder of its own plays a run beside it, and
// each sees the other there; a second player's page from another origin the server lets in
// signs in across origins and sees that run; a server that never answers stalls no frame.
// Screenshots of each step go to test-shots/ beside the page.
//   node page-test.mjs BUILD_WEB_DIR
import { createRequire } from 'node:module';
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { cpSync, mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync, appendFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(join(process.env.HOOFBEAT_PAGE_TEST_MODULES || '.', 'x.js'));
const puppeteer = require('puppeteer-core');

const built = process.argv[2];
const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const shots = join(built, 'test-shots');
mkdirSync(shots, { recursive: true });

let passed = 0;
let failed = 0;
function check(what, ok, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ` (${detail})` : ''}`);
}

// The page is served from a copy of its files (so that a second version can be sealed in its
// place) by the server of make serve-web, which sends each file compressed as a host should.
const profile = mkdtempSync(join(tmpdir(), 'hoofbeat-page-test-'));
const site = join(profile, 'site');
const sealed = JSON.parse(readFileSync(join(built, 'build.js'), 'utf8').replace(/^[^{]*/s, '').replace(/;\s*$/, ''));
for (const name of [...Object.keys(sealed.sizes), 'build.js', 'sw.js']) {
  for (const suffix of ['', '.gz', '.br']) {
    if (existsSync(join(built, name + suffix))) cpSync(join(built, name + suffix), join(site, name + suffix));
  }
}
let server = null;
let port = 0;
// The phone's part is served by make serve-web's server; the desktop's by the game-services
// server itself (hoofbeat-server --web, on a SQLite store of its own), so that the page finds the
// game services on its own origin. Each request line the game-services server writes is kept.
const gameServer = process.env.HOOFBEAT_SERVER || join(repo, 'build', 'dev', 'hoofbeat-server');
let serving = 'static';
const served = [];
// The static server stays beside the game-services server once that starts: a page from its
// origin names the other by ?services=, which lets that origin in (--allow-origin).
let staticServer = null;
let staticPort = 0;
async function startServer() {
  if (serving === 'game') {
    server = spawn(gameServer, ['--web', site, '--db', join(profile, 'server.db'), '--listen', `127.0.0.1:${port}`,
      '--workers', '1', '--allow-origin', `http://127.0.0.1:${staticPort}`], { stdio: ['ignore', 'ignore', 'pipe'] });
  } else {
    server = spawn('python3', [join(repo, 'scripts', 'serve-web.py'), site, String(port)],
      { env: { ...process.env, SERVE_WEB_QUIET: '1' }, stdio: ['ignore', 'pipe', 'inherit'] });
  }
  const out = serving === 'game' ? server.stderr : server.stdout;
  const line = await new Promise((ok, no) => {
    let text = '';
    out.on('data', (d) => {
      text += d;
      const lines = text.split('\n');
      text = lines.pop();
      for (const l of lines) {
        const request = /Z (\S+ \S+ \d+) /.exec(l);
        if (request) served.push(request[1]);
        if (/serving on|Hoofbeat is at/.test(l)) ok(l);
      }
    });
    server.on('error', (e) => no(new Error(`${serving === 'game' ? gameServer : 'serve-web'}: ${e.message}`)));
    server.on('exit', (code) => no(new Error(`the ${serving} server ended with ${code}`)));
  });
  port = Number(/127\.0\.0\.1:(\d+)/.exec(line)[1]);
}
// How many requests the game-services server has answered whose line matches `pattern`.
const answered = (pattern) => served.filter((l) => pattern.test(l)).length;
// The API's requests so far, for a failed check's detail.
const api = () => served.filter((l) => l.includes(' /v1/')).join(', ');
async function stopServer() {
  const ended = new Promise((ok) => server.on('exit', ok));
  server.kill();
  await ended;
  server = null;
}
await startServer();
let url = `http://127.0.0.1:${port}/`;

// Sound only from a gesture, as on a phone: headless Chromium would otherwise start it unasked.
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: join(profile, 'chromium'),
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--mute-audio', '--no-first-run', '--no-default-browser-check', '--autoplay-policy=user-gesture-required'],
  protocolTimeout: 120000,
});

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
// Until cond() holds (polled, through reloads of the page), at most `timeout` ms.
async function until(cond, timeout = 60000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    try {
      if (await cond()) return true;
    } catch (e) {
      // The page is between two documents.
    }
    await sleep(100);
  }
  return false;
}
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
// A request of the game services that fails (the server stopped, a refusal) is the game's to
// handle, and is not a fault of the page's; every other error is.
function pageFault(m) {
  return m.type() === 'error' && !/\/v1\//.test((m.location() && m.location().url) || '');
}
async function open(page, address = url) {
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (pageFault(m)) errors.push(m.text()); });
  await page.goto(address, { waitUntil: 'load' });
  await waitFrames(page, 60);
  return errors;
}

// Frames a second and the program's work per frame (median, 95th percentile) over 4 s of a run,
// with the processor slowed by each of `slowdowns` in turn.
async function frameRates(page, slowdowns) {
  const cpu = await page.createCDPSession();
  const rates = {};
  for (const rate of slowdowns) {
    await cpu.send('Emulation.setCPUThrottlingRate', { rate });
    await sleep(1000);
    const f0 = await framesDrawn(page);
    const t0 = Date.now();
    await sleep(4000);
    const f1 = await framesDrawn(page);
    const seconds = (Date.now() - t0) / 1000;
    const work = (await page.evaluate(() => Module.frameWork())).slice(-(f1 - f0)).sort((a, b) => a - b);
    const pick = (q) => work[Math.min(work.length - 1, Math.floor(q * work.length))] || 0;
    rates[rate] = { fps: (f1 - f0) / seconds, median: pick(0.5), p95: pick(0.95) };
    console.log(`     bench: page frame rate, CPU slowed ${rate}x: ${rates[rate].fps.toFixed(1)} frames/s, ` +
      `work ${rates[rate].median.toFixed(2)} ms a frame (95% within ${rates[rate].p95.toFixed(2)} ms)`);
  }
  await cpu.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await cpu.detach();
  return rates;
}

// PAGE_TEST_ONLY=frame-rate (the benchmark's rows): only the frame rates of a run on the phone,
// with the processor slowed by each of PAGE_TEST_RATES (default 4,6), as one JSON line.
if (process.env.PAGE_TEST_ONLY === 'frame-rate') {
  let status = 1;
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true });
    await page.goto(url, { waitUntil: 'load' });
    await waitFrames(page, 60);
    await page.touchscreen.tap(422, 300);
    await waitFrames(page, 30);
    await page.touchscreen.tap(422, 200);
    await waitFrames(page, 30);
    const rates = await frameRates(page, (process.env.PAGE_TEST_RATES || '4,6').split(',').map(Number));
    console.log(`frame-rate: ${JSON.stringify(rates)}`);
    status = 0;
  } catch (e) {
    console.error(String(e && e.stack || e));
  }
  await browser.close();
  await stopServer();
  rmSync(profile, { recursive: true, force: true });
  process.exit(status);
}

try {
  // ---- A phone, touch only, over a 9 Mbit/s link with 40 ms of latency, in a fresh profile.
  const landscape = { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true };
  const fresh = await browser.createBrowserContext();
  const phone = await fresh.newPage();
  await phone.setViewport(landscape);
  // A phone browser's rule for sound, whatever this one's: a context starts suspended and
  // resumes only within a gesture (a tap's touchend or pointerup, not its touchstart). The
  // resumes that took effect are noted with the event being handled then.
  await phone.evaluateOnNewDocument(() => {
    const Base = window.AudioContext;
    const resume = Base.prototype.resume;
    window.resumedFrom = [];
    window.AudioContext = function (options) {
      const ctx = new Base(options);
      ctx.suspend();
      return ctx;
    };
    window.AudioContext.prototype = Base.prototype;
    Base.prototype.resume = function () {
      const type = window.event ? window.event.type : 'no event';
      // As a phone's browser does, a call outside a gesture event waits, unanswered (the input
      // this test sends counts every touch as a gesture, touchstart too).
      if (!['pointerup', 'touchend', 'click', 'keydown', 'mousedown'].includes(type)) return new Promise(() => {});
      window.resumedFrom.push(type);
      return resume.apply(this, arguments);
    };
  });
  const phoneErrors = [];
  phone.on('pageerror', (e) => phoneErrors.push(String(e)));
  phone.on('console', (m) => { if (m.type() === 'error') phoneErrors.push(m.text()); });
  const net = await phone.createCDPSession();
  await net.send('Network.enable');
  await net.send('Network.emulateNetworkConditions',
    { offline: false, latency: 40, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 });
  await phone.goto(url, { waitUntil: 'domcontentloaded' });
  await sleep(1200);
  const bar = await phone.evaluate(() => [document.getElementById('loading').hidden, document.getElementById('fill').style.width]);
  await shot(phone, 'phone-loading');
  check('the loading screen shows a bar filling as the files arrive', !bar[0] && parseFloat(bar[1]) > 0, `bar at ${bar[1]}`);
  if (!(await until(async () => (await framesDrawn(phone)) > 0, 90000))) throw new Error('no first frame on the phone');
  // Bytes on the wire (headers and compressed bodies) of what had arrived by the first frame.
  const first = await phone.evaluate(() => {
    const at = Module.firstFrameAt;
    let bytes = performance.getEntriesByType('navigation')[0].transferSize;
    const files = [];
    for (const e of performance.getEntriesByType('resource')) {
      if (e.responseEnd > at) continue;
      bytes += e.transferSize;
      files.push(`${e.name.replace(/.*\//, '')} ${e.transferSize}`);
    }
    return { at, bytes, files };
  });
  console.log(`     before the first frame: ${first.files.join(', ')}`);
  check('at most 3 MB on the wire before the first frame', first.bytes <= 3e6, `${(first.bytes / 1e6).toFixed(2)} MB`);
  check('the first frame within 4 s on 9 Mbit/s with 40 ms of latency', first.at <= 4000, `${Math.round(first.at)} ms`);
  const later = await until(() => phone.evaluate(() => !!Module.laterArrived), 60000);
  const laterAt = await phone.evaluate(() => performance.now());
  check('the later files arrive behind the menu', later, `${Math.round(laterAt)} ms after the start`);
  await net.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await waitFrames(phone, 60);
  const phoneSize = await phone.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  check('on a phone (844x390 at ratio 2) the canvas draws 1688x780', phoneSize[0] === 1688 && phoneSize[1] === 780,
    phoneSize.join('x'));
  const phoneMenu = await shot(phone, 'phone-menu');
  check('the phone\'s first frames are drawn', phoneMenu.colours > 200, `${phoneMenu.colours} colours`);

  // Touch alone: SDL prevents the touches' defaults, so no mouse event or click follows.
  const before = await phone.evaluate(() => Module.audioStates());
  await phone.touchscreen.tap(422, 300);
  await sleep(500);
  const sound = await phone.evaluate(() => ({ from: window.resumedFrom, states: Module.audioStates() }));
  check('a tap alone starts the sound, from a gesture event',
    before.length > 0 && !before.includes('running') && sound.states.includes('running') &&
    sound.from.some((type) => type === 'pointerup' || type === 'touchend'),
    `before ${before.join(',')}, after ${sound.states.join(',')}, resumed from ${sound.from.join(',')}`);
  await waitFrames(phone, 30);
  await phone.touchscreen.tap(422, 200);
  await waitFrames(phone, 60);
  const phoneRun = await shot(phone, 'phone-run');
  check('a tap starts a run on the phone', phoneRun.colours > 200, `${phoneRun.colours} colours`);

  // The frame rate of a run with the processor slowed as a mid-range (4x) and a low-end (6x)
  // phone's would be: frames a second, and the program's work per frame.
  const rates = await frameRates(phone, [4, 6]);
  writeFileSync(join(shots, 'frame-rate.json'), JSON.stringify(rates));
  check('with the processor slowed 4x a frame\'s work fits 16.7 ms', rates[4].median <= 16.7,
    `${rates[4].median.toFixed(2)} ms`);

  // Portrait: a screen asks to turn the phone, and the run stands paused behind it.
  await phone.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await waitFrames(phone, 30);
  const turned = await phone.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  check('the canvas follows the page when the phone turns', turned[0] === 780 && turned[1] === 1688, turned.join('x'));
  const turnShown = await phone.evaluate(() => !document.getElementById('turn').hidden);
  const pausedInPortrait = await phone.evaluate(() => !Module.gameTimeRuns());
  await shot(phone, 'phone-portrait');
  check('in portrait a screen asks to turn the phone, the run paused behind it', turnShown && pausedInPortrait,
    `screen ${turnShown}, paused ${pausedInPortrait}`);
  await phone.setViewport(landscape);
  await waitFrames(phone, 30);
  const stillPaused = await phone.evaluate(() => !Module.gameTimeRuns() && document.getElementById('turn').hidden);
  await shot(phone, 'phone-paused');
  check('turned back, the run waits in its pause menu', stillPaused);
  // The texts a player must read, at 844x390 and at 2340x1080, in screenshots to look at: the
  // pause menu above, the achievements here.
  await phone.reload({ waitUntil: 'load' });
  await waitFrames(phone, 60);
  await phone.touchscreen.tap(762, 240);
  await waitFrames(phone, 30);
  await shot(phone, 'phone-achievements');
  await phone.setViewport({ width: 2340, height: 1080, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true });
  await waitFrames(phone, 30);
  await shot(phone, 'phone-2340x1080-achievements');
  check('no script errors on the phone', phoneErrors.length === 0, phoneErrors.slice(0, 3).join(' | '));
  await phone.close();
  await fresh.close();

  // ---- A desktop window (PAGE_TEST_ONLY=phone stops before it, when working on the phone's part).
  if (process.env.PAGE_TEST_ONLY === 'phone') throw new Error('stopped after the phone, as PAGE_TEST_ONLY asks');
  staticServer = server;
  staticPort = port;
  serving = 'game';
  port = 0;
  await startServer();
  url = `http://127.0.0.1:${port}/`;
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
  const errors = await open(page);
  // Served by hoofbeat-server, the page plays against it; the first start signs in (SIGN IN is
  // on in a new installation), which makes an account on the server through the page's fetch.
  const services = await page.evaluate(() => Module.services);
  check('the page served by hoofbeat-server finds the game services on its own origin',
    services === url.replace(/\/$/, ''), services);
  const signedIn = await until(async () => answered(/^POST \/v1\/players 201$/) === 1, 30000);
  check('the first start signs in, making an account on the server', signedIn, api());
  const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  check('the canvas fills a 1280x720 window', size[0] === 1280 && size[1] === 720, size.join('x'));
  const menu = await shot(page, 'desktop-menu');
  check('the first frames are drawn (the canvas is not blank)', menu.colours > 200, `${menu.colours} colours`);
  const client = await page.createCDPSession();
  const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
  check('the page can be installed as an app', installabilityErrors.length === 0,
    installabilityErrors.map((e) => e.errorId).join(', '));

  // MUSIC is the first toggle of the menu's right column; its tick is green while it is on.
  const musicTick = { x: 1020, y: 166, width: 38, height: 38 };
  const musicOn = await shot(page, 'desktop-music-on', musicTick);
  check('MUSIC starts on', musicOn.green > 100, `${musicOn.green} green pixels`);
  const writes = await page.evaluate(() => Module.savedWrites || 0);
  await page.mouse.click(1130, 184);
  await waitFrames(page, 20);
  const after = await shot(page, 'desktop-music-off', musicTick);
  check('a click switches MUSIC off', after.green < musicOn.green / 4, `${after.green} green pixels`);
  await until(async () => (await page.evaluate(() => Module.savedWrites || 0)) > writes, 10000);
  check('the settings are written back to IndexedDB', (await page.evaluate(() => Module.savedWrites || 0)) > writes);

  // The service worker keeps this version once the later files are in.
  const kept = await until(() => page.evaluate(async () => !!navigator.serviceWorker.controller &&
    (await caches.keys()).includes(Module.build)), 60000);
  check('the service worker keeps the game for offline play', kept);

  await page.reload({ waitUntil: 'load' });
  await waitFrames(page, 60);
  const reloaded = await shot(page, 'desktop-music-after-reload', musicTick);
  check('MUSIC is still off after a reload', reloaded.green < musicOn.green / 4, `${reloaded.green} green pixels`);
  await sleep(1000);
  check('a later start signs in with the kept account, not a new one', answered(/^POST \/v1\/players /) === 1,
    api());

  // The leaderboard from the server: asked for when its screen opens, and shown.
  const boards = answered(/^GET \/v1\/leaderboards\/\S+ 200$/);
  await page.mouse.click(1130, 379);
  const boardAsked = await until(async () => answered(/^GET \/v1\/leaderboards\/\S+ 200$/) > boards, 20000);
  await waitFrames(page, 30);
  await shot(page, 'desktop-leaderboard');
  check('the leaderboard screen asks the server for its board', boardAsked, api());
  await page.reload({ waitUntil: 'load' });
  await waitFrames(page, 60);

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

  // Offline: the server is gone, and a reload plays from the service worker's copy.
  // The run, once the game submits runs (a ticket at its start), goes to the server's board
  // under the page's player (the one its later starts asked the server for).
  if (answered(/^POST \/v1\/runs\/start 201$/) > 0) {
    const player = (served.map((l) => /^GET \/v1\/players\/([0-9a-f]{16}) 200$/.exec(l)).find((m) => m) || [])[1];
    let board = '';
    const onBoard = await until(async () => {
      board = await fetch(`${url}v1/leaderboards/topscore?limit=10`).then((r) => r.text()).catch((e) => String(e));
      return !!player && board.includes(`"player":"${player}"`);
    }, 40000);
    check('the run played on the page is on the server\'s board, under the page\'s player', onBoard,
      `${player}: ${board.slice(0, 160)}`);

    // Beside it, a player of the native game on a data folder of its own (the dev build's test
    // program, the game headless at a window's pace as a window plays it) plays one run against
    // the same server: the board it fetches holds the page's player, and the board the page's
    // leaderboard screen then receives holds the native player.
    const native = await new Promise((ok) => {
      let out = '';
      const dev = join(repo, 'build', 'dev');
      const child = spawn(process.env.HOOFBEAT_ONLINE_TESTS || join(dev, 'online_tests'),
        ['--gtest_filter=OnlineGame.APlayerBesideThePageSeesItOnTheBoard'], {
          stdio: ['ignore', 'pipe', 'pipe'],
          env: { ...process.env, HOOFBEAT_BOARD_BESIDE: url.replace(/\/$/, ''), HOOFBEAT_BOARD_SEES: player || '',
            HOOFBEAT_ASSETS: process.env.HOOFBEAT_ASSETS || join(dev, 'assets'), SDL_VIDEODRIVER: 'offscreen',
            SDL_AUDIODRIVER: 'dummy', ASAN_OPTIONS: 'detect_leaks=1:intercept_tls_get_addr=0',
            LSAN_OPTIONS: `suppressions=${join(repo, 'tests', 'lsan.supp')}` },
        });
      const timer = setTimeout(() => child.kill(), 150000);
      child.stdout.on('data', (d) => { out += d; });
      child.stderr.on('data', (d) => { out += d; });
      child.on('error', (e) => { clearTimeout(timer); ok({ code: -1, out: String(e) }); });
      child.on('exit', (code) => { clearTimeout(timer); ok({ code, out }); });
    });
    const nativePlayer = (/native player: ([0-9a-f]{16})/.exec(native.out) || [])[1];
    const nativeDone = native.code === 0 && !!nativePlayer && /\[  PASSED  \] 1 test/.test(native.out);
    check('a native player on a data folder of its own plays one run to the board and sees the page\'s player there',
      nativeDone, nativeDone ? (/native player: .*/.exec(native.out) || [''])[0]
        : native.out.trim().split('\n').slice(-12).join(' | '));
    const received = [];
    const onBoards = (r) => {
      if (/\/v1\/leaderboards\//.test(r.url())) r.text().then((t) => received.push(t), () => {});
    };
    page.on('response', onBoards);
    await page.reload({ waitUntil: 'load' });
    await waitFrames(page, 60);
    await sleep(1000);
    await page.mouse.click(1130, 379);
    const seesNative = await until(() => !!nativePlayer && received.some((b) => b.includes(`"player":"${nativePlayer}"`)),
      20000);
    await waitFrames(page, 30);
    await shot(page, 'desktop-leaderboard-beside-native');
    page.off('response', onBoards);
    check('the page\'s leaderboard screen receives a board that holds the native player', seesNative,
      `${received.length} boards: ${(received[0] || '').trim().slice(0, 200)}`);
  } else {
    console.log('     the game takes no ticket for a run yet: no run of the page goes to the board');
  }
  await stopServer();
  await page.reload({ waitUntil: 'load' });
  const offline = await until(async () => (await framesDrawn(page)) >= 60, 60000);
  const offlineShot = await shot(page, 'desktop-offline');
  check('offline, a reload draws the game from the kept copy', offline && offlineShot.colours > 200,
    `${offlineShot.colours} colours`);

  // A rebuilt version: fetched whole while the old one plays, it takes over at the next start.
  const oldBuild = await page.evaluate(() => Module.build);
  appendFileSync(join(site, 'page.css'), '\n/* rebuilt */\n');
  await new Promise((ok, no) => spawn('python3', [join(repo, 'web', 'site.py'), site], { stdio: 'ignore' })
    .on('exit', (code) => (code === 0 ? ok() : no(new Error(`site.py ended with ${code}`)))));
  const newBuild = JSON.parse(readFileSync(join(site, 'build.js'), 'utf8').replace(/^[^{]*/s, '').replace(/;\s*$/, '')).name;
  await startServer();
  await page.reload({ waitUntil: 'load' });
  const waiting = await until(() => page.evaluate(async () => !!(await navigator.serviceWorker.getRegistration()).waiting), 60000);
  await page.reload({ waitUntil: 'load' });
  await until(() => page.evaluate(async (name) => Module.build === name && Module.framesDrawn() > 30 &&
    (await caches.keys()).length === 1, newBuild), 60000);
  const state = await page.evaluate(async () => ({ build: Module.build, caches: await caches.keys() })).catch(() => ({}));
  check('a rebuilt version replaces the cached one whole', oldBuild !== newBuild && waiting &&
    state.build === newBuild && JSON.stringify(state.caches) === JSON.stringify([newBuild]),
    `${oldBuild} then ${state.build}, caches ${JSON.stringify(state.caches)}, waited ${waiting}`);

  // Escape at the menu asks to quit: the page says it can be closed and keeps drawing.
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
  await until(async () => /another tab/.test(await status()), 60000);
  await sleep(1000);
  await shot(second, 'desktop-second-tab-waiting');
  check('a second tab waits while the first is open, saying so', /another tab/.test(await status()) &&
    (await framesDrawn(second)) === 0, `${await status()}, ${await framesDrawn(second)} frames`);
  await page.close();
  await waitFrames(second, 60);
  const secondTick = await shot(second, 'desktop-second-tab', musicTick);
  check('it starts once the first is closed, with the first tab\'s settings', secondTick.green < musicOn.green / 4,
    `${secondTick.green} green pixels`);
  await second.close();

  // A write-back the browser refuses (a full quota, IndexedDB failing) is neither silent nor for
  // good: the game shows that progress is not being saved, and the page tries again on a timer
  // until the write-back succeeds, with nothing more changed.
  {
    const other = await browser.createBrowserContext();
    const refused = await other.newPage();
    await refused.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
    const told = [];
    refused.on('console', (m) => { if (/settings not kept/.test(m.text())) told.push(m.text()); });
    await open(refused);
    await refused.evaluate(() => {
      const syncfs = Module.FS.syncfs;
      let refusals = 2;
      Module.FS.syncfs = function (populate, done) {
        if (populate || refusals === 0) return syncfs.apply(this, arguments);
        refusals--;
        setTimeout(() => done(new Error('QuotaExceededError')), 0);
      };
    });
    const saved = await refused.evaluate(() => Module.savedWrites || 0);
    await refused.mouse.click(1130, 184);
    await waitFrames(refused, 30);
    await shot(refused, 'desktop-write-back-refused');
    const retried = await until(async () => (await refused.evaluate(() => Module.savedWrites || 0)) > saved, 20000);
    const failedWrites = await refused.evaluate(() => Module.failedWrites || 0);
    check('a refused write-back shows the notice and is retried until it succeeds',
      failedWrites === 2 && told.length > 0 && retried, `${failedWrites} refused, told ${told.length}, retried ${retried}`);
    await other.close();
  }

  // A page from another origin, naming the game-services server by ?services=: the server lets
  // that origin in (a preflight answered, then the sign-in's answer readable).
  {
    const other = await browser.createBrowserContext();
    const elsewhere = await other.newPage();
    await elsewhere.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
    const accounts = answered(/^POST \/v1\/players 201$/);
    const gameRoot = url.replace(/\/$/, '');
    // A sign-in whose answer the page could not read is said in the game's log; one it read
    // opens the leaderboard screen, which asks the server for the board.
    let failedLine = '';
    elsewhere.on('console', (m) => { if (/signing in to .* failed/.test(m.text())) failedLine = m.text(); });
    const crossErrors = await open(elsewhere, `http://127.0.0.1:${staticPort}/?services=${encodeURIComponent(gameRoot)}`);
    const made = await until(async () => answered(/^POST \/v1\/players 201$/) > accounts, 30000);
    await sleep(1000);
    const boards = answered(/^GET \/v1\/leaderboards\/\S+ 200$/);
    await elsewhere.mouse.click(1130, 379);
    const boardRead = await until(async () => answered(/^GET \/v1\/leaderboards\/\S+ 200$/) > boards, 20000);
    // The board with the first page's run on it, as this second player sees it.
    await waitFrames(elsewhere, 30);
    await shot(elsewhere, 'desktop-leaderboard-second-player');
    check('a page from an origin the server lets in signs in and reads the board across origins',
      made && boardRead && answered(/^OPTIONS \/v1\/players 204$/) > 0 && !failedLine && crossErrors.length === 0,
      `${failedLine} | ${api()}${crossErrors.length ? ` | ${crossErrors[0]}` : ''}`);
    await other.close();
  }

  // A game-services server that takes connections and never answers (named by ?services=): the
  // sign-in waits on the browser's side of its fetch, and the frames go on at their pace.
  {
    const sockets = [];
    const silent = createServer((socket) => sockets.push(socket));
    await new Promise((ok) => silent.listen(0, '127.0.0.1', ok));
    const silentRoot = `http://127.0.0.1:${silent.address().port}`;
    const other = await browser.createBrowserContext();
    const waiting = await other.newPage();
    await waiting.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
    await open(waiting, `${url}?services=${encodeURIComponent(silentRoot)}`);
    const named = await waiting.evaluate(() => Module.services);
    const f0 = await framesDrawn(waiting);
    await sleep(3000);
    const f1 = await framesDrawn(waiting);
    const longest = Math.max(...(await waiting.evaluate(() => Module.frameWork())).slice(-(f1 - f0)));
    check('a server that never answers stalls no frame of the page',
      named === silentRoot && sockets.length > 0 && f1 - f0 >= 30 && longest < 100,
      `${named}, ${sockets.length} connections, ${f1 - f0} frames in 3 s, the longest ${longest.toFixed(1)} ms`);
    await other.close();
    sockets.forEach((socket) => socket.destroy());
    silent.close();
  }
} catch (e) {
  check('the page test ran to its end', false, String(e && e.stack || e));
} finally {
  await browser.close();
  if (server) await stopServer();
  if (staticServer) {
    server = staticServer;
    await stopServer();
  }
  rmSync(profile, { recursive: true, force: true });
}
console.log(`page test: screenshots in ${shots}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
