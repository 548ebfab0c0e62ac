// The web build in headless Chromium, once with WebGL and once without:
// the title, the 400 x 400 canvas, its pixels against the program's colour
// rule for the field the page holds, a picture that changes, and no console
// error, page error or failed request; then the error line of a failed
// start, on the page and on the console. Each animation frame must present
// once and step; prints the steps per second and the frames' intervals.
// Usage: node browser_test.mjs <folder with tessaloom.html>
// Exit status 77 (skipped) when Chromium or puppeteer-core is missing.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const SKIP = 77;
const root = path.resolve(process.argv[2] ?? '.');

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* next */ }
  }
  return '';
}

// Serves the folder on 127.0.0.1, nothing outside it.
function serve() {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || !types[path.extname(file)]) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = readFileSync(file);
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// RGB of an 8-bit RGB or RGBA PNG, as Chromium writes its screenshots.
function decodePng(png) {
  let offset = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('ascii', offset + 4, offset + 8);
    const data = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unexpected PNG format');
      channels = { 2: 3, 6: 4 }[data[9]];
      if (!channels) throw new Error('unexpected PNG colour type');
    } else if (type === 'IDAT') idat.push(data);
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      const predicted = [0, a, b, (a + b) >> 1, paeth][filter];
      pixels[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) pixels.copy(rgb, i * 3, i * channels, i * channels + 3);
  return { width, height, rgb };
}

// In the page: the RGB the program's colour rule gives for buffer 0 (low 8
// bits of 255 x value truncated to an int32, 0 outside its range).
function expectedPicture() {
  const side = Module._tessaloom_field_side();
  const u = Module._tessaloom_field_u() / 8, v = Module._tessaloom_field_v() / 8;
  const channel = (value) => {
    const product = 255 * value;
    return Math.trunc(Math.abs(product) < 2147483648 ? product : 0) & 0xff;
  };
  const cells = side - 2, rgb = [];
  for (let y = 0; y < cells; ++y)
    for (let x = 0; x < cells; ++x) {
      const i = (y + 1) * side + x + 1;
      rgb.push(channel(Module.HEAPF64[u + i]), 0, channel(Module.HEAPF64[v + i]));
    }
  return rgb;
}

// Waits up to a minute for a condition in the page; on a timeout, says what
// the page was doing.
async function waitFor(page, label, problems, condition) {
  try {
    await page.waitForFunction(condition, { timeout: 60000 });
  } catch (error) {
    const state = await page.evaluate(() => JSON.stringify({
      visibility: document.visibilityState,
      module: typeof Module !== 'undefined',
      frames: typeof Module !== 'undefined' && Module.calledRun
        ? Module.HEAPF64[Module._tessaloom_counters() / 8] : null,
      output: document.getElementById('output')?.textContent,
    })).catch((e) => `unreadable: ${e.message}`);
    throw new Error(`${label}: ${error.message}; page ${state}; problems ${JSON.stringify(problems)}`);
  }
}

const frames = (page) =>
  page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

// The canvas now against the field now, with the passes paused.
async function comparePicture(page, canvas, label) {
  await page.evaluate(() => Module._tessaloom_pause());
  await frames(page);
  const expected = await page.evaluate(expectedPicture);
  const shot = decodePng(Buffer.from(await canvas.screenshot({ type: 'png' })));
  if (shot.width !== 400 || shot.height !== 400)
    throw new Error(`${label}: screenshot is ${shot.width} x ${shot.height}`);
  let wrong = 0, first = '';
  for (let i = 0; i < expected.length; ++i)
    if (shot.rgb[i] !== expected[i]) {
      if (!wrong) {
        const pixel = Math.floor(i / 3);
        first = ` (first at x ${pixel % 400}, y ${Math.floor(pixel / 400)}: ` +
          `${[...shot.rgb.subarray(pixel * 3, pixel * 3 + 3)]} not ${expected.slice(pixel * 3, pixel * 3 + 3)})`;
      }
      ++wrong;
    }
  if (wrong) throw new Error(`${label}: ${wrong} channel values differ from the field${first}`);
  return expected;
}

// A fresh headless Chromium with a page that records every problem.
async function open(puppeteer, chromium, url, webgl, problems, beforeLoad) {
  const profile = mkdtempSync(path.join(os.tmpdir(), 'tessaloom-chromium-'));
  // No throttling of a page the browser may think hidden: its animation
  // frames are what drive the program.
  const args = ['--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-background-timer-throttling', '--disable-backgrounding-occluded-windows',
    '--disable-renderer-backgrounding', '--enable-unsafe-swiftshader'];
  if (!webgl) args.push('--disable-webgl');
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });
  const close = async () => {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  };
  const [page] = await browser.pages();
  await page.setViewport({ width: 640, height: 480, deviceScaleFactor: 1 });
  page.on('console', (m) => m.type() === 'error' && problems.push(`console: ${m.text()}`));
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  page.on('response', (r) => r.status() >= 400 && problems.push(`HTTP ${r.status()}: ${r.url()}`));
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(url, { waitUntil: 'load' });
  return { page, close };
}

// The driver's counters: animation frames, passes, steps, presents, and
// frames that did not present exactly once or did not step.
const counters = (page) => page.evaluate(() => {
  const at = Module._tessaloom_counters() / 8;
  const [frames, passes, steps, presents, irregular] = Module.HEAPF64.subarray(at, at + 5);
  return { frames, passes, steps, presents, irregular, time: performance.now() };
});

// The intervals between the page's animation frames over about `ms`.
const frameIntervals = (page, ms) => page.evaluate((ms) => new Promise((resolve) => {
  const times = [];
  const tick = (now) => {
    times.push(now);
    if (now - times[0] < ms) requestAnimationFrame(tick);
    else resolve(times.slice(1).map((t, i) => t - times[i]));
  };
  requestAnimationFrame(tick);
}), ms);

function describeIntervals(intervals, reference) {
  const sorted = [...intervals].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const late = intervals.filter((t) => t > 1.5 * reference).length;
  return `median ${at(0.5).toFixed(1)} ms, 95th percentile ${at(0.95).toFixed(1)} ms, ` +
    `${late} of ${intervals.length} over 1.5 x the idle median`;
}

async function check(puppeteer, chromium, url, webgl) {
  const mode = webgl ? 'WebGL' : 'no WebGL';
  const problems = [];
  const { page, close } = await open(puppeteer, chromium, url, webgl, problems);
  try {
    // The module's exports throw until its wasm is instantiated.
    await waitFor(page, mode, problems, () => typeof Module !== 'undefined' &&
      Module.calledRun === true && Module.HEAPF64[Module._tessaloom_counters() / 8] > 10);

    const title = await page.title();
    if (title !== 'Tessaloom') throw new Error(`${mode}: title is "${title}"`);
    const canvas = await page.$('#canvas');
    const size = await canvas.evaluate((c) => [c.width, c.height, c.clientWidth, c.clientHeight]);
    if (size.join() !== '400,400,400,400') throw new Error(`${mode}: canvas is ${size}`);
    // SDL took the renderer asked for: a WebGL canvas has no 2D context.
    const context2d = await canvas.evaluate((c) => c.getContext('2d') !== null);
    if (context2d === webgl) throw new Error(`${mode}: the canvas is ${context2d ? '' : 'not '}2D`);

    const before = await comparePicture(page, canvas, mode);
    // The same page with the passes paused: its animation frames are the
    // yardstick for the running page's.
    const idle = await frameIntervals(page, 2000);
    const idleMedian = [...idle].sort((a, b) => a - b)[idle.length >> 1];
    const start = await counters(page);
    await page.evaluate(() => Module._tessaloom_resume());
    const running = await frameIntervals(page, 3000);
    const after = await comparePicture(page, canvas, mode);
    const end = await counters(page);
    if (before.every((value, i) => value === after[i])) throw new Error(`${mode}: the picture did not change`);

    // One picture per animation frame, and every pass steps.
    const frames = end.frames - start.frames;
    const steps = end.steps - start.steps;
    if (frames < 1) throw new Error(`${mode}: no animation frame ran the passes`);
    if (end.presents - start.presents !== frames)
      throw new Error(`${mode}: ${end.presents - start.presents} presents in ${frames} animation frames`);
    if (end.irregular !== 0)
      throw new Error(`${mode}: ${end.irregular} animation frames did not present once and step`);
    if (steps !== end.passes - start.passes || steps < frames)
      throw new Error(`${mode}: ${steps} steps in ${end.passes - start.passes} passes, ${frames} frames`);

    const seconds = (end.time - start.time) / 1000;
    console.log(`${mode}: ${(steps / seconds).toFixed(0)} steps per second, ` +
      `${(frames / seconds).toFixed(0)} animation frames per second, ${(steps / frames).toFixed(1)} steps each`);
    console.log(`${mode}: animation frames, idle page: ${describeIntervals(idle, idleMedian)}`);
    console.log(`${mode}: animation frames, running: ${describeIntervals(running, idleMedian)}`);
  } finally {
    await close();
  }
  if (problems.length) throw new Error(`${mode}:\n  ${problems.join('\n  ')}`);
}

// A guarded call that fails: SDL asked, before start-up, for a video driver
// it lacks. The error line shows on the page and on the console.
async function checkErrorLine(puppeteer, chromium, url) {
  const line = 'Error in CSDL::Init : no-such-driver not available';
  const problems = [], logged = [];
  const { page, close } = await open(puppeteer, chromium, url, true, problems, () => {
    // Catches the page's own Module as its script assigns it.
    let module;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => module,
      set: (value) => {
        module = value;
        module.preRun.push(() => { ENV.SDL_VIDEODRIVER = 'no-such-driver'; });
      },
    });
  });
  try {
    page.on('console', (m) => logged.push(m.text()));
    await waitFor(page, 'error line', problems,
      () => document.getElementById('output').textContent !== '');
    const shown = await page.$eval('#output', (e) => e.textContent);
    if (shown !== `${line}\n`) throw new Error(`error line: the page shows "${shown}"`);
    // Console messages reach this process a moment after the page has them.
    for (let i = 0; i < 100 && !logged.includes(line); ++i) await new Promise((r) => setTimeout(r, 50));
    if (!logged.includes(line)) throw new Error(`error line: the console has ${JSON.stringify(logged)}`);
  } finally {
    await close();
  }
}

const chromium = findChromium();
if (!chromium) {
  console.log('skipped: no chromium on PATH (apt-get install chromium)');
  process.exit(SKIP);
}
let puppeteer;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch {
  console.log('skipped: puppeteer-core is not installed (npm ci in tests/web)');
  process.exit(SKIP);
}
const server = await serve();
const url = `http://127.0.0.1:${server.address().port}/tessaloom.html`;
try {
  for (const webgl of [true, false]) await check(puppeteer, chromium, url, webgl);
  await checkErrorLine(puppeteer, chromium, url);
  console.log('the page passed with and without WebGL, and shows the error line');
} catch (error) {
  console.log(`FAILED: ${error.message}`);
  process.exitCode = 1;
} finally {
  server.close();
}
