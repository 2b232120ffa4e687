// The program's one wait besides SDL_Delay: a grid handed to the page's workers (web/workers.js),
// while the program sleeps (the toolchain's asynchronous import, ASYNCIFY). The coefficients are
// read out and the values written in by the program's memory's views as they stand at each
// moment, since a call of the page's while the program sleeps may grow that memory.
mergeInto(LibraryManager.library, {
  series_cells_fill__deps: ['$Asyncify'],
  series_cells_fill: function (p, M, R, reflect, part, columnLow, columnHigh, rowLow, rowHigh, W,
                               H, values) {
    const workers = window.SeriesWorkers;
    if (!workers || !workers.running()) return 0;
    const job = {coefficients: HEAPF64.slice(p >> 3, (p >> 3) + 2 * M), M, R, reflect, part,
                 square: [columnLow, columnHigh, rowLow, rowHigh], W, H};
    return Asyncify.handleSleep((wakeUp) => {
      workers.fill(job).then((bands) => {
        for (const band of bands) HEAPF64.set(band.values, (values >> 3) + band.first * H);
        return 1;
      }, () => 0).then((filled) => workers.wake(() => wakeUp(filled)));
    });
  },
});
