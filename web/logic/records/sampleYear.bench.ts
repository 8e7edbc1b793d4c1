import { bench, describe } from 'vitest';
import { buildSampleYear } from './sampleYear';

// Run with: npx vitest bench --run (bench/run does). Prints figures only.
describe('sample year', () => {
  bench('build the 261 records of 2025', () => {
    buildSampleYear();
  });
});
