import { requireById } from '../dom';
import { closeDialog, onDismiss, openDialog } from '../frame/dialogs';
import type { KeptValues } from '../keptValues';
import { storageKeys } from '../plant/standards';

const overlayId = 'standardEditWarningOverlay';

/**
 * The warning shown before a standard production value changes. Once the user
 * chooses "Yine de Düzenle" it stays quiet until edit mode ends; ticking
 * "Bu uyarıyı bir daha gösterme" silences it for good.
 */
export class StandardEditWarning {
  private hidden = false;
  private acknowledged = false;
  private answer: ((proceed: boolean) => void) | null = null;

  constructor(private readonly keptValues: KeptValues) {}

  async load(): Promise<void> {
    this.hidden =
      (await this.keptValues.get<boolean>(storageKeys.warningHidden).catch(() => null)) === true;
  }

  wire(): void {
    requireById('standardEditWarningCancelBtn').addEventListener('click', () => {
      this.settle(false);
    });
    requireById('standardEditWarningConfirmBtn').addEventListener('click', () => {
      this.settle(true);
    });
    // The backdrop and Escape mean "Vazgeç" here.
    onDismiss(overlayId, () => {
      this.settle(false);
    });
  }

  /** Whether a change may go ahead without asking. */
  get mayEdit(): boolean {
    return this.hidden || this.acknowledged;
  }

  /** Edit mode ended: the next edit session asks again. */
  endSession(): void {
    this.acknowledged = false;
  }

  /** Asks before a change of the value `description` names; resolves true when editing may go on. */
  ask(description: string, field: HTMLElement): Promise<boolean> {
    if (this.mayEdit) return Promise.resolve(true);
    this.answer?.(false);
    requireById('standardEditWarningDescription').textContent = description;
    (requireById('standardEditWarningDismiss') as HTMLInputElement).checked = false;
    openDialog(overlayId, 'standardEditWarningCancelBtn', field);
    return new Promise((resolve) => {
      this.answer = resolve;
    });
  }

  private settle(proceed: boolean): void {
    const dismiss = (requireById('standardEditWarningDismiss') as HTMLInputElement).checked;
    if (proceed) {
      this.acknowledged = true;
      if (dismiss) {
        this.hidden = true;
        void this.keptValues.put(storageKeys.warningHidden, true).catch(() => undefined);
      }
    }
    closeDialog(overlayId);
    const answer = this.answer;
    this.answer = null;
    answer?.(proceed);
  }
}
