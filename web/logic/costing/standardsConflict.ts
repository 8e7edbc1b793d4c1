import { requireById } from '../dom';
import { closeDialog, onDismiss, openDialog } from '../frame/dialogs';
import { sameKept } from '../keptValues';
import type { SavedConflict, SavedConflictChoice, StandardsPart } from '../plant/standards';

const overlayId = 'standardsConflictOverlay';

const partNames: Readonly<Record<StandardsPart, string>> = {
  whole: 'Bütün Piliç',
  backless: 'Sırtsız Göğüs',
  operation: 'Aylık Operasyon',
};

const parts: readonly StandardsPart[] = ['whole', 'backless', 'operation'];

/** The line naming the pages whose values differ between this computer and the server. */
export function conflictPartsText({ mine, theirs }: SavedConflict): string {
  const names = parts
    .filter((part) => !sameKept(mine[part], theirs[part]))
    .map((part) => partNames[part]);
  return names.length === 0
    ? ''
    : `Sunucudaki değerleri farklı olan sayfalar: ${names.join(', ')}.`;
}

/**
 * The question a save of the standards asks when another computer saved them since this one read
 * them: "Bu Bilgisayarın Değerlerini Yaz", "Sunucudaki Değerleri Al", or "Vazgeç" (also Escape
 * and the backdrop), which writes nothing.
 */
export function wireStandardsConflict(): (
  conflict: SavedConflict,
  opener?: HTMLElement | null,
) => Promise<SavedConflictChoice> {
  let settle: ((choice: SavedConflictChoice) => void) | null = null;
  const finish = (choice: SavedConflictChoice): void => {
    const done = settle;
    settle = null;
    closeDialog(overlayId, { force: true });
    done?.(choice);
  };
  const answers: [string, SavedConflictChoice][] = [
    ['standardsConflictOverwriteBtn', 'overwrite'],
    ['standardsConflictTheirsBtn', 'takeTheirs'],
    ['standardsConflictCancelBtn', 'keepMine'],
  ];
  for (const [id, choice] of answers) {
    requireById(id).addEventListener('click', () => {
      finish(choice);
    });
  }
  onDismiss(overlayId, () => {
    finish('keepMine');
  });
  return (conflict, opener) => {
    if (settle !== null) finish('keepMine');
    const partsLine = requireById('standardsConflictParts');
    partsLine.textContent = conflictPartsText(conflict);
    partsLine.hidden = partsLine.textContent === '';
    return new Promise((resolve) => {
      settle = resolve;
      openDialog(overlayId, 'standardsConflictCancelBtn', opener);
    });
  };
}
