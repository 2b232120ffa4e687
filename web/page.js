// The page around the program: the canvas and the keys, the error stream to the console and the
// page, and what the page says when the program ends. Loaded before the program's own script,
// which reads its settings from `Module`.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const log = document.getElementById('log');
  const params = new URLSearchParams(window.location.search);
  // The error stream's latest lines, shown below the program; the console keeps them all.
  const kLogLines = 12;
  const lines = [];

  function writeError(line) {
    console.log(line);
    lines.push(line);
    if (lines.length > kLogLines) lines.shift();
    log.textContent = lines.join('\n');
  }

  function showEnd(text) {
    status.textContent = text + ' ';
    const reload = document.createElement('button');
    reload.type = 'button';
    reload.textContent = 'Reload';
    reload.addEventListener('click', () => window.location.reload());
    status.appendChild(reload);
    document.body.dataset.ended = 'true';
  }

  // As in the desktop program, holding a key down gives one command: the browser's repeats stop
  // here, before the toolchain's own listener on the canvas sees them.
  window.addEventListener('keydown', (event) => {
    if (event.repeat && event.target === canvas) {
      event.preventDefault();
      event.stopPropagation();
    }
  }, true);

  window.Module = {
    canvas: canvas,
    // Keys drive the program while the canvas has the focus, which it has from the start.
    keyboardListeningElement: canvas,
    print: (line) => console.log(line),
    printErr: writeError,
    preRun: [() => {
      // The canvas's text must not be drawn in a fallback face while the font still loads.
      Module.addRunDependency('page-font');
      document.fonts.load('14px "DejaVuSans.ttf"')
        .catch(() => {})
        .then(() => Module.removeRunDependency('page-font'));
    }],
    onRuntimeInitialized: () => {
      // The preloaded files are in place now; "?nofont" takes the font away to show how the
      // program fails without it.
      if (params.has('nofont')) Module.FS.unlink('/DejaVuSans.ttf');
      status.textContent = 'Running: the keys work while the canvas has the focus.';
      canvas.focus();
    },
    onExit: (code) => {
      if (code === 0) {
        showEnd('The program has ended.');
      } else {
        const last = lines.length > 0 ? lines[lines.length - 1] + ': ' : '';
        showEnd(last + 'the program ended with status ' + code + '.');
      }
      document.body.dataset.exitStatus = String(code);
    },
    onAbort: (what) => {
      showEnd('The program stopped: ' + what + '.');
      document.body.dataset.exitStatus = 'abort';
    },
  };

  canvas.addEventListener('mousedown', () => canvas.focus());
})();
