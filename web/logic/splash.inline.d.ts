// Types of the splash's inline script, which publishes its pure parts instead of exporting them.
export {};

interface SplashScenes {
  readonly first: number;
  readonly second: number;
}

interface VerimoraSplashCore {
  readonly MIN_DISPLAY_MS: number;
  readonly SCENE_SWITCH_MS: number;
  readonly FADE_MS: number;
  readonly REMOVE_AFTER_MS: number;
  /** The progress curve's value (unrounded percent) at ms after the start. */
  progressAt(ms: number): number;
  /** The whole percent the splash shows at ms. */
  percentAt(ms: number): number;
  statusAt(ms: number): string;
  chooseScenes(random: () => number, count: number): SplashScenes;
  remainingAt(elapsed: number): number;
}

declare global {
  var verimoraSplashCore: VerimoraSplashCore | undefined;
}
