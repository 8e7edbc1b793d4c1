// Median time of one input event on a costing page, measured inside headless
// Chromium against verimora-serve. One event recomputes every costing page that
// takes the value (the monthly plan follows the other two), so this is the
// whole cost a keystroke has. Prints figures only.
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
      ({ selector, runs }) => {
        const input = document.querySelector(selector);
        // The page clock is coarse (about 0.1 ms), so each sample times a batch of events.
        const batch = 20;
        const times = [];
        for (let run = 0; run < runs; run += 1) {
          const start = performance.now();
          for (let event = 0; event < batch; event += 1) {
            input.value = String(90 + ((run + event) % 20)) + ',00';
            input.dispatchEvent(new Event('input', { bubbles: true }));
          }
          times.push(((performance.now() - start) * 1000) / batch);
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
      `${name}: median ${micros.median.toFixed(0)} µs, p90 ${micros.p90.toFixed(0)} µs (${runs} samples of 20 input events)`,
    );
  }
});
