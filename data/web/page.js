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

var Module = {
  canvas: canvas,
  print: function (text) {
    console.log(text);
    output.textContent += text + '\n';
  },
  printErr: function (text) { console.warn(text); },
  onAbort: function (what) {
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
    // served it. The new build takes over now and the page starts again as
    // it, so that no page runs files of two builds. (Handing over as the
    // previous page went, instead, let a reload's new page take the old
    // page's files and the new build's rest.) Workers of every later build
    // must answer 'skip-waiting'.
    if (earlier && earlier.waiting && navigator.serviceWorker.controller) {
      navigator.serviceWorker.addEventListener('controllerchange', function () {
        location.reload();
      });
      earlier.waiting.postMessage('skip-waiting');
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
