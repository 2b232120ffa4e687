// The page's workers: the grid of every recomputation of explorer mode on min(cores - 1, 7) Web
// Workers, each running the program's own kernel code (web/cells.cpp), compiled once here and
// posted to them all. The program hands a grid over and sleeps (web/cells_library.js); the grid's
// columns go out in bands, a worker taking the next band when it gives one back, and the bands'
// values come back as transferred buffers. The ranking and the colouring stay with the program:
// they need every cell at once. Where fewer than two workers would run, or they cannot start,
// the program computes on the page's one thread, and the page's log says which.
//
// "?workers=N" in the address asks for N workers (0: none), whatever the cores.
'use strict';

window.SeriesWorkers = (function () {
  const kMost = 7;
  // Bands a worker takes in a recomputation: enough for the workers to end together although
  // columns differ in cost, few enough that a band's message costs nothing beside its work.
  const kBandsPerWorker = 4;
  // How long the workers may take to start before the page does without them.
  const kStartMs = 20000;

  let workers = [];
  let say = () => {};
  let busy = false;
  let idlers = [];
  let jobs = 0;

  // The workers asked for, and why there are none where that is 0.
  function wanted() {
    const asked = new URLSearchParams(window.location.search).get('workers');
    if (asked !== null && /^[0-9]+$/.test(asked)) {
      const count = Math.min(Number(asked), kMost);
      return {count, why: 'the address asks for none'};
    }
    const cores = navigator.hardwareConcurrency || 1;
    const count = Math.min(cores - 1, kMost);
    return {count: count >= 2 ? count : 0, why: `the device has ${cores} cores`};
  }

  // Resolves once `worker` has made the program's module its own; rejects on its failure.
  function started(worker, module) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('a worker did not start')), kStartMs);
      worker.onmessage = (event) => {
        clearTimeout(timer);
        if (event.data.ready) resolve();
        else reject(new Error(event.data.error));
      };
      worker.onerror = (event) => {
        clearTimeout(timer);
        reject(new Error(event.message || 'a worker failed'));
      };
      worker.postMessage({module});
    });
  }

  // Starts the workers, then calls `log` with what the grid runs on (and later with any change of
  // it); never fails.
  async function start(log) {
    say = log;
    const {count, why} = wanted();
    if (count === 0) {
      say(`The grid is computed on the page's one thread: ${why}.`);
      return;
    }
    const made = [];
    try {
      if (typeof Worker !== 'function') throw new Error('the browser has no Web Workers');
      const response = await fetch('series-cells.wasm');
      if (!response.ok) throw new Error(`series-cells.wasm: ${response.status}`);
      const module = await WebAssembly.compile(await response.arrayBuffer());
      for (let k = 0; k < count; ++k) made.push(new Worker('cells_worker.js'));
      await Promise.all(made.map((worker) => started(worker, module)));
      workers = made;
      say(`The grid is computed on ${count} Web Worker${count === 1 ? '' : 's'}.`);
    } catch (error) {
      for (const worker of made) worker.terminate();
      say(`The grid is computed on the page's one thread: the workers could not start ` +
          `(${error.message}).`);
    }
  }

  // The bands of the grid `job` (web/cells_library.js), each {first, values}, once all are back.
  function fill(job) {
    busy = true;
    const id = ++jobs;
    const count = Math.min(job.W, workers.length * kBandsPerWorker);
    const bands = [];
    for (let k = 0; k < count; ++k) {
      bands.push([Math.floor(k * job.W / count), Math.floor((k + 1) * job.W / count)]);
    }
    return new Promise((resolve, reject) => {
      const back = [];
      let next = 0;
      const give = (worker) => {
        if (next >= bands.length) return;
        const [first, last] = bands[next++];
        const message = {first, last};
        if (worker.job !== id) message.job = job;
        worker.job = id;
        worker.postMessage(message);
      };
      for (const worker of workers) {
        worker.onmessage = (event) => {
          if (event.data.error) {
            reject(new Error(event.data.error));
            return;
          }
          back.push(event.data);
          if (back.length === bands.length) resolve(back);
          else give(worker);
        };
        worker.onerror = (event) => reject(new Error(event.message || 'a worker failed'));
        give(worker);
      }
    }).catch((error) => {
      // The program makes this grid itself, and every later one.
      for (const worker of workers) worker.terminate();
      workers = [];
      say(`The grid is computed on the page's one thread from now on: ${error.message}.`);
      throw error;
    });
  }

  // Calls `wakeUp`, which runs the program on from its wait to its next sleep; then the page's
  // own calls of the program that waited for that may go.
  function wake(wakeUp) {
    try {
      wakeUp();
    } finally {
      busy = false;
      const waiting = idlers;
      idlers = [];
      for (const resolve of waiting) resolve();
    }
  }

  return {
    start,
    fill,
    wake,
    // Whether the workers take the grids.
    running: () => workers.length > 0,
    // The workers running: 0 where the program computes alone.
    count: () => workers.length,
    // Whether the program waits for its workers in the middle of a frame, where the page must not
    // call it: its settings are the frame's, its pictures not yet.
    busy: () => busy,
    // Resolves once the program sleeps between two frames.
    idle: () => busy ? new Promise((resolve) => idlers.push(resolve)) : Promise.resolve(),
  };
})();
