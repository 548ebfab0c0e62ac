// What the browser test needs around the page: finding the browsers, a
// server for the build's folder, the page's problems, its counters and
// animation frames, and the canvas against the program's colour rule.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

export function findProgram(variable, names) {
  if (process.env[variable]) return process.env[variable];
  for (const name of names) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* next */ }
  }
  return '';
}

// Serves the folder on 127.0.0.1, nothing outside it, with the types a
// static web server gives; a folder's address serves its index.html. While
// `refusing`, every connection is dropped, as with the network gone. `root`
// may be changed, as a server's files are when a release is put up;
// `requests` counts the requests for each path. Options, for the hosts
// users put the page on:
//   mounts: { '/one/': folder, ... }, other folders under other paths, as
//     copies of the page on one origin (changeable, as `root` is);
//   redirectHtml: every address ending in .html answered with a 308 to the
//     address without it, which then serves the page ("pretty URLs");
//   headers: sent with every file, such as a Content-Security-Policy.
export function serve(root, { mounts = {}, redirectHtml = false, headers = {} } = {}) {
  const types = {
    '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.webmanifest': 'application/manifest+json', '.png': 'image/png',
    '.txt': 'text/plain; charset=utf-8', '.css': 'text/css',
  };
  const server = http.createServer((request, response) => {
    if (server.refusing) {
      request.socket.destroy();
      return;
    }
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    server.requests[name] = (server.requests[name] ?? 0) + 1;
    let folder = server.root, rest = name;
    for (const [prefix, mounted] of Object.entries(server.mounts)) {
      if (name.startsWith(prefix)) [folder, rest] = [mounted, name.slice(prefix.length - 1)];
    }
    if (redirectHtml && rest.endsWith('.html')) {
      response.writeHead(308, { Location: name.slice(0, -'.html'.length) }).end();
      return;
    }
    if (rest.endsWith('/')) rest += 'index.html';
    else if (redirectHtml && !path.extname(rest)) rest += '.html';
    const file = path.join(folder, path.normalize(rest));
    if (!file.startsWith(folder + path.sep) || !types[path.extname(file)]) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = readFileSync(file);
      response.writeHead(200, { 'Content-Type': types[path.extname(file)], ...headers }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  server.refusing = false;
  server.root = root;
  server.mounts = mounts;
  server.requests = {};
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Another build of the page in a new folder: the same files but for one
// byte more at the end of each of `changed` (LICENSE.txt unless told), with
// sw.js's digests and build name to match, as a later release would be.
// Returns the folder and its build name.
export function otherBuild(root, changed = ['LICENSE.txt']) {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'tessaloom-other-'));
  cpSync(root, folder, { recursive: true });
  const digest = (file) => createHash('sha256').update(readFileSync(file)).digest('hex');
  let sw = readFileSync(path.join(folder, 'sw.js'), 'utf8');
  for (const name of changed) {
    const file = path.join(folder, name);
    const before = digest(file);
    writeFileSync(file, Buffer.concat([readFileSync(file), Buffer.from('\n')]));
    sw = sw.replace(`'${name}': '${before}'`, `'${name}': '${digest(file)}'`);
  }
  sw = sw.replace(/-[0-9a-f]+';/, `-${digest(path.join(folder, changed[0])).slice(0, 16)}';`);
  writeFileSync(path.join(folder, 'sw.js'), sw);
  return { folder, build: sw.match(/const BUILD = '([^']+)'/)[1] };
}

// Records every console error, page error, failed request and HTTP error.
export function watch(page, problems) {
  page.on('console', (m) => m.type() === 'error' && problems.push(`console: ${m.text()}`));
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  page.on('response', (r) => r.status() >= 400 && problems.push(`HTTP ${r.status()}: ${r.url()}`));
}

// A fresh headless Chromium with its own profile. No throttling of a page
// the browser may think hidden: its animation frames drive the program.
export async function launchChromium(puppeteer, executablePath, { webgl = true } = {}) {
  const profile = mkdtempSync(path.join(os.tmpdir(), 'tessaloom-chromium-'));
  const args = ['--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-background-timer-throttling', '--disable-backgrounding-occluded-windows',
    '--disable-renderer-backgrounding', '--enable-unsafe-swiftshader'];
  if (!webgl) args.push('--disable-webgl');
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath, headless: true, args, userDataDir: profile });
  browser.done = async () => {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Headless Firefox over WebDriver BiDi; it has no WebGL there. `prefs`:
// Firefox's own settings for this profile.
export async function launchFirefox(puppeteer, executablePath, prefs = {}) {
  const browser = await puppeteer.launch({ browser: 'firefox', executablePath, headless: true,
    extraPrefsFirefox: prefs });
  browser.done = () => browser.close();
  return browser;
}

// The start second every page runs with: the module's time() reads
// Date.now, which the page is given as this fixed value before any script
// runs. Second 8 grows a layout that lives past 40,000 steps with the
// WebAssembly build's rand() (musl's), as with glibc's, so no figure or
// check meets a pattern that died out.
export const START_SECOND = 8;

// The browser's first page, watched, at a desktop size unless told, its
// clock pinned to START_SECOND.
export async function openPage(browser, problems, viewport = { width: 640, height: 480, deviceScaleFactor: 1 }) {
  const [page] = await browser.pages();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument((ms) => { Date.now = () => ms; }, START_SECOND * 1000);
  // Anything the page's Content-Security-Policy blocks is a problem.
  await page.evaluateOnNewDocument(() => document.addEventListener('securitypolicyviolation',
    (e) => console.error(`policy violation: ${e.violatedDirective} ${e.blockedURI}`)));
  watch(page, problems);
  return page;
}

export const started = () => typeof Module !== 'undefined' && Module.calledRun === true &&
  Module.HEAPF64[Module._tessaloom_counters() / 8] > 10;

// Waits up to a minute for a condition in the page; on a timeout, says what
// the page was doing.
export async function waitFor(page, label, problems, condition) {
  try {
    await page.waitForFunction(condition, { timeout: 60000 });
  } catch (error) {
    const state = await page.evaluate(() => JSON.stringify({
      visibility: document.visibilityState,
      module: typeof Module !== 'undefined',
      frames: typeof Module !== 'undefined' && Module.calledRun
        ? Module.HEAPF64[Module._tessaloom_counters() / 8] : null,
      status: document.getElementById('status')?.textContent,
      output: document.getElementById('output')?.textContent,
    })).catch((e) => `unreadable: ${e.message}`);
    throw new Error(`${label}: ${error.message}; page ${state}; problems ${JSON.stringify(problems)}`);
  }
}

// The driver's counters: animation frames, passes, steps, presents, frames
// that did not present exactly once or did not step, the budget's share of
// the display's interval, the frames it saw come late, and the average
// milliseconds of a poll and step and of the closing draw and present.
export const counters = (page) => page.evaluate(() => {
  const at = Module._tessaloom_counters() / 8;
  const [frames, passes, steps, presents, irregular, share, late, advanceMs, showMs] =
    Module.HEAPF64.subarray(at, at + 9);
  return { frames, passes, steps, presents, irregular, share, late, advanceMs, showMs, time: performance.now() };
});

// The intervals between the page's animation frames over about `ms`.
export const frameIntervals = (page, ms) => page.evaluate((ms) => new Promise((resolve) => {
  const times = [];
  const tick = (now) => {
    times.push(now);
    if (now - times[0] < ms) requestAnimationFrame(tick);
    else resolve(times.slice(1).map((t, i) => t - times[i]));
  };
  requestAnimationFrame(tick);
}), ms);

export function describeIntervals(intervals, reference) {
  const sorted = [...intervals].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const late = intervals.filter((t) => t > 1.5 * reference).length;
  return `median ${at(0.5).toFixed(1)} ms, 95th percentile ${at(0.95).toFixed(1)} ms, ` +
    `${late} of ${intervals.length} over 1.5 x the idle median`;
}

const frames = (page) =>
  page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

// RGB of an 8-bit RGB or RGBA PNG, as Chromium writes its screenshots.
export function decodePng(png) {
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
export function expectedPicture() {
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

// The canvas now against the field now, with the passes paused. Returns
// the picture, as the colour rule gives it.
export async function comparePicture(page, label) {
  await page.evaluate(() => Module._tessaloom_pause());
  await frames(page);
  const expected = await page.evaluate(expectedPicture);
  const canvas = await page.$('#canvas');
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

// Buffer 0 of the field, as a hash of its bits.
export const fieldState = (page) => page.evaluate(() => {
  const side = Module._tessaloom_field_side(), n = side * side;
  const u = Module._tessaloom_field_u() / 8, v = Module._tessaloom_field_v() / 8;
  const words = new Uint32Array(Module.HEAPF64.buffer);
  let hash = 2166136261;
  for (let i = 0; i < n; ++i)
    for (const w of [words[2 * (u + i)], words[2 * (u + i) + 1], words[2 * (v + i)], words[2 * (v + i) + 1]])
      hash = Math.imul(hash ^ w, 16777619) >>> 0;
  return { hash };
});

// After a run of passes the field must have moved: the pinned layout lives.
export function expectMoved(label, before, after) {
  if (before.hash === after.hash) throw new Error(`${label}: the field did not change`);
}

// Runs the passes for a while and checks that the field moved and that the
// picture still follows the colour rule.
export async function checkMoves(page, label, ms = 1000) {
  await comparePicture(page, label);
  const before = await fieldState(page);
  await page.evaluate(() => Module._tessaloom_resume());
  await new Promise((r) => setTimeout(r, ms));
  await comparePicture(page, label);
  expectMoved(label, before, await fieldState(page));
  await page.evaluate(() => Module._tessaloom_resume());
}
