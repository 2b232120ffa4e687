// One of the page's workers: the grid of bands of whole columns by the program's own code
// (web/cells.cpp, compiled once by the page and posted here as a WebAssembly module). Messages:
// {module} once, answered by {ready}; then {first, last} and, with the first band of each
// recomputation, its {job}, each answered by {first, values}, the band's values column by column,
// their buffer transferred; a failure by {error}.
'use strict';

importScripts('series-cells.js');

let cells = null;
let job = null;

self.onmessage = (event) => {
  const message = event.data;
  if (message.module) {
    SeriesCells({
      // The page's compiled module, not a second download and compilation of the file.
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(message.module, imports).then((instance) => receive(instance));
        return {};
      },
    }).then((made) => {
      cells = made;
      self.postMessage({ready: true});
    }, (error) => self.postMessage({error: String(error)}));
    return;
  }
  try {
    if (message.job) job = message.job;
    const {first, last} = message;
    const {M, W, H} = job;
    const p = cells._CellsClaim(M, W, H, last - first);
    cells.HEAPF64.set(job.coefficients, p >> 3);
    const [columnLow, columnHigh, rowLow, rowHigh] = job.square;
    cells._CellsEvaluate(M, job.R, job.reflect, job.part, columnLow, columnHigh, rowLow, rowHigh,
                         W, H, first, last);
    const at = cells._CellsValues() >> 3;
    const values = cells.HEAPF64.slice(at, at + (last - first) * H);
    self.postMessage({first, values}, [values.buffer]);
  } catch (error) {
    self.postMessage({error: String(error)});
  }
};
