import { writeText } from './dom';
import { thousandsHint } from './thousandsHint';

// The note beside an amount field whose text looks like thousands grouping. Every page shows
// it the same way: an amber line after the field, tied to it as its description.

/** Amount fields are the inputs the decimal parser reads; they all ask for a decimal keypad. */
const amountFields = 'input[inputmode="decimal"]';

const notes = new WeakMap<HTMLInputElement, HTMLElement>();
let notesMade = 0;

function describedBy(input: HTMLInputElement, id: string, linked: boolean): void {
  const ids = (input.getAttribute('aria-describedby') ?? '').split(/\s+/).filter(Boolean);
  const others = ids.filter((entry) => entry !== id);
  const next = linked ? [...others, id] : others;
  if (next.join(' ') === ids.join(' ')) return;
  if (next.length === 0) input.removeAttribute('aria-describedby');
  else input.setAttribute('aria-describedby', next.join(' '));
}

function makeNote(input: HTMLInputElement): HTMLElement {
  const note = document.createElement('span');
  notesMade += 1;
  note.id = input.id === '' ? `thousandsHint${notesMade}` : `${input.id}ThousandsHint`;
  note.className = 'thousands-hint';
  note.setAttribute('aria-live', 'polite');
  note.hidden = true;
  // In a table the note closes the cell, so the cell's own sibling rules still hold.
  const cell = input.closest('td');
  if (cell !== null) cell.append(note);
  else (input.closest('.input-with-suffix') ?? input).after(note);
  notes.set(input, note);
  return note;
}

/** Shows, updates or hides the note of one amount field for the text it holds now. */
export function showThousandsHint(input: HTMLInputElement): void {
  const text = thousandsHint(input.value);
  let note = notes.get(input);
  if (text === null) {
    if (note === undefined) return;
    note.hidden = true;
    writeText(note, '');
    describedBy(input, note.id, false);
    return;
  }
  if (!note?.isConnected) note = makeNote(input);
  writeText(note, text);
  note.hidden = false;
  describedBy(input, note.id, true);
}

/** Brings the notes of every amount field inside `root` up to date, after values were written. */
export function refreshThousandsHints(root: ParentNode): void {
  for (const input of root.querySelectorAll<HTMLInputElement>(amountFields)) {
    showThousandsHint(input);
  }
}

/** Updates an amount field's note on every input event inside `root`, fields drawn later included. */
export function watchThousandsHints(root: HTMLElement): void {
  root.addEventListener('input', (event) => {
    const input = event.target;
    if (input instanceof HTMLInputElement && input.matches(amountFields)) showThousandsHint(input);
  });
  refreshThousandsHints(root);
}
