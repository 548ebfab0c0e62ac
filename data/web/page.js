// The page's own script, run before the program (tessaloom.js): what the
// page says when it cannot run, the module's settings, the graphics context
// taken away and given back, and the service worker for offline use. A file
// of its own, so the page's policy can forbid every inline script.
var output = document.getElementById('output');
var canvas = document.getElementById('canvas');
// A right click on the pattern opens no menu.
canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });
function showStatus(text) { document.getElementById('status').textContent = text; }
var noWasm = typeof WebAssembly !== 'object';
// Opened as a file, the page may not fetch its own program.
var fromFile = location.protocol === 'file:';
if (noWasm)
  showStatus('Tessaloom needs WebAssembly, which this browser lacks or has turned off.');
else if (fromFile)
  showStatus('Tessaloom must be served by a web server: opened as a file, the ' +
             'browser does not let the page load its program (tessaloom.wasm). ' +
             'Serve this folder, for example with python3 -m http.server, and ' +
             'open the page at its http:// address.');

// What waits until the program has loaded, or failed to: nothing of it is
// on its way any more.
var programLoaded = false, whenLoaded = [];
function loaded() {
  programLoaded = true;
  whenLoaded.splice(0).forEach(function (then) { then(); });
}
function afterLoad(then) {
  if (programLoaded) then();
  else whenLoaded.push(then);
}

var Module = {
  canvas: canvas,
  onRuntimeInitialized: loaded,
  print: function (text) {
    console.log(text);
    output.textContent += text + '\n';
  },
  printErr: function (text) { console.warn(text); },
  onAbort: function (what) {
    loaded();
    if (!noWasm && !fromFile)
      showStatus('Tessaloom could not start: its program did not load (' + what +
                 '). Reload the page to try again. If the server lacks a ' +
                 'file of the page, or its security policy forbids ' +
                 "WebAssembly ('wasm-unsafe-eval'), a reload will not help.");
  },
  preRun: [function () {
    // A browser without WebGL (turned off, or no GPU) has only SDL's
    // software renderer: asked for by name, as SDL_RENDER_DRIVER=software
    // does on the desktop.
    var probe = document.createElement('canvas');
    if (!probe.getContext('webgl2') && !probe.getContext('webgl'))
      ENV.SDL_RENDER_DRIVER = 'software';
  }]
};

// The browser may take the WebGL context away (a GPU reset, too many
// pages, a phone's background tab). Asking for it back keeps the field,
// which lives in the module's memory; the passes wait meanwhile.
canvas.addEventListener('webglcontextlost', function (event) {
  event.preventDefault();
  if (Module.calledRun) Module._tessaloom_context_lost();
  showStatus('The browser has taken the graphics away; the pattern waits and ' +
             'comes back when it returns them. Reload the page if it does not.');
});
canvas.addEventListener('webglcontextrestored', function () {
  if (Module.calledRun) Module._tessaloom_context_restored();
  showStatus('');
});

if ('serviceWorker' in navigator) {
  // Asked first, before this visit's own check can download anything.
  navigator.serviceWorker.getRegistration().then(function (earlier) {
    // A newer build, downloaded on an earlier visit, waits while pages of
    // this one are open; this page is of the old build too, as its worker
    // served it. The new build takes over once this page's program has
    // loaded (starting again cuts short whatever is still loading, which
    // Firefox reports as an error), and the page starts again as it. The
    // new worker answers each page from its own build's files, so no page
    // runs files of two builds. Workers of every later build must answer
    // 'take-over' (and 1.0.1 to 1.1.0's 'skip-waiting').
    var waiting = earlier && earlier.waiting;
    if (waiting && navigator.serviceWorker.controller) {
      navigator.serviceWorker.addEventListener('controllerchange', function () {
        location.reload();
      });
      afterLoad(function () { waiting.postMessage('take-over'); });
      return;
    }
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      // Look for a newer build at every start: browsers check on their own
      // only about once a day. It downloads meanwhile, and takes over when
      // the last page of this build is closed, or at the next start.
      registration.update().catch(function () {});  // offline: next time
    }, function (error) { console.warn('No offline copy: ' + error); });
  });
}
