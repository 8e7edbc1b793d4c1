import { byId, requireById } from '../dom';
import { closeDialog, isDialogOpen, onDismiss, openDialog } from '../frame/dialogs';
import type { KeptValues } from '../keptValues';
import { onboardingSteps } from './onboardingSteps';
import { preferenceKeys } from './preferences';

const overlayId = 'onboardingOverlay';
const svgNamespace = 'http://www.w3.org/2000/svg';

function drawing(paths: readonly string[]): SVGSVGElement {
  const svg = document.createElementNS(svgNamespace, 'svg');
  svg.setAttribute('viewBox', '0 0 48 48');
  svg.setAttribute('width', '48');
  svg.setAttribute('height', '48');
  svg.setAttribute('fill', 'none');
  svg.setAttribute('stroke', 'currentColor');
  svg.setAttribute('stroke-width', '2.4');
  svg.setAttribute('stroke-linecap', 'round');
  svg.setAttribute('stroke-linejoin', 'round');
  for (const data of paths) {
    const path = document.createElementNS(svgNamespace, 'path');
    path.setAttribute('d', data);
    svg.append(path);
  }
  return svg;
}

/**
 * The four-step start-up guide. It opens by itself after start-up until the
 * user closes it with "Bu rehberi bir daha gösterme" ticked, and from the user
 * guide at any time.
 */
export class Onboarding {
  private step = 0;
  private hidden = false;

  constructor(private readonly keptValues: KeptValues) {}

  async load(): Promise<void> {
    this.hidden =
      (await this.keptValues.get<boolean>(preferenceKeys.onboardingHidden).catch(() => null)) ===
      true;
  }

  /** Whether start-up should show the guide by itself. */
  get showsAtStart(): boolean {
    return !this.hidden;
  }

  wire(): void {
    requireById('onboardingPreviousBtn').addEventListener('click', () => {
      this.show(this.step - 1);
    });
    requireById('onboardingNextBtn').addEventListener('click', () => {
      if (this.step < onboardingSteps.length - 1) this.show(this.step + 1);
      else this.close();
    });
    onDismiss(overlayId, () => {
      this.close();
    });
  }

  /** Opens on the first step; the check box shows the choice as it stands. */
  open(opener?: HTMLElement | null): void {
    requireById('onboardingDoNotShow', HTMLInputElement).checked = true;
    this.show(0);
    openDialog(overlayId, 'onboardingNextBtn', opener);
  }

  /** Opens once the start-up splash has gone, so the guide is not hidden behind it. */
  openAfterSplash(): void {
    const splash = byId('appSplash');
    if (splash === null) {
      this.open();
      return;
    }
    const observer = new MutationObserver(() => {
      if (splash.isConnected) return;
      observer.disconnect();
      this.open();
    });
    observer.observe(document.body, { childList: true, subtree: true });
  }

  private close(): void {
    if (!isDialogOpen(overlayId)) return;
    this.hidden = requireById('onboardingDoNotShow', HTMLInputElement).checked;
    closeDialog(overlayId);
    void this.keptValues.put(preferenceKeys.onboardingHidden, this.hidden).catch(() => undefined);
  }

  private show(index: number): void {
    const count = onboardingSteps.length;
    this.step = Math.min(Math.max(index, 0), count - 1);
    const step = onboardingSteps[this.step];
    if (step === undefined) return;
    requireById('onboardingCount').textContent = `${this.step + 1} / ${count}`;
    requireById('onboardingKicker').textContent = `${this.step + 1}. ADIM`;
    requireById('onboardingTitle').textContent = step.title;
    requireById('onboardingDescription').textContent = step.description;
    requireById('onboardingTipText').textContent = step.tip;
    requireById('onboardingVisual').replaceChildren(drawing(step.drawing));
    const segments = requireById('onboardingProgress').children;
    for (let i = 0; i < segments.length; i++) {
      segments[i]?.classList.toggle('active', i <= this.step);
    }
    const previous = requireById('onboardingPreviousBtn', HTMLButtonElement);
    const next = requireById('onboardingNextBtn');
    const hadFocus = document.activeElement === previous;
    previous.disabled = this.step === 0;
    // A disabled button drops focus; it moves on to "İleri" instead of out of the dialog.
    if (hadFocus && previous.disabled) next.focus();
    next.textContent = this.step === count - 1 ? 'Bitir' : 'İleri';
  }
}
