// Median time to draw each tracking page for a new selection, measured inside
// headless Chromium against verimora-serve. Prints figures only.
//
//   node bench/tracking_render.mjs [SAMPLES]

import { withServedPage } from './served_page.mjs';

const samples = Number(process.argv[2] ?? 101);
await withServedPage(async (page) => {
  // The calendar draws its day buttons when it opens.
  await page.click('#trackingResultsTab');
  await page.click('#dailyResultDateButton');

  // Each action changes the selection and redraws one page synchronously.
  const cases = {
    'records page (a day chosen in the calendar)': (step) => {
      const days = document.querySelectorAll('#recordCalendarDays [data-date]');
      days[step % days.length].click();
    },
    'monthly report (another month chosen in the picker)': (step) => {
      document.getElementById('monthlyResultMonthButton').click();
      const month = `2025-${String((step % 12) + 1).padStart(2, '0')}`;
      document.querySelector(`#monthlyMonthPickerMonths [data-month="${month}"]`).click();
    },
    'yearly report (another measure)': (step) => {
      const buttons = document.querySelectorAll('[data-yearly-measure]');
      buttons[step % buttons.length].click();
    },
  };
  for (const [name, action] of Object.entries(cases)) {
    const result = await page.evaluate(
      ({ source, samples }) => {
        const act = new Function(`return (${source})`)();
        // The page clock is coarse (about 0.1 ms), so each sample times a batch.
        const batch = 10;
        const times = [];
        for (let sample = 0; sample < samples; sample += 1) {
          const start = performance.now();
          for (let step = 0; step < batch; step += 1) act(sample * batch + step);
          times.push(((performance.now() - start) * 1000) / batch);
        }
        times.sort((a, b) => a - b);
        return {
          median: times[Math.floor(times.length / 2)],
          p90: times[Math.floor(times.length * 0.9)],
        };
      },
      { source: action.toString(), samples },
    );
    console.log(
      `${name}: median ${result.median.toFixed(0)} µs, p90 ${result.p90.toFixed(0)} µs (${samples} samples of 10)`,
    );
  }
});
