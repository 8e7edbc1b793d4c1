// Median time of one input event on a costing page, measured inside headless
// Chromium against verimora-serve, with the work it leaves for right after the next
// frame: a keystroke's echo is painted first and the costing pages that take the
// value (the monthly plan follows the other two) recompute then, so the two together
// are the whole cost a keystroke has. Prints figures only.
//
//   node bench/page_recompute.mjs [RUNS]

import { withServedPage } from './served_page.mjs';

const runs = Number(process.argv[2] ?? 301);
await withServedPage(async (page) => {
  const cases = [
    [
      'whole chicken: sale price',
      '#partsBody tr[data-product="Kalçalı But"] input[data-field="price"]',
    ],
    ['whole chicken: bone price', '#wholeBonePrice'],
    ['backless breast: sale price', '#backlessSalePrice'],
    ['monthly operation: electricity', '#projectionElectricity'],
    // A weight keystroke rebuilds the daily product list; a product keystroke only redraws.
    ['daily entry: large chicken weight (rebuild)', '#dailyWholeKg'],
    ['daily entry: a product amount (redraw)', 'input[aria-label="Kalçalı But gerçek kilogram"]'],
  ];
  for (const [name, selector] of cases) {
    const micros = await page.evaluate(
      async ({ selector, runs }) => {
        const input = document.querySelector(selector);
        // The figures a keystroke moves are drawn in a task right after the next frame: such
        // immediate timers are timed while they run, so a sample holds the event and that task, not
        // the wait for the frame (nor the store's delayed writes, which have timers of their own).
        const setTimer = window.setTimeout.bind(window);
        let inTimers = 0;
        window.setTimeout = (callback, ms, ...args) =>
          (ms ?? 0) > 0
            ? setTimer(callback, ms, ...args)
            : setTimer(() => {
                const start = performance.now();
                callback(...args);
                inTimers += performance.now() - start;
              }, ms);
        const painted = () =>
          new Promise((done) => requestAnimationFrame(() => setTimer(() => setTimer(done, 0), 0)));
        const times = [];
        try {
          for (let run = 0; run < runs; run += 1) {
            await painted();
            inTimers = 0;
            const start = performance.now();
            input.value = String(90 + (run % 20)) + ',00';
            input.dispatchEvent(new Event('input', { bubbles: true }));
            const event = performance.now() - start;
            await painted();
            times.push((event + inTimers) * 1000);
          }
        } finally {
          window.setTimeout = setTimer;
        }
        times.sort((a, b) => a - b);
        return {
          median: times[Math.floor(times.length / 2)],
          p90: times[Math.floor(times.length * 0.9)],
        };
      },
      { selector, runs },
    );
    console.log(
      `${name}: median ${micros.median.toFixed(0)} µs, p90 ${micros.p90.toFixed(0)} µs (${runs} input events, each with the work it leaves for after the next frame)`,
    );
  }
});
