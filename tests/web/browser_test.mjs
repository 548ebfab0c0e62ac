// The web build in real browsers. In headless Chromium, with WebGL and
// without: the title, the 400 x 400 canvas, its pixels against the
// program's colour rule for the field the page holds, a field that moves,
// one present and at least one step per animation frame, no console error,
// page error or failed request; with WebGL, a lost and
// restored context. Then the web app: no installability errors, a reload
// with the network gone, a phone's screen, the page's word when it cannot
// run, the error line of a failed start, and Lighthouse's audits; the hosts
// users put it on: two copies on one origin, each an app of its own, a
// reload onto a new build, a host that redirects .html addresses, the
// page's strict policy sent as a header, and the folder's own address.
// Last, the same page in headless Firefox. Prints the steps per second and
// the intervals of the animation frames.
// Usage: node browser_test.mjs <folder with tessaloom.html, as installed>
//          [--kernels | --upgrade-from <folder of an earlier release's page>
//           [--within N] [--firefox] [--closed] [--runs N]]
// Exit status 77 (skipped) when Chromium or the test's npm packages are
// missing; the Firefox part is skipped, with a message, without Firefox.
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import path from 'node:path';

import {
  checkMoves, comparePicture, counters, describeIntervals, expectMoved, fieldState, findProgram, frameIntervals,
  launchChromium, launchFirefox, openPage, otherBuild, serve, started, waitFor,
} from './support.mjs';

const SKIP = 77;
const root = path.resolve(process.argv[2] ?? '.');

// Runs `body` on a fresh page of a fresh browser, then fails on any problem
// the page had, unless `expectProblems`.
async function withPage(launch, label, body, { viewport, expectProblems = false } = {}) {
  const problems = [];
  const browser = await launch();
  try {
    const page = await openPage(browser, problems, viewport);
    await body(page, problems);
  } finally {
    await browser.done();
  }
  if (problems.length && !expectProblems) throw new Error(`${label}:\n  ${problems.join('\n  ')}`);
}

async function checkCanvas(page, label, webgl) {
  const title = await page.title();
  if (title !== 'Tessaloom') throw new Error(`${label}: title is "${title}"`);
  const size = await page.$eval('#canvas', (c) => [c.width, c.height, c.clientWidth, c.clientHeight]);
  if (size.join() !== '400,400,400,400') throw new Error(`${label}: canvas is ${size}`);
  // SDL took the renderer asked for: a WebGL canvas has no 2D context.
  const context2d = await page.$eval('#canvas', (c) => c.getContext('2d') !== null);
  if (context2d === webgl) throw new Error(`${label}: the canvas is ${context2d ? '' : 'not '}2D`);
}

// One picture per animation frame, every pass steps; prints the pace and
// the frames' intervals against the same page idle.
async function checkPacing(page, label) {
  await comparePicture(page, label);
  const field = await fieldState(page);
  const idle = await frameIntervals(page, 2000);
  const idleMedian = [...idle].sort((a, b) => a - b)[idle.length >> 1];
  const start = await counters(page);
  await page.evaluate(() => Module._tessaloom_resume());
  const running = await frameIntervals(page, 3000);
  await comparePicture(page, label);
  const end = await counters(page);
  expectMoved(label, field, await fieldState(page));

  const frames = end.frames - start.frames;
  const steps = end.steps - start.steps;
  if (frames < 1) throw new Error(`${label}: no animation frame ran the passes`);
  if (end.presents - start.presents !== frames)
    throw new Error(`${label}: ${end.presents - start.presents} presents in ${frames} animation frames`);
  if (end.irregular !== 0)
    throw new Error(`${label}: ${end.irregular} animation frames did not present once and step`);
  if (steps !== end.passes - start.passes || steps < frames)
    throw new Error(`${label}: ${steps} steps in ${end.passes - start.passes} passes, ${frames} frames`);

  const seconds = (end.time - start.time) / 1000;
  console.log(`${label}: ${(steps / seconds).toFixed(0)} steps per second, ` +
    `${(frames / seconds).toFixed(0)} animation frames per second, ${(steps / frames).toFixed(1)} steps each, ` +
    `share of the frame at the end ${end.share.toFixed(2)}, ${end.late - start.late} frames late, ` +
    `${end.advanceMs.toFixed(2)} ms a step, ${end.showMs.toFixed(2)} ms to draw and present`);
  console.log(`${label}: animation frames, idle page: ${describeIntervals(idle, idleMedian)}`);
  console.log(`${label}: animation frames, running: ${describeIntervals(running, idleMedian)}`);
  await page.evaluate(() => Module._tessaloom_resume());
}

// The browser takes the WebGL context away and gives it back a second
// later: the page says so meanwhile, and then shows the field again.
async function checkContextLoss(page, problems, label) {
  await page.evaluate(() => {
    const gl = Module.canvas.getContext('webgl') || Module.canvas.getContext('webgl2');
    window.loseContext = gl.getExtension('WEBGL_lose_context');
    window.loseContext.loseContext();
  });
  await waitFor(page, `${label}, context lost`, problems,
    () => document.getElementById('status').textContent !== '');
  await new Promise((r) => setTimeout(r, 1000));
  await page.evaluate(() => window.loseContext.restoreContext());
  await waitFor(page, `${label}, context restored`, problems,
    () => document.getElementById('status').textContent === '');
  const frames = (await counters(page)).frames;
  await waitFor(page, `${label}, passes after the restore`, problems,
    `Module.HEAPF64[Module._tessaloom_counters() / 8] > ${frames + 10}`);
  await checkMoves(page, `${label}, after the restore`);
}

async function checkRenderer(launch, url, webgl) {
  const label = `Chromium, ${webgl ? 'WebGL' : 'no WebGL'}`;
  await withPage(launch, label, async (page, problems) => {
    await page.goto(url, { waitUntil: 'load' });
    await waitFor(page, label, problems, started);
    await checkCanvas(page, label, webgl);
    await checkPacing(page, label);
    if (webgl) await checkContextLoss(page, problems, label);
  });
}

// Installable, and after one visit a reload starts with the network gone.
async function checkInstallAndOffline(launch, url, server) {
  const label = 'web app';
  await withPage(launch, label, async (page, problems) => {
    await page.goto(url, { waitUntil: 'load' });
    await waitFor(page, label, problems, started);
    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    if (installabilityErrors.length)
      throw new Error(`${label}: not installable: ${JSON.stringify(installabilityErrors)}`);
    await waitFor(page, `${label}, service worker`, problems,
      async () => (await navigator.serviceWorker.ready).active?.state === 'activated');

    server.refusing = true;
    await page.setOfflineMode(true);
    try {
      await page.reload({ waitUntil: 'load' });
      await waitFor(page, `${label}, offline`, problems, started);
      if (!(await page.evaluate(() => navigator.serviceWorker.controller !== null)))
        throw new Error(`${label}: the offline page is not the service worker's`);
      await checkMoves(page, `${label}, offline`);
    } finally {
      server.refusing = false;
    }
  });
}

// Waits for the page at `address` to run under its own, activated service
// worker.
async function visitInstalled(page, problems, label, address) {
  await page.goto(address, { waitUntil: 'load' });
  await waitFor(page, label, problems, started);
  await waitFor(page, `${label}, service worker`, problems,
    async () => (await navigator.serviceWorker.ready).active?.state === 'activated');
}

// With the network gone, the page at `address` starts from its service
// worker's copy and moves.
async function checkOffline(page, problems, label, address) {
  await page.goto(address, { waitUntil: 'load' });
  await waitFor(page, label, problems, started);
  if (!(await page.evaluate(() => navigator.serviceWorker.controller !== null)))
    throw new Error(`${label}: the offline page is not the service worker's`);
  await checkMoves(page, label);
}

async function goOffline(page, server) {
  server.refusing = true;
  await page.setOfflineMode(true);
}

// The web app a page installs as: the browser's own id for it.
async function appId(page, label) {
  const session = await page.createCDPSession();
  const { appId: id } = await session.send('Page.getAppId');
  await session.detach();
  if (!id) throw new Error(`${label}: the page has no app id`);
  return id;
}

// Two copies under two paths of one origin: both installed, each its own
// app (its id is its folder's), one updated to another build, then the
// network gone. Each still opens, with its own build's files, and the
// origin holds one cache per copy.
async function checkTwoCopies(launch, root) {
  const label = 'two copies';
  const other = otherBuild(root);
  const server = await serve(root, { mounts: { '/one/': root, '/two/': root } });
  const base = `http://127.0.0.1:${server.address().port}`;
  const first = readFileSync(path.join(root, 'sw.js'), 'utf8').match(/const BUILD = '([^']+)'/)[1];
  try {
    await withPage(launch, label, async (page, problems) => {
      const ids = [];
      for (const where of ['/one/', '/two/']) {
        await visitInstalled(page, problems, `${label}, ${where}`, `${base}${where}tessaloom.html`);
        ids.push(await appId(page, `${label}, ${where}`));
        if (ids.at(-1) !== `${base}${where}`)
          throw new Error(`${label}: the app at ${where} is ${ids.at(-1)}, not its folder's`);
      }
      server.mounts['/two/'] = other.folder;  // copy two is updated
      const cachesNow = () => page.evaluate(async () => (await caches.keys()).sort());
      const wanted = [`${first} ${base}/one/`, `${other.build} ${base}/two/`].sort();
      // The new build installs while a page of copy two runs, and takes
      // over once that page is left (as in the upgrade check). The page asks
      // for a newer worker as it starts; here the test asks once more when
      // the page runs, so that no visit depends on when the browser checks.
      for (let n = 0; n < 4 && (await cachesNow()).join() !== wanted.join(); ++n) {
        await visitInstalled(page, problems, `${label}, /two/ updated`, `${base}/two/tessaloom.html`);
        await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
        await page.waitForFunction(async () => !(await navigator.serviceWorker.getRegistration()).installing,
          { timeout: 60000 });
        await page.goto('about:blank');
        await page.goto(`${base}/one/tessaloom.html`, { waitUntil: 'load' });
      }
      const held = await cachesNow();
      if (held.join() !== wanted.join())
        throw new Error(`${label}: the caches are ${JSON.stringify(held)}, not ${JSON.stringify(wanted)}`);
      await goOffline(page, server);
      for (const [where, extra] of [['/one/', false], ['/two/', true]]) {
        await checkOffline(page, problems, `${label}, ${where} offline`, `${base}${where}tessaloom.html`);
        const ends = await page.evaluate(async () => (await (await fetch('LICENSE.txt')).text()).endsWith('\n\n'));
        if (ends !== extra) throw new Error(`${label}: ${where} runs the other copy's build`);
      }
      console.log(`${label}: two apps, ${ids.join(' and ')}; both open offline, each its own build: ` +
        held.join('; '));
    });
  } finally {
    server.close();
    rmSync(other.folder, { recursive: true, force: true });
  }
}

// A reload while a new build waits (downloaded during the visit): the page
// that ends up running is the new build's, and every file it was given is
// the new build's, not the old page with the new build's other files.
async function checkReloadOntoNewBuild(launch, root) {
  const label = 'reload onto a new build';
  const changed = ['tessaloom.html', 'tessaloom.js', 'tessaloom.css', 'manifest.webmanifest'];
  const other = otherBuild(root, changed);
  const server = await serve(root);
  const url = `http://127.0.0.1:${server.address().port}/tessaloom.html`;
  const sha = (bytes) => createHash('sha256').update(bytes).digest('hex');
  const builds = {};  // each changed file's digest: the build it is of
  for (const name of changed) {
    builds[sha(readFileSync(path.join(root, name)))] = 'old';
    builds[sha(readFileSync(path.join(other.folder, name)))] = 'new';
  }
  try {
    await withPage(launch, label, async (page, problems) => {
      await visitInstalled(page, problems, label, url);
      await visitInstalled(page, problems, label, url);  // now under the worker
      server.root = other.folder;
      // Chromium checks for a new worker at most about once a minute,
      // whoever asks: the wait covers that.
      await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
      try {
        await page.waitForFunction(async () => (await navigator.serviceWorker.getRegistration()).waiting !== null,
          { timeout: 150000 });
      } catch {
        throw new Error(`${label}: the new build was not downloaded`);
      }
      // The files each page was given, by build, from its navigation on.
      let given = [];
      page.on('response', async (response) => {
        if (response.request().isNavigationRequest()) given = [];
        const entry = { name: path.basename(new URL(response.url()).pathname), build: 'unread' };
        given.push(entry);
        entry.build = builds[sha(await response.buffer().catch(() => ''))] ?? 'either';
      });
      const list = () => given.map((entry) => `${entry.name}: ${entry.build}`);
      await page.reload({ waitUntil: 'load' });
      const runsNew = async () => list()[0] === 'tessaloom.html: new' &&
        (await page.evaluate(started).catch(() => false));
      for (let i = 0; i < 600 && !(await runsNew()); ++i) await new Promise((r) => setTimeout(r, 100));
      await new Promise((r) => setTimeout(r, 500));  // the page's last responses read
      if (list()[0] !== 'tessaloom.html: new' || list().some((entry) => entry.endsWith(': old')))
        throw new Error(`${label}: the running page was given ${list().join(', ')}`);
      const held = await page.evaluate(async () => (await caches.keys()).map((k) => k.split(' ')[0]));
      if (held.join() !== other.build)
        throw new Error(`${label}: the caches are ${held.join(', ')}, not ${other.build} alone`);
      await checkMoves(page, label);
      console.log(`${label}: the page runs the new build alone (${list().join(', ')})`);
    });
  } finally {
    server.close();
    rmSync(other.folder, { recursive: true, force: true });
  }
}

// A host that answers every .html address with a 308 to the address
// without it: installed there, then offline, the manifest's start address
// (the folder's) and the page's own name open, and the pattern runs.
async function checkRedirectingHost(launch, root) {
  const label = 'redirecting host';
  const server = await serve(root, { redirectHtml: true });
  const base = `http://127.0.0.1:${server.address().port}`;
  try {
    await withPage(launch, label, async (page, problems) => {
      await visitInstalled(page, problems, label, `${base}/tessaloom.html`);
      if (!page.url().endsWith('/tessaloom')) throw new Error(`${label}: no redirect, at ${page.url()}`);
      await goOffline(page, server);
      for (const address of [`${base}/`, `${base}/tessaloom.html`])
        await checkOffline(page, problems, `${label}, offline at ${address}`, address);
      console.log(`${label}: offline, ${base}/ and ${base}/tessaloom.html run from the service worker`);
    });
  } finally {
    server.close();
  }
}

// The page's strict policy sent as a header too: it runs, with no
// violation and no console error.
async function checkPolicyHeader(launch, root) {
  const label = 'policy header';
  const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' data:";
  const server = await serve(root, { headers: { 'Content-Security-Policy': policy } });
  try {
    await withPage(launch, label, async (page, problems) => {
      await page.goto(`http://127.0.0.1:${server.address().port}/tessaloom.html`, { waitUntil: 'load' });
      await waitFor(page, label, problems, started);
      await checkMoves(page, label);
      console.log(`${label}: runs under ${policy}`);
    });
  } finally {
    server.close();
  }
}

// The folder's own address is the page, online and offline.
async function checkFolderAddress(launch, root) {
  const label = 'folder address';
  const server = await serve(root);
  const address = `http://127.0.0.1:${server.address().port}/`;
  try {
    await withPage(launch, label, async (page, problems) => {
      await visitInstalled(page, problems, label, address);
      await checkMoves(page, label);
      await goOffline(page, server);
      await checkOffline(page, problems, `${label}, offline`, address);
      console.log(`${label}: ${address} runs online and offline`);
    });
  } finally {
    server.close();
  }
}

// A 360-pixel-wide phone: the canvas fits the width, square, with its
// 400 x 400 pixels, and nothing scrolls sideways.
async function checkPhone(launch, url) {
  const label = 'phone';
  const viewport = { width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  await withPage(launch, label, async (page, problems) => {
    await page.goto(url, { waitUntil: 'load' });
    await waitFor(page, label, problems, started);
    const layout = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.height, c.getBoundingClientRect().width, c.getBoundingClientRect().height,
        document.documentElement.scrollWidth];
    });
    if (layout.join() !== '400,400,360,360,360')
      throw new Error(`${label}: canvas ${layout.slice(0, 2)} shown ${layout.slice(2, 4)}, page ${layout[4]} wide`);
    const frames = (await counters(page)).frames;
    await waitFor(page, label, problems, `Module.HEAPF64[Module._tessaloom_counters() / 8] > ${frames + 10}`);
  }, { viewport });
}

// Where the page cannot run, it says why.
async function checkCannotRun(launch, url) {
  await withPage(launch, 'no JavaScript', async (page) => {
    await page.setJavaScriptEnabled(false);
    await page.goto(url, { waitUntil: 'load' });
    // With scripting off, a noscript's content is parsed as elements.
    const shown = await page.$eval('noscript > p', (p) => p.textContent).catch(() => null);
    if (!shown?.includes('needs JavaScript')) throw new Error(`no JavaScript: the page shows ${shown}`);
  });

  const cases = [
    { label: 'no WebAssembly', expected: 'Tessaloom needs WebAssembly',
      prepare: (page) => page.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; }) },
    { label: 'no .wasm', expected: 'Tessaloom could not start',
      prepare: async (page) => {
        await page.setRequestInterception(true);
        page.on('request', (r) => (r.url().endsWith('.wasm') ? r.respond({ status: 404 }) : r.continue()));
      } },
    // Opened from the disk, the page may not fetch its program.
    { label: 'opened as a file', expected: 'Tessaloom must be served by a web server',
      at: `file://${path.join(root, 'tessaloom.html')}`, prepare: async () => {} },
  ];
  for (const { label, expected, prepare, at = url } of cases)
    await withPage(launch, label, async (page, problems) => {
      await prepare(page);
      await page.goto(at, { waitUntil: 'load' });
      await waitFor(page, label, problems, () => document.getElementById('status').textContent !== '');
      const shown = await page.$eval('#status', (e) => e.textContent);
      if (!shown.startsWith(expected) || shown.includes('\n'))
        throw new Error(`${label}: the page says "${shown}"`);
    }, { expectProblems: true });
}

// A guarded call that fails: SDL asked, before start-up, for a video driver
// it lacks. The error line shows on the page and on the console.
async function checkErrorLine(launch, url) {
  const line = 'Error in CSDL::Init : no-such-driver not available';
  await withPage(launch, 'error line', async (page, problems) => {
    const logged = [];
    page.on('console', (m) => logged.push(m.text()));
    await page.evaluateOnNewDocument(() => {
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
    await page.goto(url, { waitUntil: 'load' });
    await waitFor(page, 'error line', problems, () => document.getElementById('output').textContent !== '');
    const shown = await page.$eval('#output', (e) => e.textContent);
    if (shown !== `${line}\n`) throw new Error(`error line: the page shows "${shown}"`);
    // Console messages reach this process a moment after the page has them.
    for (let i = 0; i < 100 && !logged.includes(line); ++i) await new Promise((r) => setTimeout(r, 50));
    if (!logged.includes(line)) throw new Error(`error line: the console has ${JSON.stringify(logged)}`);
  }, { expectProblems: true });
}

async function checkLighthouse(lighthouse, launch, url) {
  const browser = await launch();
  try {
    const port = Number(new URL(browser.wsEndpoint()).port);
    const categories = ['accessibility', 'best-practices', 'seo'];
    const { lhr } = await lighthouse(url, { port, onlyCategories: categories, logLevel: 'error', output: 'json' });
    const scores = categories.map((c) => `${c} ${Math.round(lhr.categories[c].score * 100)}`);
    console.log(`Lighthouse ${lhr.lighthouseVersion}: ${scores.join(', ')}`);
    const failed = Object.values(lhr.audits)
      .filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative' &&
        categories.some((c) => lhr.categories[c].auditRefs.some((r) => r.id === a.id && r.weight > 0)))
      .map((a) => a.id);
    if (categories.some((c) => lhr.categories[c].score !== 1))
      throw new Error(`Lighthouse: ${scores.join(', ')}; failed audits: ${failed.join(', ')}`);
  } finally {
    await browser.done();
  }
}

async function checkFirefox(puppeteer, firefox, url) {
  const label = 'Firefox';
  await withPage(() => launchFirefox(puppeteer, firefox), label, async (page, problems) => {
    await page.goto(url, { waitUntil: 'load' });
    await waitFor(page, label, problems, started);
    console.log(`${label}: ${await page.browser().version()}`);
    await checkCanvas(page, label, false);
    await checkMoves(page, label, 2000);
  });
}

// With --kernels, only this: the kernels' harness as a page in Chromium
// (the same code and memory as the program's page), printing its times.
async function timeKernels(launch, kernelsUrl) {
  await withPage(launch, 'kernels', async (page) => {
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await page.goto(kernelsUrl, { waitUntil: 'load' });
    console.log(`Chromium ${await page.browser().version()}, the kernels in the page:`);
    for (let i = 0; i < 1200 && !lines.some((l) => l.startsWith('DrawField')); ++i)
      await new Promise((r) => setTimeout(r, 100));
    for (const line of lines.filter((l) => /^(Step|DrawField) /.test(l))) console.log(line);
  }, { expectProblems: true });  // a page without icons asks for favicon.ico
}

// With --upgrade-from <folder of the earlier release's page>, only this: a
// returning user's visits, in Chromium or (--firefox) Firefox, across the
// new release going up on the server. Two visits under the earlier
// release's service worker, then the new files, then visits until the page
// is the new one. No visit shows a page error, console error or failed
// request, and every page the browser loaded on the way (a page that hands
// over and starts again is two) ran files of one build: the files each
// page loaded, told apart by their sizes (where the browser gives them),
// the module's digest and the script's snippet addresses, are all the
// earlier release's or all the new one's.
// The visit that moved has the new page, worker and cache, and the old
// cache goes once no page of it is left.
// Visits are a minute or more apart. What that minute does to the worker
// is done at once: the browser stops an idle worker (after 30 s), so the
// worker is stopped between visits, and a visit's update check is not held
// back by the one before (Chromium holds back checks less than about a
// minute apart: the check the page asks for at its start is made at once,
// through DevTools, as it would be a minute on). Each visit comes back to
// the tab left open on the page, and opens its address again (with
// --closed: the tab went to about:blank in between, which in Chromium
// leaves no page of the old build, as closing it does; Firefox keeps the
// page it left in its back-forward cache).
// With --within N (a release whose page asks for a new worker as it
// starts): the new release runs within N visits of the first that found it.
// Without it (a page that never asks), the browser looks on its own
// schedule, which the test waits for after each visit.
// --runs N runs it N times side by side, each in a browser of its own.
async function checkUpgrade(launch, earlierRoot, currentRoot, { within, closed, run }) {
  const label = `upgrade, run ${run}`;
  // The build a worker names its cache by (1.0.1 and earlier: the whole name).
  const cacheOf = (root) =>
    readFileSync(path.join(root, 'sw.js'), 'utf8').match(/const (?:CACHE|BUILD) = '([^']+)'/)[1];
  const earlier = cacheOf(earlierRoot), current = cacheOf(currentRoot);
  // What tells a file the page loaded apart, in each build: its size; for
  // the program, whose two builds may be of one size, the addresses of the
  // script's snippets the module calls (the fault of a mix) and the
  // module's digest.
  const marks = {};
  for (const [build, root] of [['earlier', earlierRoot], ['new', currentRoot]]) {
    const add = (key) => { marks[key] = marks[key] && marks[key] !== build ? 'either' : build; };
    for (const name of readdirSync(root)) add(`${name} ${statSync(path.join(root, name)).size}`);
    const script = readFileSync(path.join(root, 'tessaloom.js'), 'utf8');
    add(`tessaloom.js ${[...script.matchAll(/(?:ASM_CONSTS=\{|\},)(\d+):function\(/g)].map((m) => m[1]).join(',')}`);
    add(`tessaloom.wasm ${createHash('sha256').update(readFileSync(path.join(root, 'tessaloom.wasm'))).digest('hex')}`);
  }
  const server = await serve(earlierRoot);
  const url = `http://127.0.0.1:${server.address().port}/tessaloom.html`;
  const scope = new URL('./', url).href;
  const browser = await launch();
  const problems = [];
  try {
    const page = await openPage(browser, problems);
    const firefox = (await browser.version()).toLowerCase().includes('firefox');
    // Every page the browser loads reports each file it loaded, by size,
    // and the program it ran.
    const loaded = new Map();  // page id -> [{ name, build }]
    page.on('console', (m) => {
      const [word, id, name, mark] = m.text().split(' ');
      if (word !== 'tessaloom-loaded') return;
      if (!loaded.has(id)) loaded.set(id, []);
      loaded.get(id).push({ name, build: marks[`${name} ${mark}`] ?? `unknown (${mark})` });
    });
    await page.evaluateOnNewDocument(() => {
      const id = Math.random().toString(36).slice(2);
      const report = (name, mark) => console.debug(`tessaloom-loaded ${id} ${name} ${mark}`);
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries())
          // (Firefox gives no size for what a worker answered.)
          if (entry.decodedBodySize) report(new URL(entry.name).pathname.split('/').pop() || 'index.html', entry.decodedBodySize);
      }).observe({ entryTypes: ['navigation', 'resource'] });
      const digest = async (bytes) => [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))]
        .map((b) => b.toString(16).padStart(2, '0')).join('');
      // The module as it is compiled, and then the script's snippets.
      const compiled = async (bytes) => {
        report('tessaloom.wasm', await digest(bytes));
        report('tessaloom.js', typeof ASM_CONSTS === 'object' ? Object.keys(ASM_CONSTS).join() : 'none');
      };
      const { instantiate, instantiateStreaming } = WebAssembly;
      WebAssembly.instantiateStreaming = async (source, imports) => {
        const response = await source;
        compiled(await response.clone().arrayBuffer());
        return instantiateStreaming.call(WebAssembly, response, imports);
      };
      WebAssembly.instantiate = (bytes, imports) => {
        if (!(bytes instanceof WebAssembly.Module)) compiled(bytes);
        return instantiate.call(WebAssembly, bytes, imports);
      };
    });
    const session = firefox ? null : await page.createCDPSession();
    // Each version of the worker by its status, as Chromium reports it.
    const versions = new Map();
    session?.on('ServiceWorker.workerVersionUpdated', (event) => {
      for (const { versionId, status } of event.versions) versions.set(versionId, status);
    });
    const installing = () => [...versions.values()].some((status) => status === 'new' || status === 'installing');
    if (session) await session.send('ServiceWorker.enable');
    // Waits until the page runs and stays: no page that hands over and
    // starts again is still on its way.
    const settle = async (n) => {
      let pages = -1;
      while (pages !== loaded.size) {
        pages = loaded.size;
        await waitFor(page, `${label}, visit ${n}`, problems, started).catch(async (error) => {
          if (!/context|navigat/i.test(error.message)) throw error;
          await waitFor(page, `${label}, visit ${n}`, problems, started);
        });
        await new Promise((r) => setTimeout(r, 2000));
      }
    };
    const asked = () => server.requests['/sw.js'] ?? 0;
    // Reads the page, again if it started again meanwhile.
    const read = async (what, ...args) => {
      for (let i = 0; ; ++i) {
        try {
          return await page.evaluate(what, ...args);
        } catch (error) {
          if (i === 20 || !/context|navigat/i.test(error.message)) throw error;
          await new Promise((r) => setTimeout(r, 500));
        }
      }
    };
    const waiting = () => read(async () => (await navigator.serviceWorker.getRegistration())?.waiting != null);
    let handing = false;  // a new worker waited as the visit began: the page hands over
    const visit = async (n) => {
      const first = loaded.size, checks = asked(), had = problems.length;
      // A page that hands over starts again, which may cut this load short.
      await page.goto(url, { waitUntil: 'load' }).catch((error) => {
        if (!/ERR_ABORTED|NS_BINDING_ABORTED|navigat/i.test(error.message)) throw error;
      });
      await settle(n);
      // The new worker takes over within seconds of the visit's start, once
      // the page has loaded what it runs; the page then starts again.
      for (let i = 0; handing && i < 60 && (await waiting()); ++i) await new Promise((r) => setTimeout(r, 500));
      if (handing) await settle(n);
      if (within) {
        // The check the page asks for as it starts, as it goes a minute on,
        // and the new build it finds downloaded.
        if (session) await session.send('ServiceWorker.updateRegistration', { scopeURL: scope });
        for (let i = 0; i < 600 && asked() === checks; ++i) await new Promise((r) => setTimeout(r, 100));
        await new Promise((r) => setTimeout(r, 1000));
        await page.waitForFunction(async () => !(await navigator.serviceWorker.getRegistration())?.installing,
          { timeout: 60000 });
        await settle(n);
      }
      const state = await read(async () => ({
        controlled: navigator.serviceWorker.controller !== null,
        worker: navigator.serviceWorker.controller?.scriptURL ?? null,
        waiting: (await navigator.serviceWorker.getRegistration())?.waiting !== null,
        keys: (await caches.keys()).filter((k) => k.startsWith('tessaloom-')),
      }));
      state.caches = state.keys.map((k) => k.split(' ')[0]);
      state.pages = [...loaded.values()].slice(first).map((files) => {
        // 'either': every file it loaded is the same in both builds.
        const builds = [...new Set(files.map((f) => f.build).filter((b) => b !== 'either'))];
        if (builds.length > 1 || (builds.length && !['earlier', 'new'].includes(builds[0])))
          throw new Error(`${label}: visit ${n}: a page loaded ${files.map((f) => `${f.name}: ${f.build}`).join(', ')}; ` +
            `the server was asked for ${JSON.stringify(server.requests)}`);
        return builds[0] ?? 'either';
      });
      state.page = state.pages.at(-1);
      handing = state.waiting;
      console.log(`${label}: visit ${n}: ${state.pages.length > 1 ? `pages ${state.pages.join(' then ')}` : `the ${state.page} page`}, ` +
        `${state.controlled ? '' : 'not '}under a service worker, caches ${state.caches.join(', ')}` +
        `${state.waiting ? ', a new worker waiting' : ''}` +
        `${problems.length > had ? `; problems: ${problems.slice(had).join('; ')}` : ''}`);
      return state;
    };
    // The minute between two visits: the idle worker is stopped, and the
    // page is left open, or (closed) the tab leaves it.
    const gap = async () => {
      if (closed) await page.goto('about:blank');
      // A new worker still installing (often found as the page is left) is
      // left to finish, as in the minute between visits: stopped, its
      // install fails, and so does the next.
      let i = 0;
      for (; i < 600 && installing(); ++i) await new Promise((r) => setTimeout(r, 100));
      if (i === 600) console.log(`${label}: a new worker still installing after a minute; the workers stopped`);
      if (session) await session.send('ServiceWorker.stopAllWorkers');
      else await new Promise((r) => setTimeout(r, 3000));  // past Firefox's idle time, as launched
    };
    await visit(1);
    await waitFor(page, `${label}, the earlier service worker`, problems,
      async () => (await navigator.serviceWorker.ready).active?.state === 'activated');
    await gap();
    const before = await visit(2);
    if (before.page === 'new' || !before.controlled || before.caches.join() !== earlier)
      throw new Error(`${label}: the earlier release did not settle: ${JSON.stringify(before)}`);

    server.root = currentRoot;  // the new release is put up
    const askedBefore = asked();
    // A page that never asks gets more visits: the browser finds the new
    // worker on its own schedule, on a loaded machine as late as the sixth
    // visit, and it then waits for the old page to go.
    const last = within ? 8 : 12;
    let found = null, moved = null;
    for (let n = 3; n <= last && !moved; ++n) {
      await gap();
      const state = await visit(n);
      // A page whose files are the same in both builds moved once the new
      // worker, found earlier, no longer waits.
      if (state.page === 'new' || (state.page === 'either' && found && !state.waiting)) moved = { n, state };
      else if (!state.controlled) throw new Error(`${label}: visit ${n} left the service worker`);
      else if (state.waiting) found ??= n;
      if (!within && !moved) {
        // A page that never asks: the browser looks as the page is left.
        const before = asked();
        await page.goto('about:blank');
        for (let i = 0; i < 300 && asked() === before; ++i) await new Promise((r) => setTimeout(r, 100));
        // A new worker is made once its script has come and differs: a
        // moment for Chromium to say so, before the gap looks.
        for (let i = 0; session && i < 20 && !installing(); ++i) await new Promise((r) => setTimeout(r, 100));
      }
    }
    if (!moved) throw new Error(`${label}: ${last - 2} visits after the new release, still the earlier one ` +
      `(sw.js asked for ${asked() - askedBefore} times since)`);
    if (within && (found ?? 3) + within < moved.n)
      throw new Error(`${label}: the new release found at visit ${found}, run only at ${moved.n}`);
    if (!moved.state.controlled || moved.state.worker !== new URL('sw.js', url).href)
      throw new Error(`${label}: visit ${moved.n} mixes builds: ${JSON.stringify(moved.state)}`);
    // The old cache goes once no page of it is left: soon after the visit
    // that moved, or (where Firefox still counts the page it left as open)
    // by the next visit.
    const only = `${current} ${scope}`;
    const alone = () => page.waitForFunction(async (only) =>
      (await caches.keys()).filter((k) => k.startsWith('tessaloom-')).join() === only, { timeout: 15000 }, only)
      .then(() => true, () => false);
    let at = moved.n;
    if (!(await alone())) {
      await gap();
      await visit(++at);
      await alone();
    }
    const keys = await read(async () => (await caches.keys()).filter((k) => k.startsWith('tessaloom-')));
    if (keys.join() !== only) {
      // Why: the worker's note of what its last tidy kept, for which open
      // pages (each with the cache that serves it, and whether it had a note).
      const kept = await read(async (only, note) =>
        (await caches.match(note, { cacheName: only }))?.text() ?? 'none', only, new URL('.tessaloom/kept', scope).href);
      throw new Error(`${label}: the caches are ${keys.join(', ')}, not ${only} alone; the worker's last tidy kept: ${kept}`);
    }
    await checkMoves(page, `${label}, the new release`);
    console.log(`${label}: from ${earlier} to ${current} at visit ${moved.n}` +
      `${found ? `, found at visit ${found}` : ''}; its cache the only one${at > moved.n ? ` by visit ${at}` : ''}; ` +
      `sw.js asked for ${asked() - askedBefore} times since`);
  } catch (error) {
    throw new Error(`${error.message}${problems.length ? `\n  ${problems.join('\n  ')}` : ''}`);
  } finally {
    await browser.done();
    server.close();
  }
  if (problems.length) throw new Error(`${label}:\n  ${problems.join('\n  ')}`);
}

const chromium = findProgram('CHROMIUM', ['chromium', 'chromium-browser', 'google-chrome']);
if (!chromium) {
  console.log('skipped: no chromium on PATH (apt-get install chromium)');
  process.exit(SKIP);
}
let puppeteer, lighthouse;
try {
  puppeteer = (await import('puppeteer-core')).default;
  lighthouse = (await import('lighthouse')).default;
} catch {
  console.log('skipped: the test\'s packages are not installed (npm ci in tests/web)');
  process.exit(SKIP);
}
const firefox = findProgram('FIREFOX', ['firefox-esr', 'firefox']);
const server = await serve(root);
const url = `http://127.0.0.1:${server.address().port}/tessaloom.html`;
const chromiumWith = (options) => () => launchChromium(puppeteer, chromium, options);
const option = (name) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : undefined;
};
if (option('--upgrade-from')) {
  const useFirefox = process.argv.includes('--firefox');
  if (useFirefox && !firefox) {
    console.log('skipped: no Firefox on PATH (apt-get install firefox-esr)');
    process.exit(SKIP);
  }
  // Firefox stops a worker idle for a second, not 30: the minute between
  // two visits is then a few seconds.
  const launch = useFirefox
    ? () => launchFirefox(puppeteer, firefox, { 'dom.serviceWorkers.idle_timeout': 1000 })
    : chromiumWith();
  const runs = Number(option('--runs') ?? 1);
  const within = option('--within') && Number(option('--within'));
  const closed = process.argv.includes('--closed');
  const results = await Promise.allSettled([...Array(runs).keys()].map((i) =>
    checkUpgrade(launch, path.resolve(option('--upgrade-from')), root, { within, closed, run: i + 1 })));
  const failed = results.filter((r) => r.status === 'rejected');
  for (const { reason } of failed) console.log(`FAILED: ${reason.message}`);
  console.log(`the page moved to the new release in ${runs - failed.length} of ${runs} runs ` +
    `(${useFirefox ? 'Firefox' : 'Chromium'}, the tab ${closed ? 'sent to about:blank' : 'left on the page'} between visits)`);
  server.close();
  process.exit(failed.length ? 1 : 0);
}
if (process.argv.includes('--kernels')) {
  try {
    await timeKernels(chromiumWith(), new URL('tessaloom_kernels_page.html', url).href);
  } finally {
    server.close();
  }
  process.exit(0);
}
try {
  for (const webgl of [true, false]) await checkRenderer(chromiumWith({ webgl }), url, webgl);
  await checkInstallAndOffline(chromiumWith(), url, server);
  await checkTwoCopies(chromiumWith(), root);
  await checkReloadOntoNewBuild(chromiumWith(), root);
  await checkRedirectingHost(chromiumWith(), root);
  await checkPolicyHeader(chromiumWith(), root);
  await checkFolderAddress(chromiumWith(), root);
  await checkPhone(chromiumWith(), url);
  await checkCannotRun(chromiumWith(), url);
  await checkErrorLine(chromiumWith(), url);
  await checkLighthouse(lighthouse, chromiumWith(), url);
  if (firefox) await checkFirefox(puppeteer, firefox, url);
  else console.log('Firefox skipped: none on PATH (apt-get install firefox-esr)');
  console.log('the page passed in Chromium with and without WebGL' + (firefox ? ' and in Firefox' : ''));
} catch (error) {
  console.log(`FAILED: ${error.message}`);
  process.exitCode = 1;
} finally {
  server.close();
}
