// The page around the program: the canvas and the keys, the error stream to the console and the
// page, and what the page says when the program ends, with the offer to start again at the view
// it ended at. Loaded before the program's own script, which reads its settings from `Module`.
//
// The address's fragment chooses the program's arguments: explorer mode (--explore) unless the
// word "exact" stands in it, and the view it gives (--view, the program's own reader of a view's
// settings). The program reads the fragment first, before it starts, so that a fragment it
// cannot use is shown on the page in its words and the program starts at its start view instead.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const log = document.getElementById('log');
  const complaint = document.getElementById('fragment-message');
  const actions = document.getElementById('actions');
  const keypad = document.getElementById('keypad');
  const view = document.getElementById('view');
  const plot = document.getElementById('plot');
  const panel = document.getElementById('panel');
  const params = new URLSearchParams(window.location.search);
  // As it stands in the address: nothing is decoded, so a '+' is a plus.
  const fragment = window.location.hash.slice(1);
  // The error stream's latest lines, shown below the program; the console keeps them all.
  const kLogLines = 12;
  const lines = [];
  const kExact = 1;
  const kKeypad = 2;
  const kEscape = 27;
  const kK = 75;
  const kShift = 16;
  // The address of the view when Esc was given, which the program ends at: once it has ended its
  // state can no longer be asked for.
  let endAddress = null;

  function writeError(line) {
    console.log(line);
    lines.push(line);
    if (lines.length > kLogLines) lines.shift();
    log.textContent = lines.join('\n');
  }

  // Takes the view's address for the start again, the keypad kept when it is shown.
  function keepEndView() {
    const address = SeriesPictures.viewAddress(keypad.hidden ? [] : ['keypad']);
    if (address !== null) endAddress = address;
  }

  // Says `text` with a button that loads the page again: at `restart`, an address, when given.
  function showEnd(text, failed = true, restart = null) {
    // What the program said last is why it failed.
    if (failed) log.hidden = false;
    status.textContent = text + ' ';
    const reload = document.createElement('button');
    reload.type = 'button';
    reload.id = 'restart';
    reload.textContent = restart ? 'Start again at this view' : 'Reload';
    reload.addEventListener('click', () => {
      if (restart) window.history.replaceState(null, '', restart);
      window.location.reload();
    });
    status.appendChild(reload);
    document.body.dataset.ended = 'true';
    // The keys have no program left to reach.
    for (const button of keypad.querySelectorAll('button')) button.disabled = true;
    const question = document.getElementById('end-confirm');
    if (question) question.hidden = true;
    return reload;
  }

  function addAction(label, onClick) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.addEventListener('click', onClick);
    // The program's own switches come first, before the buttons of the pictures.
    actions.insertBefore(button, document.getElementById('save-picture'));
    return button;
  }

  // The program starts anew from the fragment whenever it changes (a link followed, the switch),
  // but for the browser's Back and Forward between the entries of its own history, whose views it
  // shows in place.
  window.addEventListener('hashchange', () => {
    if (!SeriesViewHistory.ownsEntry()) window.location.reload();
  });

  // The switch between the modes (to `other`, the address of the other mode), and the keypad's
  // button, under the canvas.
  function addControls(explore, other, showKeypad) {
    addAction(explore ? 'Exact window' : 'Explorer mode', () => {
      window.location.hash = other;
    }).id = 'mode';
    SeriesKeypad.build(keypad, explore, (code) => {
      if (code === kEscape) keepEndView();
      Module.sendKey(code);
    });
    const toggle = addAction('Keypad', () => {
      keypad.hidden = !keypad.hidden;
      toggle.setAttribute('aria-expanded', String(!keypad.hidden));
    });
    toggle.id = 'keypad-button';
    toggle.setAttribute('aria-controls', 'keypad');
    keypad.hidden = !showKeypad;
    toggle.setAttribute('aria-expanded', String(showKeypad));
    // The error stream's lines, the timing lines among them, are for those who ask: behind a
    // button, and shown by themselves when the program fails.
    const timing = addAction('Timing lines', () => {
      log.hidden = !log.hidden;
      timing.setAttribute('aria-expanded', String(!log.hidden));
    });
    timing.id = 'log-button';
    timing.setAttribute('aria-controls', 'log');
    timing.setAttribute('aria-expanded', String(!log.hidden));
    if (explore) addExplorerControls();
  }

  // Explorer mode's colour maps, which the button steps through as k does, saying the one shown
  // (the program's, asked a few times a second while it runs: k on the keyboard or the keypad
  // changes it too); and the box button, which makes the drags that follow draw boxes to zoom to.
  function addExplorerControls() {
    const colours = addAction('Colours: window', () => {
      Module.sendKey(kK);
      canvas.focus();
    });
    colours.id = 'palette';
    colours.setAttribute('aria-label', 'The next colour map');
    const timer = setInterval(() => {
      if (document.body.dataset.ended) {
        clearInterval(timer);
        colours.disabled = true;
      } else if (Module.calledRun) {
        colours.textContent = 'Colours: ' + Module.UTF8ToString(Module._SeriesPaletteName());
      }
    }, 250);
    const box = addAction('Box zoom', () => {
      box.setAttribute('aria-pressed', String(box.getAttribute('aria-pressed') !== 'true'));
      canvas.focus();
    });
    box.id = 'box-zoom';
    box.setAttribute('aria-pressed', 'false');
  }

  // What the gestures ask of the box button, and its Shift.
  const boxing = {
    on: () => document.getElementById('box-zoom').getAttribute('aria-pressed') === 'true',
    shift: (down) => Module.sendKeyState(down ? 'keydown' : 'keyup', kShift),
  };

  // The arguments the fragment asks for, or the start view's in explorer mode when the program
  // cannot read it (the page then says why), and the address of the other mode. The program
  // reads the fragment once, here, before it starts.
  function startArguments() {
    const words = Module.ccall('PageReadFragment', 'number', ['string'], [fragment]);
    const inMode = (exact) => Module.ccall('PageFragmentInMode', 'string', ['number'], [exact]);
    if (words < 0) {
      complaint.textContent = 'The address cannot be used: ' +
          Module.ccall('PageFragmentComplaint', 'string', [], []) +
          '. The program starts at its start view.';
      complaint.hidden = false;
      return {args: ['--explore'], explore: true, other: inMode(1), keypad: false};
    }
    const explore = (words & kExact) === 0;
    const args = explore ? ['--explore'] : [];
    if (fragment !== '') args.push('--view', fragment);
    return {args, explore, other: inMode(explore ? 1 : 0), keypad: (words & kKeypad) !== 0};
  }

  // As in the desktop program, holding a key down gives one command: the browser's repeats stop
  // here, before the toolchain's own listener on the canvas sees them. Shift+Tab leaves the
  // canvas for the buttons, as Tab alone is one of the program's keys. An Escape takes the view
  // for the start again, and ends the program at once, as in the desktop's window: a key pressed
  // on purpose, unlike a tap near the keypad's other buttons. Home and Backspace are the
  // program's (its history's, in explorer mode), never the page's scroll or the browser's Back.
  window.addEventListener('keydown', (event) => {
    if (event.target !== canvas) return;
    if (event.key === 'Escape' && !event.repeat) keepEndView();
    if (event.key === 'Home' || event.key === 'Backspace') event.preventDefault();
    if (event.repeat) {
      event.preventDefault();
      event.stopPropagation();
    } else if (event.key === 'Tab' && event.shiftKey) {
      event.preventDefault();
      event.stopPropagation();
      actions.querySelector('button').focus();
    }
  }, true);

  const touchScreen = window.matchMedia('(pointer: coarse)').matches || 'ontouchstart' in window;

  // A program that cannot start (its script or its WebAssembly not fetched, the two of different
  // builds while a site is half published) drops the offline copies and loads again from the
  // network, once a session: a second failure is said, not loaded again.
  const kRecovery = 'series-explorer-recovery';
  let initialized = false;
  function recoverFrom(what) {
    if (initialized || sessionStorage.getItem(kRecovery) !== null) return false;
    sessionStorage.setItem(kRecovery, what);
    status.textContent = 'The program could not start (' + what + '); loading it again.';
    (async () => {
      if ('caches' in window) {
        for (const name of await caches.keys()) {
          if (name.startsWith('series-explorer-')) await caches.delete(name);
        }
      }
      window.location.reload();
    })();
    return true;
  }
  // The program's own script is a resource of the page: its failure reaches the window only
  // while the event is captured.
  window.addEventListener('error', (event) => {
    const target = event.target;
    if (target instanceof HTMLScriptElement && target.src.endsWith('series-explorer.js') &&
        !recoverFrom('its script could not be fetched')) {
      showEnd('The program could not start: its script could not be fetched.');
    }
  }, true);

  // Explorer mode's plot laid out in the page (web/layout.js), its new sizes sent to the program
  // as the desktop's window sends them, as SDL_VIDEORESIZE events (web/events.js).
  function layOut() {
    return SeriesLayout.attach({
      view, plot, canvas, panel,
      below: [panel, actions],
      resize: (width, height) => Module.sendResize(width, height),
      said: writeError,
    });
  }

  // The panel's lines beside the plot, as the program formats them (web/page_panel.cpp), renewed
  // at each of the browser's frames while the program sleeps between its own (not while it waits
  // for its workers within one).
  function showPanel() {
    let shown = '';
    const renew = () => {
      if (document.body.dataset.ended) return;
      if (!SeriesWorkers.busy()) {
        const text = Module.UTF8ToString(Module._SeriesPanelText());
        if (text !== shown) panel.textContent = shown = text;
      }
      requestAnimationFrame(renew);
    };
    renew();
  }

  // f, the desktop's full screen key, asks the browser to fill the screen with the plot and its
  // panel; the program gets the key as on the desktop, where it does the same.
  window.addEventListener('keydown', (event) => {
    if (event.target !== canvas || event.repeat || document.body.dataset.mode !== 'explore' ||
        event.key !== 'f' || event.ctrlKey || event.altKey || event.metaKey) {
      return;
    }
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (view.requestFullscreen) {
      view.requestFullscreen().catch((error) => writeError('No full screen: ' + error.message));
    }
  });

  window.Module = {
    canvas: canvas,
    // Keys drive the program while the canvas has the focus, which it has from the start.
    keyboardListeningElement: canvas,
    // The page starts the program itself, once it has read the fragment.
    noInitialRun: true,
    // Locking the screen does not read the canvas back into the program's copy of it (a frame's
    // largest cost after the grid): the program writes every pixel of the plot after each lock,
    // and the panel's part of that copy keeps the background that the first lock read, which
    // every unlock writes back before the panel's text is drawn on the canvas.
    screenIsReadOnly: true,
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
      initialized = true;
      // Started: a later failure of another session's load may recover once again.
      sessionStorage.removeItem(kRecovery);
      // The preloaded files are in place now; "?nofont" takes the font away to show how the
      // program fails without it.
      if (params.has('nofont')) Module.FS.unlink('/DejaVuSans.ttf');
      const start = startArguments();
      addControls(start.explore, start.other, start.keypad || touchScreen);
      if (start.explore) {
        SeriesGestures.attach(canvas, Module.sendMouse, boxing);
        SeriesViewHistory.attach();
      } else {
        canvas.addEventListener('mousedown', () => canvas.focus());
      }
      document.body.dataset.mode = start.explore ? 'explore' : 'exact';
      status.textContent = start.explore
        ? 'Running in explorer mode: the keys work while the canvas has the focus; the wheel ' +
          'or a pinch zooms, a drag pans (with Shift or Box zoom, it draws a box to zoom to), a ' +
          'right click or a long press sets x; f fills the screen with the plot.'
        : 'Running: the keys work while the canvas has the focus.';
      // The plot as large as the page leaves room for beside its panel, from its first frame on.
      panel.hidden = !start.explore;
      const layout = start.explore ? layOut() : null;
      if (layout) {
        const size = layout.window();
        start.args.splice(1, 0, '--window', `${size.width}x${size.height}`);
      }
      document.body.dataset.arguments = JSON.stringify(start.args);
      canvas.focus();
      const run = () => {
        Module.callMain(start.args);
        if (layout) {
          layout.start();
          showPanel();
        }
      };
      // Explorer mode's grids go to the page's workers, once they have started or failed to.
      if (start.explore) SeriesWorkers.start(writeError).then(run);
      else run();
    },
    onExit: (code) => {
      if (code === 0) {
        showEnd('The program has ended.', false, endAddress).focus();
      } else {
        const last = lines.length > 0 ? lines[lines.length - 1] + ': ' : '';
        showEnd(last + 'the program ended with status ' + code + '.');
      }
      document.body.dataset.exitStatus = String(code);
    },
    onAbort: (what) => {
      if (recoverFrom(String(what))) return;
      const before = initialized ? '' : ' (once more after its offline copies were dropped)';
      showEnd('The program stopped' + before + ': ' + what + '.');
      document.body.dataset.exitStatus = 'abort';
    },
  };
})();
