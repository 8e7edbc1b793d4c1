import type { HelpTopic } from './frame/sections';
import { isTabKey, keepTabInside } from './dom';
import { guideMaxHeight, guideTopicFor, parseZoom } from './guideTopics';

export interface UserGuideOptions {
  /** Help topic of the page on screen. */
  currentTopic: () => HelpTopic | 'overview';
  /** Opens the start-up guide; absent until the program has one. */
  openOnboarding: (() => void) | undefined;
}

const closeDelayMs = 180;

let installedOptions: UserGuideOptions | null = null;

export function userGuideOptions(): UserGuideOptions | null {
  return installedOptions;
}

function createHelpButton(): HTMLButtonElement {
  const button = document.createElement('button');
  button.id = 'helpBtn';
  button.type = 'button';
  button.className = 'help-button header-help-btn';
  button.setAttribute('aria-haspopup', 'dialog');
  button.setAttribute('aria-expanded', 'false');
  button.setAttribute('aria-controls', 'helpOverlay');
  const mark = document.createElement('span');
  mark.className = 'help-button-mark';
  mark.setAttribute('aria-hidden', 'true');
  mark.textContent = '?';
  const label = document.createElement('span');
  label.className = 'help-button-label';
  label.textContent = 'Yardım';
  button.append(mark, label);
  return button;
}

/**
 * Installs the help button before the settings button and wires the guide's
 * dialog, whose markup the page already holds. A second call does nothing.
 */
export function installUserGuide(options: UserGuideOptions): void {
  const settingsButton = document.getElementById('headerSettingsBtn');
  const overlay = document.getElementById('helpOverlay');
  if (settingsButton === null || overlay === null || document.getElementById('helpBtn') !== null) {
    return;
  }
  installedOptions = options;

  const helpButton = createHelpButton();
  settingsButton.before(helpButton);
  // Last in the body, so it stacks above everything the page adds before it.
  document.body.append(overlay);

  const dialog = overlay.querySelector<HTMLElement>('.help-dialog');
  const content = overlay.querySelector<HTMLElement>('#helpContent');
  const closeButton = overlay.querySelector<HTMLButtonElement>('#helpCloseBtn');
  const onboardingButton = overlay.querySelector<HTMLButtonElement>('#helpOnboardingBtn');
  if (dialog === null || content === null || closeButton === null) return;

  const topicButtons = [...overlay.querySelectorAll<HTMLButtonElement>('[data-help-topic]')];
  const panels = [...overlay.querySelectorAll<HTMLElement>('[data-help-panel]')];

  let returnTo: HTMLElement | null = null;
  let closeTimer: number | undefined;

  const cancelClose = (): void => {
    if (closeTimer !== undefined) window.clearTimeout(closeTimer);
    closeTimer = undefined;
  };

  const selectTopic = (key: string): void => {
    const topic = guideTopicFor(key);
    for (const button of topicButtons) {
      if (button.dataset.helpTopic === topic) button.setAttribute('aria-current', 'page');
      else button.removeAttribute('aria-current');
    }
    for (const panel of panels) panel.hidden = panel.dataset.helpPanel !== topic;
    content.scrollTop = 0;
  };

  const fitHeight = (): void => {
    const zoom = parseZoom(getComputedStyle(document.body).getPropertyValue('zoom'));
    overlay.style.setProperty('--help-max-height', `${guideMaxHeight(window.innerHeight, zoom)}px`);
  };

  const isOpen = (): boolean => !overlay.hidden;

  const finishClose = (): void => {
    closeTimer = undefined;
    overlay.hidden = true;
    document.body.classList.remove('modal-open');
    window.removeEventListener('resize', fitHeight);
    const target = returnTo;
    returnTo = null;
    if (target?.isConnected === true) target.focus();
  };

  const close = (immediate: boolean): void => {
    if (!isOpen()) return;
    overlay.classList.remove('open');
    helpButton.setAttribute('aria-expanded', 'false');
    cancelClose();
    if (immediate) finishClose();
    else closeTimer = window.setTimeout(finishClose, closeDelayMs);
  };

  const open = (): void => {
    // A guide still fading out ignores the click.
    if (isOpen()) return;
    cancelClose();
    returnTo = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    selectTopic(options.currentTopic());
    fitHeight();
    overlay.hidden = false;
    document.body.classList.add('modal-open');
    helpButton.setAttribute('aria-expanded', 'true');
    window.addEventListener('resize', fitHeight);
    // In the narrow single-row list the chosen topic may lie off to the side.
    overlay
      .querySelector('[data-help-topic][aria-current="page"]')
      ?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    window.requestAnimationFrame(() => {
      if (isOpen() && closeTimer === undefined) overlay.classList.add('open');
    });
    closeButton.focus();
  };

  const enabledButtons = (): HTMLButtonElement[] =>
    [...dialog.querySelectorAll<HTMLButtonElement>('button')].filter(
      (button) => !button.disabled && button.getClientRects().length > 0,
    );

  helpButton.addEventListener('click', open);
  closeButton.addEventListener('click', () => {
    close(false);
  });
  overlay.addEventListener('click', (event) => {
    if (event.target === overlay) close(false);
  });
  for (const button of topicButtons) {
    button.addEventListener('click', () => {
      selectTopic(button.dataset.helpTopic ?? 'overview');
    });
  }

  onboardingButton?.addEventListener('click', () => {
    close(true);
    options.openOnboarding?.();
  });

  // Registered before the frame's Escape rule, which skips what is handled here.
  document.addEventListener('keydown', (event) => {
    if (!isOpen() || closeTimer !== undefined) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      close(false);
      return;
    }
    if (isTabKey(event)) keepTabInside(event, dialog, enabledButtons());
  });
}
