import type { HelpTopic } from './frame/sections';

export interface UserGuideOptions {
  /** Help topic of the page on screen. */
  currentTopic: () => HelpTopic | 'overview';
  /** Opens the start-up guide; absent until the program has one. */
  openOnboarding: (() => void) | undefined;
}

let installedOptions: UserGuideOptions | null = null;

/**
 * Installs the user guide with what it needs from the frame. The guide's own
 * button and dialog are not part of the page yet; they will read these options.
 */
export function installUserGuide(options: UserGuideOptions): void {
  installedOptions = options;
}

export function userGuideOptions(): UserGuideOptions | null {
  return installedOptions;
}
