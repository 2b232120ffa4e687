// Appended to the program's JavaScript, inside the toolchain's own scope: the canvases behind the
// program's surfaces other than the screen are kept by their size once freed, and a surface of a
// size made before takes one of those, reset, instead of resizing the last one freed. The panel
// renders and frees its ten lines every frame, each a surface of its own width; resizing a
// canvas, even to the size it has, throws its pixels away and makes the browser allocate them
// anew at the next drawing, which took nearly 2 ms of every frame in both engines. A
// canvas reset to transparent black is what a new or resized one is, and the text is still drawn
// on it in full by every call, so the panel's pixels stay the same.
(function () {
  // The canvases kept at most: the panel's lines change their widths as their numbers change, and
  // a size not seen for long gives its canvases up first, so that memory stays bounded.
  const kMostKept = 64;
  // 'WIDTHxHEIGHT' -> the canvases of that size that no surface uses, the sizes freed most
  // recently last.
  const free = new Map();
  let kept = 0;          // canvases in `free`
  let wanted = null;     // the size of the surface being made, while makeSurface runs

  // As the canvas keeps a size it is given: a whole number, truncated.
  function sizeOf(width, height) {
    return `${width >>> 0}x${height >>> 0}`;
  }

  // The toolchain sets a pooled canvas's width and height to the new surface's after taking it;
  // on a canvas of that size already, those settings are left out, as they would clear what
  // clear() has just reset and give up its pixels.
  function keepSize(canvas) {
    for (const name of ['width', 'height']) {
      const property = Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype, name);
      Object.defineProperty(canvas, name, {
        configurable: true,
        get() {
          return property.get.call(this);
        },
        set(value) {
          if (property.get.call(this) !== value >>> 0) property.set.call(this, value);
        },
      });
    }
  }

  // Back to what a new canvas is, pixels and drawing state, without giving up its pixels' store.
  function clear(canvas) {
    const context = canvas.getContext('2d');
    if (typeof context.reset === 'function') {
      context.reset();
      return;
    }
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.globalAlpha = 1;
    context.globalCompositeOperation = 'source-over';
    context.clearRect(0, 0, canvas.width, canvas.height);
  }

  // Only what the toolchain's makeSurface and freeSurface use of the pool: its length, pop and
  // push. While makeSurface runs, the pool holds the canvases of the wanted size alone.
  SDL.canvasPool = {
    get length() {
      const canvases = wanted === null ? undefined : free.get(wanted);
      return canvases === undefined ? 0 : canvases.length;
    },
    pop() {
      const canvases = free.get(wanted);
      const canvas = canvases.pop();
      if (canvases.length === 0) free.delete(wanted);
      --kept;
      clear(canvas);
      return canvas;
    },
    push(canvas) {
      if (!Object.prototype.hasOwnProperty.call(canvas, 'width')) keepSize(canvas);
      const size = sizeOf(canvas.width, canvas.height);
      const canvases = free.get(size) || [];
      free.delete(size);
      free.set(size, canvases);
      canvases.push(canvas);
      if (++kept <= kMostKept) return;
      const [oldest, theirs] = free.entries().next().value;
      theirs.shift();
      if (theirs.length === 0) free.delete(oldest);
      --kept;
    },
  };

  const makeSurface = SDL.makeSurface;
  SDL.makeSurface = function (width, height, ...rest) {
    wanted = sizeOf(width, height);
    try {
      return makeSurface.call(this, width, height, ...rest);
    } finally {
      wanted = null;
    }
  };
})();
