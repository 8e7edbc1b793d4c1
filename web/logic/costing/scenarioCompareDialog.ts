import { messageOf } from '../failure';
import { requireById } from '../dom';
import { closeDialog, onDismiss, openDialog } from '../frame/dialogs';
import { formatLongDate } from '../formats';
import type { Scenario } from '../host/commands';
import { isScenarioName } from './scenarioName';
import { initialCostingStandards } from '../plant/initialStandards';
import { comparisonTable, type ComparisonTable } from './scenarioComparison';
import { scenarioPayload, storedValues } from './scenarioPanel';
import type { ScenarioStore } from './scenarioStore';
import { cloneStandards, mergeStandards, type StandardsState } from '../plant/standards';

const overlayId = 'scenarioCompareOverlay';
const workingKey = 'working';
const workingName = 'Ekrandaki değerler';
const maxColumns = 4;

/** The comparison table as markup: a head of names, a row group per costing page. */
function tableContent(table: ComparisonTable): DocumentFragment {
  const content = document.createDocumentFragment();
  const head = document.createElement('thead');
  const headRow = head.insertRow();
  const corner = document.createElement('th');
  corner.scope = 'col';
  corner.textContent = 'Kalem';
  headRow.append(corner);
  table.names.forEach((name, index) => {
    const cell = document.createElement('th');
    cell.scope = 'col';
    cell.textContent = name;
    if (index === 0) cell.classList.add('compare-base');
    headRow.append(cell);
  });
  content.append(head);
  for (const group of table.groups) {
    const body = document.createElement('tbody');
    const title = document.createElement('th');
    title.scope = 'rowgroup';
    title.colSpan = table.names.length + 1;
    title.textContent = group.title;
    body.insertRow().append(title);
    body.rows[0]?.classList.add('compare-group-row');
    for (const row of group.rows) {
      const line = body.insertRow();
      const label = document.createElement('th');
      label.scope = 'row';
      label.textContent = row.label;
      line.append(label);
      for (const cell of row.cells) {
        const figure = line.insertCell();
        figure.className = 'compare-figure';
        const value = document.createElement('span');
        value.className = 'compare-value';
        value.textContent = cell.text;
        figure.append(value);
        if (cell.difference !== null) {
          const change = document.createElement('small');
          change.className =
            cell.better === true ? 'compare-change better' : 'compare-change worse';
          change.textContent = cell.difference;
          figure.append(change);
        }
      }
    }
    content.append(body);
  }
  return content;
}

/**
 * "Hesapları Karşılaştır": the working values and the saved calculations side by side. The
 * working values can be saved as a calculation from here, so a comparison never waits on a panel.
 */
export class ScenarioCompareDialog {
  private scenarios: Scenario[] = [];
  private readonly choices = requireById('scenarioCompareChoices');
  private readonly status = requireById('scenarioCompareStatus');
  private readonly table = requireById('scenarioCompareTable', HTMLTableElement);
  private readonly name = requireById('scenarioCompareName', HTMLInputElement);

  constructor(
    private readonly store: ScenarioStore,
    private readonly state: StandardsState,
    private readonly newId: () => string = () => crypto.randomUUID(),
  ) {}

  wire(): void {
    requireById('compareScenariosBtn').addEventListener('click', (event) => {
      void this.open(event.currentTarget as HTMLElement);
    });
    const close = (): void => {
      closeDialog(overlayId);
    };
    requireById('scenarioCompareCloseBtn').addEventListener('click', close);
    requireById('scenarioCompareDoneBtn').addEventListener('click', close);
    onDismiss(overlayId, close);
    this.choices.addEventListener('change', () => {
      this.say('');
      this.draw();
    });
    requireById('scenarioCompareSaveBtn').addEventListener('click', () => {
      void this.saveWorking();
    });
    requireById('scenarioComparePrintBtn').addEventListener('click', () => {
      // Only the comparison goes to paper while it is printed.
      document.body.classList.add('printing-comparison');
      window.addEventListener(
        'afterprint',
        () => {
          document.body.classList.remove('printing-comparison');
        },
        { once: true },
      );
      window.print();
    });
  }

  private async open(opener: HTMLElement): Promise<void> {
    this.say('');
    // Focus on the top: "Kapat" at the foot of a long comparison would scroll the dialog down.
    openDialog(overlayId, 'scenarioCompareCloseBtn', opener);
    await this.refresh(null);
    requireById(overlayId).scrollTop = 0;
  }

  private async refresh(alsoChecked: string | null): Promise<void> {
    const checked = new Set(this.checkedKeys());
    try {
      this.scenarios = await this.store.list();
    } catch (failure) {
      this.scenarios = [];
      this.say(`Kayıtlı senaryolar okunamadı: ${messageOf(failure)}`);
    }
    if (checked.size === 0) {
      // A first look compares the screen with the newest saved calculation.
      checked.add(workingKey);
      const newest = [...this.scenarios].sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : -1))[0];
      if (newest !== undefined) checked.add(newest.id);
    }
    if (alsoChecked !== null && checked.size < maxColumns) checked.add(alsoChecked);
    this.choices.replaceChildren(
      this.choice(workingKey, workingName, 'şu an ekrandaki hesap', checked.has(workingKey)),
      ...this.scenarios.map((scenario) => {
        const item = document.createElement('div');
        item.className = 'scenario-compare-item';
        item.dataset.id = scenario.id;
        item.append(
          this.choice(
            scenario.id,
            scenario.name,
            `kayıt: ${formatLongDate(scenario.updatedAt.slice(0, 10))}`,
            checked.has(scenario.id),
          ),
          this.actionsOf(scenario),
        );
        return item;
      }),
    );
    this.draw();
  }

  private choice(key: string, name: string, note: string, checked: boolean): HTMLElement {
    const label = document.createElement('label');
    label.className = 'scenario-compare-choice';
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.value = key;
    box.checked = checked;
    const text = document.createElement('span');
    text.textContent = name;
    const small = document.createElement('small');
    small.textContent = note;
    label.append(box, text, small);
    return label;
  }

  /** "Adını Değiştir" and "Sil" beside a saved calculation. */
  private actionsOf(scenario: Scenario): HTMLElement {
    const actions = document.createElement('span');
    actions.className = 'scenario-compare-actions';
    const rename = document.createElement('button');
    rename.type = 'button';
    rename.className = 'scenario-action';
    rename.textContent = 'Adını Değiştir';
    rename.setAttribute('aria-label', `“${scenario.name}” adını değiştir`);
    rename.addEventListener('click', () => {
      this.startRename(scenario, actions);
    });
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.className = 'scenario-action danger';
    remove.textContent = 'Sil';
    remove.setAttribute('aria-label', `“${scenario.name}” senaryosunu sil`);
    // A second click confirms: a calculation is gone for good once deleted.
    remove.addEventListener('click', () => {
      if (remove.dataset.confirm !== 'true') {
        remove.dataset.confirm = 'true';
        remove.textContent = 'Silinsin mi? Evet';
        this.say(`“${scenario.name}” silinecek; onaylamak için yeniden basın.`);
        return;
      }
      void this.removeScenario(scenario);
    });
    actions.append(rename, remove);
    return actions;
  }

  private startRename(scenario: Scenario, actions: HTMLElement): void {
    const field = document.createElement('input');
    field.type = 'text';
    field.maxLength = 60;
    field.value = scenario.name;
    field.className = 'scenario-compare-rename';
    field.setAttribute('aria-label', `“${scenario.name}” için yeni ad`);
    const save = document.createElement('button');
    save.type = 'button';
    save.className = 'scenario-action';
    save.textContent = 'Kaydet';
    const cancel = document.createElement('button');
    cancel.type = 'button';
    cancel.className = 'scenario-action';
    cancel.textContent = 'Vazgeç';
    const restore = (): void => {
      actions.replaceWith(this.actionsOf(scenario));
    };
    save.addEventListener('click', () => {
      void this.renameScenario(scenario, field.value, field);
    });
    cancel.addEventListener('click', restore);
    field.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        event.preventDefault();
        void this.renameScenario(scenario, field.value, field);
      } else if (event.key === 'Escape') {
        // Escape leaves the renaming, not the dialog.
        event.preventDefault();
        event.stopPropagation();
        restore();
      }
    });
    actions.replaceChildren(field, save, cancel);
    field.focus();
    field.select();
  }

  private async renameScenario(
    scenario: Scenario,
    typed: string,
    field: HTMLElement,
  ): Promise<void> {
    const name = typed.trim();
    if (!isScenarioName(name)) {
      this.say('Senaryo adı 1 ile 60 karakter arasında olmalı.');
      field.focus();
      return;
    }
    if (this.scenarios.some((other) => other.id !== scenario.id && other.name === name)) {
      this.say(`“${name}” adlı bir senaryo zaten var. Başka bir ad yazın.`);
      field.focus();
      return;
    }
    try {
      const saved = await this.store.save(scenario.id, name, scenario.payload);
      await this.refresh(null);
      this.say(`“${scenario.name}” artık “${saved.name}” adını taşıyor.`);
    } catch (failure) {
      this.say(`Senaryo adı değiştirilemedi: ${messageOf(failure)}`);
    }
  }

  private async removeScenario(scenario: Scenario): Promise<void> {
    try {
      await this.store.remove(scenario.id);
      await this.refresh(null);
      this.say(`“${scenario.name}” silindi.`);
    } catch (failure) {
      this.say(`Senaryo silinemedi: ${messageOf(failure)}`);
    }
  }

  private checkedKeys(): string[] {
    return [
      ...this.choices.querySelectorAll<HTMLInputElement>('input[type="checkbox"]:checked'),
    ].map((box) => box.value);
  }

  private draw(): void {
    const keys = this.checkedKeys();
    // More than four columns no longer fit a page: the rest wait until one is unticked.
    for (const box of this.choices.querySelectorAll<HTMLInputElement>('input[type="checkbox"]')) {
      box.disabled = !box.checked && keys.length >= maxColumns;
    }
    if (keys.length < 2) {
      this.table.replaceChildren();
      this.say(
        this.scenarios.length === 0
          ? 'Henüz kayıtlı senaryo yok. Ekrandaki değerleri bir adla kaydedin; değerleri değiştirip yeniden kaydederek karşılaştırın.'
          : 'Karşılaştırmak için en az iki hesap seçin.',
      );
      return;
    }
    const base = initialCostingStandards();
    const columns = keys.flatMap((key) => {
      if (key === workingKey)
        return [{ name: workingName, values: cloneStandards(this.state.values) }];
      const scenario = this.scenarios.find((entry) => entry.id === key);
      return scenario === undefined
        ? []
        : [{ name: scenario.name, values: mergeStandards(storedValues(scenario.payload), base) }];
    });
    this.table.replaceChildren(tableContent(comparisonTable(columns)));
  }

  private async saveWorking(): Promise<void> {
    const name = this.name.value.trim();
    if (!isScenarioName(name)) {
      this.say('Senaryo adı 1 ile 60 karakter arasında olmalı.');
      this.name.focus();
      return;
    }
    if (this.scenarios.some((scenario) => scenario.name === name)) {
      this.say(`“${name}” adlı bir senaryo zaten var. Başka bir ad yazın.`);
      this.name.focus();
      return;
    }
    try {
      const saved = await this.store.save(this.newId(), name, scenarioPayload(this.state));
      this.name.value = '';
      await this.refresh(saved.id);
      this.say(`“${saved.name}” kaydedildi ve karşılaştırmaya eklendi.`);
    } catch (failure) {
      this.say(`Senaryo kaydedilemedi: ${messageOf(failure)}`);
    }
  }

  private say(text: string): void {
    this.status.textContent = text;
  }
}
