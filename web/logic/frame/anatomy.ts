import { escapeHtml } from '../formats';

// Markup of the parts every page shares, so page templates only describe what differs.

/** Colour role of a numbered step panel. */
export type StepRole = 'input' | 'products' | 'expense' | 'result' | 'daily';

export interface HeroOptions {
  eyebrow: string;
  title: string;
  lead: string;
  /** Accessible label of the toolbar. */
  toolbarLabel: string;
  /** Management pages get an empty command bar that receives the standards actions. */
  commandBar?: boolean;
  /** Ready markup of the toolbar's buttons. */
  toolbar?: string;
}

export function heroMarkup(options: HeroOptions): string {
  const barClass = options.commandBar === true ? 'actions page-command-bar' : 'actions';
  return `<header class="page-hero">
  <div class="page-hero-text">
    <p class="eyebrow">${escapeHtml(options.eyebrow)}</p>
    <h1 class="page-title">${escapeHtml(options.title)}</h1>
    <p class="page-lead">${escapeHtml(options.lead)}</p>
  </div>
  <div class="${barClass}" role="toolbar" aria-label="${escapeHtml(options.toolbarLabel)}">${options.toolbar ?? ''}</div>
</header>`;
}

/** The page's error banner: hidden until it gets the class `show`. */
export function errorLineMarkup(id: string): string {
  return `<div id="${escapeHtml(id)}" class="error" role="alert"></div>`;
}

export interface StepPanelOptions {
  id?: string;
  /** Step number; omitted for a panel that is not a numbered step. */
  step?: number;
  role: StepRole;
  title: string;
  lead: string;
  /** Ready markup of the panel's content. */
  body: string;
  /** Id of the explanatory line, where a page addresses it. */
  leadId?: string;
}

export function stepPanelMarkup(options: StepPanelOptions): string {
  const id = options.id === undefined ? '' : ` id="${escapeHtml(options.id)}"`;
  const leadId = options.leadId === undefined ? '' : ` id="${escapeHtml(options.leadId)}"`;
  const step =
    options.step === undefined
      ? ''
      : `<span class="step" aria-hidden="true">${options.step}</span>`;
  return `<section${id} class="panel step-panel step-${options.role}">
  <div class="section-head">
    ${step}
    <div>
      <h2>${escapeHtml(options.title)}</h2>
      <p${leadId}>${escapeHtml(options.lead)}</p>
    </div>
  </div>
  ${options.body}
</section>`;
}

/** Content still to come: a quiet note inside an otherwise finished panel. */
export function placeholderBody(text = 'Bu bölümün alanları hazırlanıyor.'): string {
  return `<div class="panel-body placeholder-body"><p class="placeholder-note">${escapeHtml(text)}</p></div>`;
}

export function footerNoteMarkup(text: string): string {
  return `<p class="footer-note">${escapeHtml(text)}</p>`;
}

export function bottomBarMarkup(printButtonId: string): string {
  return `<div class="page-bottom-actions">
  <button id="${escapeHtml(printButtonId)}" class="button primary print-button" type="button">Yazdır / PDF</button>
</div>`;
}

/** A labelled figure card whose value starts as "—" until the first computation. */
export function figureCardMarkup(label: string, id: string, extra = ''): string {
  return `<div class="figure-card"><span class="figure-label">${label}</span><strong id="${id}" class="figure-value">—</strong>${extra}</div>`;
}

export interface ScopeFieldOptions {
  /** Name of the two radio buttons. */
  name: string;
  /** Accessible name of the choice. */
  label: string;
  /** Text of the one-piece choice. */
  singleText: string;
  /** Label of the pieces-per-carton field. */
  perCartonLabel: string;
  ids: { fields: string; count: string; perCarton: string; error: string };
}

/** "Hesaplama miktarı": one piece, or cartons × pieces per carton with its two fields. */
export function scopeFieldMarkup(options: ScopeFieldOptions): string {
  const ids = options.ids;
  return `<fieldset class="scope-field">
    <legend class="field-label">Hesaplama miktarı</legend>
    <div class="scope-options" role="radiogroup" aria-label="${escapeHtml(options.label)}">
      <label class="scope-option"><input type="radio" name="${options.name}" value="single" checked /> <span>${escapeHtml(options.singleText)}</span></label>
      <label class="scope-option"><input type="radio" name="${options.name}" value="carton" /> <span>Koli Hesabı</span></label>
    </div>
    <div id="${ids.fields}" class="carton-fields" hidden>
      <div class="field">
        <label class="field-label" for="${ids.count}">Koli sayısı</label>
        <input id="${ids.count}" type="text" inputmode="numeric" pattern="[0-9]*" maxlength="4" autocomplete="off" value="1" aria-invalid="false" />
      </div>
      <div class="field">
        <label class="field-label" for="${ids.perCarton}">${escapeHtml(options.perCartonLabel)}</label>
        <input id="${ids.perCarton}" type="text" inputmode="numeric" pattern="[0-9]*" maxlength="2" autocomplete="off" value="10" aria-invalid="false" />
      </div>
      <p id="${ids.error}" class="field-error" role="alert" hidden>Koli ve adet için pozitif tam sayı girin.</p>
    </div>
  </fieldset>`;
}
