import { byId, requireById } from '../dom';
import { standardsRefusedAway } from '../host/commands';
import type { StandardsState } from '../plant/standards';
import { wireStandardsConflict } from './standardsConflict';

const savedText = 'Standartlar kayıtlı';
const pendingText = 'Kaydedilmemiş değişiklik var';
const failedText = 'Değerler saklanamadı';
const refusedText = 'Kaydedilmedi: sunucuya ulaşılamıyor';

/** The status chip and the two buttons of the standards actions block. */
export function wireStandardsActions(state: StandardsState): { refresh: () => void } {
  const status = requireById('standardsStatus');
  const saveButton = requireById('saveDefaultsBtn', HTMLButtonElement);
  const resetButton = requireById('resetBtn', HTMLButtonElement);
  let failed = false;
  // Why the last save was refused while the shared server was away, until the next save.
  let refusal: string | null = null;

  const refresh = (): void => {
    const pending = failed || refusal !== null || state.hasUnsavedChanges;
    status.classList.toggle('pending', pending);
    status.textContent =
      refusal !== null ? refusedText : failed ? failedText : pending ? pendingText : savedText;
    status.title =
      refusal ??
      (pending
        ? 'Ekrandaki değerler kayıtlı standartlardan farklı. Yeni kayıtların bu değerleri kullanması için Standartları Kaydet’e basın.'
        : 'Ekrandaki değerler kayıtlı standartlarla aynı.');
  };

  const run = async (button: HTMLButtonElement, action: () => Promise<void>): Promise<void> => {
    button.disabled = true;
    refusal = null;
    try {
      await action();
    } catch (error) {
      // A refusal for a server out of reach is final and said; any other failed write the state
      // reports itself and keeps retrying.
      if (error instanceof Error && error.message.startsWith(standardsRefusedAway)) {
        refusal = error.message;
      }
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
