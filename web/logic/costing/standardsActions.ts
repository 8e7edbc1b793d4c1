import { byId, requireById } from '../dom';
import type { StandardsState } from '../plant/standards';
import { wireStandardsConflict } from './standardsConflict';

const savedText = 'Standartlar kayıtlı';
const pendingText = 'Kaydedilmemiş değişiklik var';
const failedText = 'Değerler saklanamadı';

/** The status chip and the two buttons of the standards actions block. */
export function wireStandardsActions(state: StandardsState): { refresh: () => void } {
  const status = requireById('standardsStatus');
  const saveButton = requireById('saveDefaultsBtn', HTMLButtonElement);
  const resetButton = requireById('resetBtn', HTMLButtonElement);
  let failed = false;

  const refresh = (): void => {
    const pending = failed || state.hasUnsavedChanges;
    status.classList.toggle('pending', pending);
    status.textContent = failed ? failedText : pending ? pendingText : savedText;
    status.title = pending
      ? 'Ekrandaki değerler kayıtlı standartlardan farklı. Yeni kayıtların bu değerleri kullanması için Standartları Kaydet’e basın.'
      : 'Ekrandaki değerler kayıtlı standartlarla aynı.';
  };

  const run = async (button: HTMLButtonElement, action: () => Promise<void>): Promise<void> => {
    button.disabled = true;
    try {
      await action();
    } catch {
      // The state reports the refused write and keeps retrying it.
    } finally {
      button.disabled = false;
      refresh();
    }
  };

  saveButton.addEventListener('click', () => {
    void run(saveButton, () => state.save());
  });
  resetButton.addEventListener('click', () => {
    void run(resetButton, () => state.reset());
  });
  const askAboutConflict = wireStandardsConflict();
  state.onSavedConflict((conflict) => askAboutConflict(conflict, saveButton));
  state.subscribe(refresh);
  state.onWriteFailure(() => {
    failed = true;
    refresh();
  });
  state.onWriteRecovered(() => {
    failed = false;
    refresh();
  });
  byId('standardsStatus')?.setAttribute('aria-live', 'polite');
  refresh();
  return { refresh };
}
