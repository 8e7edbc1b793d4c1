import { messageOf } from '../failure';
import { requireById } from '../dom';
import type { Scenario } from '../host/commands';
import { isScenarioName } from './scenarioName';
import { cloneStandards, type StandardsState } from '../plant/standards';
import type { ScenarioStore } from './scenarioStore';

const payloadVersion = 1;

/** What a saved calculation holds: the working values of the three costing pages. */
export function scenarioPayload(state: StandardsState): object {
  return { version: payloadVersion, values: cloneStandards(state.values) };
}

/** The costing values a saved calculation holds, as stored (read through `mergeStandards`). */
export function storedValues(payload: object): unknown {
  return 'values' in payload ? payload.values : undefined;
}

/**
 * The whole chicken page's saved-calculation panel: save the working values under a name, open
 * or delete a saved one. Saving under a name that exists asks first: a second "Kaydet" with the
 * same name overwrites it.
 */
export class ScenarioPanel {
  private scenarios: Scenario[] = [];
  private overwriteAsked: string | null = null;
  private readonly name = requireById('scenarioName', HTMLInputElement);
  private readonly select = requireById('scenarioSelect', HTMLSelectElement);
  private readonly message = requireById('saveMessage');

  constructor(
    private readonly store: ScenarioStore,
    private readonly state: StandardsState,
    private readonly newId: () => string = () => crypto.randomUUID(),
  ) {}

  wire(): void {
    requireById('saveBtn').addEventListener('click', () => {
      void this.save();
    });
    requireById('loadBtn').addEventListener('click', () => {
      this.open();
    });
    requireById('deleteBtn').addEventListener('click', () => {
      void this.remove();
    });
    this.name.addEventListener('input', () => {
      this.overwriteAsked = null;
    });
  }

  async refresh(selectId = this.select.value): Promise<void> {
    try {
      this.scenarios = await this.store.list();
    } catch (failure) {
      this.say(`Kayıtlı senaryolar okunamadı: ${messageOf(failure)}`);
      return;
    }
    const first = this.select.options[0];
    this.select.replaceChildren(...(first === undefined ? [] : [first]));
    for (const scenario of this.scenarios) {
      this.select.append(new Option(scenario.name, scenario.id));
    }
    this.select.value = this.scenarios.some((scenario) => scenario.id === selectId) ? selectId : '';
  }

  private async save(): Promise<void> {
    const name = this.name.value.trim();
    if (!isScenarioName(name)) {
      this.say('Senaryo adı 1 ile 60 karakter arasında olmalı.');
      return;
    }
    const existing = this.scenarios.find((scenario) => scenario.name === name);
    if (existing !== undefined && this.overwriteAsked !== name) {
      this.overwriteAsked = name;
      this.say(`“${name}” adlı bir senaryo var. Üzerine yazmak için Kaydet'e yeniden basın.`);
      return;
    }
    this.overwriteAsked = null;
    try {
      const saved = await this.store.save(
        existing?.id ?? this.newId(),
        name,
        scenarioPayload(this.state),
      );
      this.name.value = saved.name;
      await this.refresh(saved.id);
      this.say(`“${saved.name}” kaydedildi.`);
    } catch (failure) {
      this.say(`Senaryo kaydedilemedi: ${messageOf(failure)}`);
    }
  }

  private selected(): Scenario | undefined {
    const chosen = this.scenarios.find((scenario) => scenario.id === this.select.value);
    if (chosen === undefined) this.say('Önce kayıtlı bir senaryo seçin.');
    return chosen;
  }

  private open(): void {
    const chosen = this.selected();
    if (chosen === undefined) return;
    this.state.openWorking(storedValues(chosen.payload));
    this.name.value = chosen.name;
    this.say(`“${chosen.name}” açıldı.`);
  }

  private async remove(): Promise<void> {
    const chosen = this.selected();
    if (chosen === undefined) return;
    try {
      await this.store.remove(chosen.id);
      await this.refresh('');
      this.say(`“${chosen.name}” silindi.`);
    } catch (failure) {
      this.say(`Senaryo silinemedi: ${messageOf(failure)}`);
    }
  }

  private say(text: string): void {
    this.message.textContent = text;
  }
}
