// The on-screen keypad: a button for every key of the window's key table, labelled with the key as
// the table writes it and named for screen readers by what it does. A button sends its key's
// browser key code through `send`, which puts it into the program's event queue as the keyboard's
// keys arrive there, so the program cannot tell the two apart.
'use strict';

window.SeriesKeypad = (function () {
  // [label, key code, what it does]: the key table's order, rows of the keypad.
  const kRows = [
    [['a', 65, 'x left by 0.1'], ['d', 68, 'x right by 0.1'], ['s', 83, 'x down by 0.1i'],
     ['w', 87, 'x up by 0.1i']],
    [['\u2190', 37, 'drift of x left by 0.01'], ['\u2192', 39, 'drift of x right by 0.01'],
     ['\u2193', 40, 'drift of x down by 0.01i'], ['\u2191', 38, 'drift of x up by 0.01i']],
    [['0', 48, 'twice the terms'], ['9', 57, 'half the terms'], ['[', 219, 'one band fewer'],
     [']', 221, 'one band more']],
    [['-', 189, 'zoom out: twice the square'], ['=', 187, 'zoom in: half the square'],
     ['l', 76, 'bands on or off'], ['b', 66, 'band borders on or off'],
     ['q', 81, 'reflection into the disc on or off']],
    [['Esc', 27, 'quit the program']],
  ];
  // Explorer mode's own keys (p, which saves a file, has nothing to save into here).
  const kExplorerRow = [['Tab', 9, 'the next part of P'], ['c', 67, 'centre the square at 0']];

  // Fills `container` with the keypad's rows; `explore` adds explorer mode's keys.
  function build(container, explore, send) {
    const rows = explore ? kRows.slice(0, -1).concat([kExplorerRow], kRows.slice(-1)) : kRows;
    for (const row of rows) {
      const line = document.createElement('div');
      line.className = 'keypad-row';
      for (const [label, code, does] of row) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = label;
        button.setAttribute('aria-label', does);
        button.dataset.keyCode = String(code);
        button.addEventListener('click', () => send(code));
        line.appendChild(button);
      }
      container.appendChild(line);
    }
  }

  return {build};
})();
