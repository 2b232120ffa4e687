// The gestures of explorer mode, recognised by the page itself and sent to the program as plain
// SDL mouse events in canvas pixels (`send(type, button, x, y)`, web/events.js). The toolchain's
// own listeners on the canvas never see the pointer: they would map a touch wrongly on a scrolled
// page, give a pinch only as finger events and make a long press a left button's press.
//
//   pointer's moves    the cell under it, for the panel's readout
//   wheel              whole steps of the deltas added up, about the pointer (the page stays put)
//   left drag          press, moves and release of the left button, as on the desktop; with the
//                      page's box button down, Shift held from the press to the release (a box)
//   right click        a right button's click: x under the pointer (no context menu)
//   one-finger drag    as a left drag, once the finger has moved a few pixels, a box's too
//   long press         as a right click where the finger rests
//   pinch              a wheel step about the fingers' midpoint each time their distance doubles
//                      (in) or halves (out) from where the pinch began
'use strict';

window.SeriesGestures = (function () {
  // The wheel's delta that makes one step, by its deltaMode: pixels, lines, pages.
  const kStep = [100, 3, 1];
  const kLongPressMs = 500;
  // How far (CSS pixels) a finger moves before its touch is a drag rather than a press.
  const kSlop = 8;
  // The browser's buttons as SDL 1.2 counts them less one: left, right, wheel in and out.
  const kLeft = 0;
  const kRight = 2;
  const kWheelIn = 3;
  const kWheelOut = 4;

  // `box.on()` says whether the page's box button is down, and `box.shift(down)` holds Shift down
  // or lets it go, for the program to read at the press.
  function attach(canvas, send, box) {
    // The canvas pixel under a point of the viewport, through the canvas's CSS scaling.
    function pixel(clientX, clientY) {
      const rect = canvas.getBoundingClientRect();
      return [Math.floor((clientX - rect.left) * canvas.width / rect.width),
              Math.floor((clientY - rect.top) * canvas.height / rect.height)];
    }
    function click(button, at) {
      send('mousedown', button, at[0], at[1]);
      send('mouseup', button, at[0], at[1]);
    }
    // Keeps an event on the canvas from the toolchain's listeners there.
    function withheld(event) {
      if (event.target !== canvas) return false;
      event.stopPropagation();
      return true;
    }
    const listen = (type, handler) =>
      window.addEventListener(type, handler, {capture: true, passive: false});
    // A drag of the left button or a finger, its press and its release. A box drag holds Shift
    // over them, so that the program reads it as the desktop's Shift and a drag.
    let shifted = false;
    function press(at) {
      shifted = box.on();
      if (shifted) box.shift(true);
      send('mousedown', kLeft, at[0], at[1]);
    }
    function release(at) {
      send('mouseup', kLeft, at[0], at[1]);
      if (shifted) box.shift(false);
      shifted = false;
    }

    let dragging = false;
    listen('mousedown', (event) => {
      if (!withheld(event)) return;
      event.preventDefault();
      canvas.focus();
      const at = pixel(event.clientX, event.clientY);
      if (event.button === kLeft) {
        dragging = true;
        press(at);
      } else if (event.button === kRight) {
        click(kRight, at);
      }
    });
    // A drag goes on wherever the pointer goes, as the desktop's does; without one, the pointer's
    // moves over the canvas tell the panel's readout the cell under it.
    listen('mousemove', (event) => {
      if (!withheld(event) && !dragging) return;
      const at = pixel(event.clientX, event.clientY);
      send('mousemove', kLeft, at[0], at[1]);
    });
    listen('mouseup', (event) => {
      withheld(event);
      if (!dragging || event.button !== kLeft) return;
      dragging = false;
      release(pixel(event.clientX, event.clientY));
    });
    for (const type of ['mouseout', 'DOMMouseScroll', 'mousewheel']) {
      listen(type, (event) => {
        if (withheld(event) && type !== 'mouseout') event.preventDefault();
      });
    }
    // The pointer gone from the canvas: a move past its right edge, off the plot, so the readout
    // shows no cell, as the desktop's window does once the pointer has left it.
    listen('mouseout', (event) => {
      if (event.target === canvas && !dragging) send('mousemove', kLeft, canvas.width, 0);
    });
    listen('contextmenu', (event) => {
      if (event.target === canvas) event.preventDefault();
    });

    let wheel = 0;  // steps turned in and not yet sent, less than one either way
    listen('wheel', (event) => {
      if (!withheld(event)) return;
      event.preventDefault();
      const turn = -event.deltaY / (kStep[event.deltaMode] || kStep[0]);
      // A turn the other way starts afresh: what was left of the last is no part of it.
      if (turn * wheel < 0) wheel = 0;
      wheel += turn;
      const steps = Math.trunc(wheel);
      wheel -= steps;
      const at = pixel(event.clientX, event.clientY);
      for (let k = 0; k < Math.abs(steps); ++k) click(steps > 0 ? kWheelIn : kWheelOut, at);
    });

    // One touch sequence: idle, then 'pending' (one finger down, not yet moved), 'drag', 'pinch'
    // or 'done' (a long press sent, or a pinch ended, until every finger is lifted).
    let touch = {state: 'idle'};
    const distance = (a, b) => Math.hypot(a.clientX - b.clientX, a.clientY - b.clientY);
    function longPress() {
      if (touch.state !== 'pending') return;
      click(kRight, pixel(touch.x, touch.y));
      touch.state = 'done';
    }
    listen('touchstart', (event) => {
      if (!withheld(event)) return;
      // No mouse events follow the touch, so the focus, for a keyboard, comes from here.
      event.preventDefault();
      canvas.focus();
      const fingers = event.touches;
      if (fingers.length === 1 && touch.state === 'idle') {
        touch = {state: 'pending', x: fingers[0].clientX, y: fingers[0].clientY,
                 timer: setTimeout(longPress, kLongPressMs)};
      } else if (fingers.length >= 2 && touch.state !== 'done') {
        clearTimeout(touch.timer);
        if (touch.state === 'drag') release(touch.last);
        touch = {state: 'pinch', from: distance(fingers[0], fingers[1]), steps: 0};
      }
    });
    listen('touchmove', (event) => {
      if (!withheld(event)) return;
      event.preventDefault();
      const fingers = event.touches;
      const finger = fingers[0];
      if (touch.state === 'pending' &&
          Math.hypot(finger.clientX - touch.x, finger.clientY - touch.y) > kSlop) {
        clearTimeout(touch.timer);
        press(pixel(touch.x, touch.y));
        touch.state = 'drag';
      }
      if (touch.state === 'drag') {
        touch.last = pixel(finger.clientX, finger.clientY);
        send('mousemove', kLeft, touch.last[0], touch.last[1]);
      } else if (touch.state === 'pinch' && fingers.length >= 2) {
        const steps = Math.trunc(Math.log2(distance(fingers[0], fingers[1]) / touch.from));
        const at = pixel((fingers[0].clientX + fingers[1].clientX) / 2,
                         (fingers[0].clientY + fingers[1].clientY) / 2);
        for (; touch.steps < steps; ++touch.steps) click(kWheelIn, at);
        for (; touch.steps > steps; --touch.steps) click(kWheelOut, at);
      }
    });
    function lift(event) {
      if (!withheld(event)) return;
      event.preventDefault();
      if (event.touches.length > 0) {
        if (touch.state === 'pinch') touch.state = 'done';
        return;
      }
      clearTimeout(touch.timer);
      if (touch.state === 'drag') {
        const finger = event.changedTouches[0];
        release(pixel(finger.clientX, finger.clientY));
      }
      touch = {state: 'idle'};
    }
    listen('touchend', lift);
    listen('touchcancel', lift);
  }

  return {attach};
})();
