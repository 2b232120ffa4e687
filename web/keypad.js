// The on-screen keypad: a button for every key of the window's key table, showing the key as the
// table writes it beside a few words of what it does, and named for screen readers by what it
// does in full. A button sends its key's browser key code through `send`, which puts it into the
// program's event queue as the keyboard's keys arrive there, so the program cannot tell the two
// apart. Esc alone asks first: a large button under a thumb is touched by mistake, and the end
// stops the program until the page is loaded again.
'use strict';

window.SeriesKeypad = (function () {
  const kEscape = 27;
  // [key, key code, what the button shows beside it, what it does in words]: the key table's
  // order, rows of the keypad. The shown words use the panel's names (x, its drift x', M) and stay
  // short enough for four buttons a row on a phone.
  const kRows = [
    [['a', 65, 'x \u22120.1', 'x left by 0.1'], ['d', 68, 'x +0.1', 'x right by 0.1'],
     ['s', 83, 'x \u22120.1i', 'x down by 0.1i'], ['w', 87, 'x +0.1i', 'x up by 0.1i']],
    [['\u2190', 37, 'x\u2032 \u22120.01', 'drift of x left by 0.01'],
     ['\u2192', 39, 'x\u2032 +0.01', 'drift of x right by 0.01'],
     ['\u2193', 40, 'x\u2032 \u22120.01i', 'drift of x down by 0.01i'],
     ['\u2191', 38, 'x\u2032 +0.01i', 'drift of x up by 0.01i']],
    [['0', 48, 'M \u00d72', 'twice the terms'], ['9', 57, 'M \u00f72', 'half the terms'],
     ['[', 219, 'bands \u22121', 'one band fewer'], [']', 221, 'bands +1', 'one band more']],
    [['-', 189, 'zoom out', 'zoom out: twice the square'],
     ['=', 187, 'zoom in', 'zoom in: half the square']],
    [['l', 76, 'bands on/off', 'bands on or off'],
     ['b', 66, 'borders on/off', 'band borders on or off'],
     ['q', 81, 'reflect on/off', 'reflection into the disc on or off']],
    [['Esc', kEscape, 'end the program', 'quit the program']],
  ];
  // Explorer mode's own keys (p, which saves a file, has nothing to save into here).
  const kExplorerRow = [['Tab', 9, 'next part', 'the next part of P'],
                        ['c', 67, 'centre 0', 'centre the square at 0'],
                        ['k', 75, 'colours', 'the next colour map'],
                        ['h', 72, 'help', 'the keys and gestures over the plot, on or off']];

  function element(tag, className, text) {
    const made = document.createElement(tag);
    if (className) made.className = className;
    if (text !== undefined) made.textContent = text;
    return made;
  }

  function button(text, className) {
    const made = element('button', className, text);
    made.type = 'button';
    return made;
  }

  // The question Esc asks, under its row: End sends Esc, Keep exploring (or Escape while the
  // question has the focus, as a dialog is left) takes it back. The focus goes to the choice that
  // loses nothing, and back to Esc when the program goes on.
  function confirmation(escape, send) {
    const box = element('div', 'keypad-confirm');
    box.id = 'end-confirm';
    box.setAttribute('role', 'alertdialog');
    box.setAttribute('aria-label', 'End the program?');
    box.hidden = true;
    const end = button('End', 'end');
    const keep = button('Keep exploring', 'keep');
    box.append(element('span', null, 'End the program?'), end, keep);
    const close = () => {
      box.hidden = true;
      escape.setAttribute('aria-expanded', 'false');
    };
    escape.setAttribute('aria-haspopup', 'dialog');
    escape.setAttribute('aria-expanded', 'false');
    escape.addEventListener('click', () => {
      box.hidden = false;
      escape.setAttribute('aria-expanded', 'true');
      keep.focus();
    });
    keep.addEventListener('click', () => {
      close();
      escape.focus();
    });
    end.addEventListener('click', () => {
      close();
      send(kEscape);
    });
    box.addEventListener('keydown', (event) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      keep.click();
    });
    return box;
  }

  // Fills `container` with the keypad's rows; `explore` adds explorer mode's keys.
  function build(container, explore, send) {
    const rows = explore ? kRows.slice(0, -1).concat([kExplorerRow], kRows.slice(-1)) : kRows;
    for (const row of rows) {
      const line = element('div', 'keypad-row');
      for (const [key, code, shown, does] of row) {
        const made = button(undefined, 'keypad-key');
        made.append(element('span', 'key', key), element('span', 'does', shown));
        made.setAttribute('aria-label', does);
        made.dataset.key = key;
        made.dataset.keyCode = String(code);
        if (code !== kEscape) made.addEventListener('click', () => send(code));
        line.appendChild(made);
      }
      container.appendChild(line);
      const escape = line.querySelector(`[data-key-code="${kEscape}"]`);
      if (escape) container.appendChild(confirmation(escape, send));
    }
  }

  return {build};
})();
