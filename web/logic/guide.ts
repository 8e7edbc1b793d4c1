import { pageGroups, type PageEntry } from './app/context';
import type { HelpTopic } from './frame/sections';
import { closeDialog, isDialogOpen, onDismiss, openDialog, setDialogHooks } from './frame/dialogs';
import { guideMaxHeight, guideTopicFor, parseZoom } from './guideTopics';

export interface UserGuideOptions {
  /** Help topic of the page on screen. */
  currentTopic: () => HelpTopic | 'overview';
  /** The pages, whose articles come after the overview, under their group's title. */
  pages: readonly PageEntry[];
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

// The page topics go between the general topic and the last group, the backups.
function addPageTopics(overlay: HTMLElement, pages: readonly PageEntry[]): void {
  const lastGroup = overlay.querySelector('.help-nav .help-nav-group:last-of-type');
  const lastArticle = overlay.querySelector('#helpContent [data-help-panel="backup"]');
  if (lastGroup === null || lastArticle === null) throw new Error('The guide has no backup topic.');
  for (const [groupId, group] of Object.entries(pageGroups)) {
    const members = pages.filter((page) => page.group === groupId);
    if (members.length === 0) continue;
    const title = document.createElement('p');
    title.className = 'help-nav-group';
    title.textContent = group.title;
    lastGroup.before(title);
    for (const page of members) {
      const button = document.createElement('button');
      button.className = 'help-nav-item';
      button.type = 'button';
      button.dataset.helpTopic = page.help.topic;
      button.textContent = page.tab.label;
      lastGroup.before(button);
      const article = document.createElement('article');
      article.className = 'help-topic';
      article.dataset.helpPanel = page.help.topic;
      article.hidden = true;
      article.innerHTML = page.help.article;
      lastArticle.before(article);
    }
  }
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

  addPageTopics(overlay, options.pages);
  const topicButtons = [...overlay.querySelectorAll<HTMLButtonElement>('[data-help-topic]')];
  const panels = [...overlay.querySelectorAll<HTMLElement>('[data-help-panel]')];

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

  setDialogHooks(overlay.id, {
    fadeIn: true,
    fadeOutMs: closeDelayMs,
    beforeOpen: () => {
      selectTopic(options.currentTopic());
      fitHeight();
      helpButton.setAttribute('aria-expanded', 'true');
      window.addEventListener('resize', fitHeight);
    },
    onClose: () => {
      helpButton.setAttribute('aria-expanded', 'false');
    },
    afterClose: () => {
      window.removeEventListener('resize', fitHeight);
    },
  });

  helpButton.addEventListener('click', () => {
    // A guide still open, or fading out, ignores the click.
    if (isDialogOpen(overlay.id)) return;
    openDialog(overlay.id, closeButton, helpButton);
    // In the narrow single-row list the chosen topic may lie off to the side.
    overlay
      .querySelector('[data-help-topic][aria-current="page"]')
      ?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  });
  closeButton.addEventListener('click', () => {
    closeDialog(overlay.id);
  });
  onDismiss(overlay.id, () => {
    closeDialog(overlay.id);
  });
  for (const button of topicButtons) {
    button.addEventListener('click', () => {
      selectTopic(button.dataset.helpTopic ?? 'overview');
    });
  }

  onboardingButton?.addEventListener('click', () => {
    closeDialog(overlay.id, { immediate: true });
    options.openOnboarding?.();
  });
}
