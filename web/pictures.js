// Keeping and sharing what the page shows: "Save picture" downloads the plot with its marker as
// the PNG series-render --marker makes of the same view (the browser encodes the pixels, the
// program puts in its settings chunks), "Open picture" (the file chooser, or a PNG dropped on the
// page) starts the view a picture keeps, and "Link to this view" gives the page's address for the
// view, which is also the address the page starts again at once the program has ended. Loaded
// after page.js, whose `Module` it adds to, and before the program's own script.
//
// The program's calls are made only from the browser's events, once the program sleeps between
// two frames (not while it waits for its workers within one, SeriesWorkers.idle); none of them
// sleeps itself (web/pictures.cpp). They are plain calls
// of the exported functions, with their bytes and strings in memory taken by malloc: the
// toolchain's ccall, made while the program sleeps, takes the sleep for its own, returns a promise
// that settles only when main returns, and keeps its strings on the stack until then.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const saveButton = document.getElementById('save-picture');
  const openButton = document.getElementById('open-picture');
  const chooser = document.getElementById('picture-file');
  const linkButton = document.getElementById('link-view');
  const linkField = document.getElementById('view-link');
  const message = document.getElementById('pictures-message');
  const buttons = [saveButton, openButton, linkButton];
  let saved = 0;

  function say(text) {
    message.textContent = text;
  }

  // The program can be called once its first frame is drawn, and not after it has ended.
  function running() {
    return Module.calledRun && !document.body.dataset.ended;
  }

  function refuseWhenNotRunning() {
    if (running()) return false;
    say(document.body.dataset.ended ? 'The program has ended: start it again first.'
                                    : 'The program is still loading.');
    return true;
  }

  // The words of the address's fragment that are not settings and that the view keeps: the exact
  // window stays the exact window.
  function keptWords() {
    return window.location.hash.replace(/^#/, '').split('&').filter((word) => word === 'exact');
  }

  // The page's address with `fragment` (settings as the program writes them), the kept words and
  // the words `more`.
  function addressWith(fragment, more = []) {
    const parts = (fragment ? [fragment] : []).concat(keptWords(), more);
    const base = window.location.href.replace(/#.*$/, '');
    return parts.length > 0 ? base + '#' + parts.join('&') : base;
  }

  function bytesAt(pointer, size) {
    return Module.HEAPU8.slice(pointer, pointer + size);
  }

  // Calls `work(pointer)` with `bytes` copied into the program's memory, which is freed after;
  // with 0 when the memory has no room for them.
  function withBytes(bytes, work) {
    const pointer = Module._malloc(Math.max(bytes.length, 1));
    if (pointer === 0) return work(0);
    try {
      Module.HEAPU8.set(bytes, pointer);
      return work(pointer);
    } finally {
      Module._free(pointer);
    }
  }

  // The taken view's RGB rows, `width` by `height`, as a PNG, encoded by the browser.
  function encodePlot(rgb, width, height) {
    const plot = document.createElement('canvas');
    plot.width = width;
    plot.height = height;
    const context = plot.getContext('2d');
    const image = context.createImageData(width, height);
    for (let i = 0, j = 0; j < rgb.length; i += 4, j += 3) {
      image.data[i] = rgb[j];
      image.data[i + 1] = rgb[j + 1];
      image.data[i + 2] = rgb[j + 2];
      image.data[i + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    return new Promise((resolve, reject) => plot.toBlob(
        (blob) => blob ? resolve(blob) : reject(new Error('the browser made no PNG')),
        'image/png'));
  }

  function download(blob, name) {
    const url = URL.createObjectURL(blob);
    const anchor = document.createElement('a');
    anchor.href = url;
    anchor.download = name;
    document.body.appendChild(anchor);
    anchor.click();
    anchor.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  async function savePicture() {
    if (refuseWhenNotRunning()) return;
    await SeriesWorkers.idle();
    if (!running()) return;
    // The pixels and the settings of one moment: the program's frames go on while the browser
    // encodes.
    const width = Module._SeriesPlotWidth();
    const height = Module._SeriesPlotHeight();
    const rgb = bytesAt(Module._SeriesTakeView(), width * height * 3);
    let png;
    try {
      png = new Uint8Array(await (await encodePlot(rgb, width, height)).arrayBuffer());
    } catch (error) {
      say('cannot save the view: ' + error.message);
      return;
    }
    if (!running()) return;
    const kept = withBytes(png, (pointer) => pointer !== 0 &&
                                             Module._SeriesKeepView(pointer, png.length));
    if (!kept) {
      say(Module.UTF8ToString(Module._SeriesText()));
      return;
    }
    const file = bytesAt(Module._SeriesKeptPng(), Module._SeriesKeptPngSize());
    saved += 1;
    const name = 'view-' + String(saved).padStart(4, '0') + '.png';
    download(new Blob([file], {type: 'image/png'}), name);
    say('Saved ' + name + ': series-render --from ' + name + ' makes it again.');
  }

  async function openPicture(file) {
    if (refuseWhenNotRunning()) return;
    // Of a file larger than the program reads, only the first eight bytes are read, to tell a
    // PNG from other things; one more than it reads stands for any larger size, which its 32-bit
    // sizes could not hold.
    const most = Module._SeriesMostPictureBytes();
    const whole = file.size <= most;
    let png;
    try {
      png = new Uint8Array(await (whole ? file : file.slice(0, 8)).arrayBuffer());
    } catch (error) {
      say('cannot read ' + file.name + ': ' + error.message);
      return;
    }
    await SeriesWorkers.idle();
    if (!running()) return;
    const size = whole ? png.length : most + 1;
    const name = new TextEncoder().encode(file.name + '\0');
    // -1: no room even for the name.
    const read = withBytes(name, (namePointer) => namePointer === 0 ? -1 : withBytes(
        png, (pointer) => Module._SeriesReadPicture(pointer, size, namePointer)));
    if (read < 0) {
      say('cannot read ' + file.name + ': out of memory');
      return;
    }
    const text = Module.UTF8ToString(Module._SeriesText());
    if (!read) {
      say(text);
      return;
    }
    // One reader of a view serves the address and the picture: the program starts again at the
    // picture's fragment.
    say('Opening ' + file.name + '…');
    window.history.pushState(null, '', addressWith(text));
    window.location.reload();
  }

  // The address of the view the program shows now, with the kept words and the words `more`; null
  // when the program is not running.
  function viewAddress(more = []) {
    if (!running()) return null;
    return addressWith(Module.UTF8ToString(Module._SeriesViewFragment()), more);
  }

  async function linkView() {
    if (refuseWhenNotRunning()) return;
    await SeriesWorkers.idle();
    if (!running()) return;
    const address = viewAddress();
    linkField.value = address;
    linkField.hidden = false;
    try {
      await navigator.clipboard.writeText(address);
      say('Copied the link to this view.');
      canvas.focus();
    } catch {
      say('The browser keeps the clipboard closed: copy the link from the field.');
      linkField.focus();
      linkField.select();
    }
  }

  // One save at a time: a second view taken while the first is encoded would lend the first its
  // settings.
  saveButton.addEventListener('click', () => {
    saveButton.disabled = true;
    savePicture().finally(() => {
      saveButton.disabled = false;
      canvas.focus();
    });
  });
  openButton.addEventListener('click', () => chooser.click());
  chooser.addEventListener('change', () => {
    const file = chooser.files[0];
    chooser.value = '';
    if (file) openPicture(file);
  });
  linkButton.addEventListener('click', () => {
    linkView();
  });
  // A file dropped anywhere on the page is opened, not shown by the browser in the page's place.
  document.addEventListener('dragover', (event) => {
    if (event.dataTransfer && event.dataTransfer.types.includes('Files')) event.preventDefault();
  });
  document.addEventListener('drop', (event) => {
    const files = event.dataTransfer ? event.dataTransfer.files : [];
    if (files.length === 0) return;
    event.preventDefault();
    openPicture(files[0]);
  });

  // For the page's start again at the view where the program ended, and the history's entries.
  window.SeriesPictures = {viewAddress, addressWith, withBytes};

  for (const button of buttons) button.disabled = true;
  Module.postRun = [].concat(Module.postRun || [], () => {
    for (const button of buttons) button.disabled = false;
  });
})();
