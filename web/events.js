// Appended to the program's JavaScript, inside the toolchain's own scope: the page's keypad and
// gestures put their events into SDL's queue where the toolchain's listeners put a keyboard's and
// a mouse's, so the program reads them as any other. A mouse event of the page carries its canvas
// pixel itself (canvasX, canvasY), which the position's reckoning then takes as it stands: the
// page has already mapped it through the canvas's scaling, and a scroll between the gesture and
// the next frame cannot move it.
(function () {
  const calculateMouseEvent = Browser.calculateMouseEvent;
  Browser.calculateMouseEvent = function (event) {
    if (event.canvasX === undefined) return calculateMouseEvent.call(this, event);
    Browser.mouseMovementX = event.canvasX - Browser.mouseX;
    Browser.mouseMovementY = event.canvasY - Browser.mouseY;
    Browser.mouseX = event.canvasX;
    Browser.mouseY = event.canvasY;
  };

  // A key pressed and released, by its browser key code, as the keyboard's events arrive.
  Module.sendKey = function (keyCode) {
    SDL.events.push({type: 'keydown', keyCode: keyCode});
    SDL.events.push({type: 'keyup', keyCode: keyCode});
  };

  // A key held down ('keydown') or let go ('keyup') by its browser key code: the page's box holds
  // Shift through its drag, as the keyboard's Shift would.
  Module.sendKeyState = function (type, keyCode) {
    SDL.events.push({type: type, keyCode: keyCode});
  };

  // A key sent as by sendKey with Shift held around it, which the program reads from the key's
  // modifiers.
  Module.sendShiftedKey = function (keyCode) {
    SDL.events.push({type: 'keydown', keyCode: 16});
    Module.sendKey(keyCode);
    SDL.events.push({type: 'keyup', keyCode: 16});
  };

  // 'mousedown', 'mouseup' or 'mousemove' at canvas pixel (x, y); `button` as the browser counts
  // them (0 left, 2 right, 3 and 4 the wheel's steps in and out, which SDL 1.2 reports as buttons).
  Module.sendMouse = function (type, button, x, y) {
    SDL.events.push({type: type, button: button, canvasX: x, canvasY: y});
  };

  // The window's new size, as SDL_VIDEORESIZE reports a desktop window's: the program sets its
  // video mode (the canvas's backing store) and its plot from it. A resize not yet read gives way
  // to the newer, so that a window dragged for a while costs one new plot a frame at most.
  Module.sendResize = function (width, height) {
    const waiting = SDL.events.find((event) => event.type === 'resize');
    if (waiting) {
      waiting.w = width;
      waiting.h = height;
    } else {
      SDL.events.push({type: 'resize', w: width, h: height});
    }
  };
})();
