// Explorer mode's history of views on the page: the program's own (session/history.h), which its
// keys go through as in the desktop's window (Backspace back, Shift+Backspace forward, Home the
// start view), with a toolbar button for each, kept in the browser's history: every entry the
// program makes becomes an entry of the browser's, made by history.pushState with the address of
// its view, and the browser's Back and Forward show their entry's view in place, without a new
// start. Loaded after pictures.js, whose addresses and memory it uses, and before the program.
//
// The browser's entries carry {session, at}: this page's session and the program's number of the
// entry. Every 50 ms the page holds the browser's entries up against the program's (their serial
// numbers tell an entry made anew from the one it replaced): entries the program made are pushed
// after the entry they follow, and the browser goes where the program's keys went. The program is
// only called between its frames, from the browser's events and timers (web/page_history.cpp).
'use strict';

window.SeriesViewHistory = (function () {
  const kBackspace = 8;
  const kHome = 36;
  const kPollMs = 50;
  // A history.go() that the browser does not carry out (its own history is shorter than the
  // program's) is given up after this long.
  const kMoveMs = 2000;
  // This load of the page: entries of an earlier one belong to another run of the program.
  const session = `${Date.now()}-${Math.random()}`;
  let attached = false;
  let shown = 0;           // the program's number of the browser's current entry
  const serials = [0];     // the serial of the program's entry that each browser entry holds
  let moving = null;       // the browser's traversal asked for: {to, since}

  function running() {
    return Module.calledRun && !document.body.dataset.ended;
  }

  function address(fragment) {
    const keypad = !document.getElementById('keypad').hidden;
    return SeriesPictures.addressWith(fragment, keypad ? ['keypad'] : []);
  }

  function go(to) {
    moving = {to, since: performance.now()};
    window.history.go(to - shown);
  }

  // The browser's history after the program's: what it made pushed, then where it is.
  function follow() {
    if (!attached || !running()) return;
    if (moving !== null) {
      if (performance.now() - moving.since < kMoveMs) return;
      moving = null;
    }
    const end = Module._SeriesHistoryEnd();
    if (end === 0) return;
    let from = end;
    for (let k = Math.max(Module._SeriesHistoryOldest(), 1); k < end; ++k) {
      if (serials[k] !== Module._SeriesHistorySerial(k)) {
        from = k;
        break;
      }
    }
    if (from < end) {
      // A new entry follows the one before it, where the browser must be first.
      if (shown !== from - 1) {
        go(from - 1);
        return;
      }
      for (let k = from; k < end; ++k) {
        const fragment = Module.UTF8ToString(Module._SeriesHistoryFragment(k));
        window.history.pushState({session, at: k}, '', address(fragment));
        serials[k] = Module._SeriesHistorySerial(k);
      }
      serials.length = end;
      shown = end - 1;
    }
    const at = Module._SeriesHistoryAt();
    if (at !== shown) go(at);
  }

  // The browser's Back or Forward to an entry of this page's: the program shows its view.
  function popped(event) {
    const state = event.state;
    if (!attached || !state || state.session !== session) return;
    shown = state.at;
    const ours = moving !== null && moving.to === state.at;
    moving = null;
    if (ours || !running() || Module._SeriesHistoryAt() === shown) return;
    const fragment = new TextEncoder().encode(window.location.hash.slice(1) + '\0');
    SeriesPictures.withBytes(fragment, (pointer) => pointer !== 0 &&
                                                    Module._SeriesShowEntry(shown, pointer));
  }

  function addButton(actions, id, label, does, send) {
    const button = document.createElement('button');
    button.type = 'button';
    button.id = id;
    button.textContent = label;
    button.setAttribute('aria-label', does);
    button.addEventListener('click', () => {
      if (!running()) return;
      send();
      // The keys go on to the program, the page staying where it is.
      document.getElementById('canvas').focus({preventScroll: true});
    });
    actions.insertBefore(button, document.getElementById('save-picture'));
  }

  // In explorer mode, before the program starts: the toolbar's buttons, and the page's first
  // entry as the program's start view.
  function attach() {
    attached = true;
    const actions = document.getElementById('actions');
    addButton(actions, 'view-back', 'Back', 'back to the view before (Backspace)',
              () => Module.sendKey(kBackspace));
    addButton(actions, 'view-forward', 'Forward', 'forward to the view after (Shift+Backspace)',
              () => Module.sendShiftedKey(kBackspace));
    addButton(actions, 'view-home', 'Start view', 'back to the start view (Home)',
              () => Module.sendKey(kHome));
    window.history.replaceState({session, at: 0}, '');
    window.addEventListener('popstate', popped);
    setInterval(follow, kPollMs);
  }

  // Whether the browser's current entry is one of this page's history, whose view the program
  // shows in place: the page then starts nothing anew when its fragment changes.
  function ownsEntry() {
    const state = window.history.state;
    return attached && state !== null && typeof state === 'object' && state.session === session;
  }

  return {attach, ownsEntry};
})();
