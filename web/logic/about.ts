import { FEEDBACK_BASE_URL, SUPPORT_EMAIL } from './config';
import { requireById } from './dom';
import { closeDialog, dialogOpener, isDialogOpen, onDismiss, openDialog } from './frame/dialogs';
import {
  FEEDBACK_MIN_LENGTH,
  buildFeedbackBody,
  feedbackCounterText,
  feedbackEndpoint,
  isFeedbackAccepted,
} from './feedback';

const mailSubject = 'Verimora PRO İletişim';
const sendingText = 'Gönderiliyor…';
const successText = 'Geri bildiriminiz alındı. Teşekkür ederiz.';
const failureText = 'Gönderilemedi. İnternet bağlantınızı kontrol edip tekrar deneyin.';
const copiedText = 'E-posta adresi panoya kopyalandı.';
const copyFailedText = 'Adres kopyalanamadı; lütfen elle seçip kopyalayın.';

function fillSupportAddress(): void {
  const emailLink = requireById('aboutEmailLink', HTMLAnchorElement);
  emailLink.href = `mailto:${SUPPORT_EMAIL}`;
  emailLink.textContent = SUPPORT_EMAIL;
  requireById('aboutWriteEmailLink', HTMLAnchorElement).href =
    `mailto:${SUPPORT_EMAIL}?subject=${encodeURIComponent(mailSubject)}`;
}

// Older web views without the Clipboard API still copy a selected field.
function copyBySelection(text: string): boolean {
  const field = document.createElement('textarea');
  field.value = text;
  field.setAttribute('readonly', '');
  field.style.position = 'fixed';
  field.style.left = '-9999px';
  document.body.append(field);
  field.select();
  let copied: boolean;
  try {
    // The only copy path left when the Clipboard API is refused.
    // eslint-disable-next-line @typescript-eslint/no-deprecated
    copied = document.execCommand('copy');
  } catch {
    copied = false;
  }
  field.remove();
  return copied;
}

async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return copyBySelection(text);
  }
}

function wireCopyButton(): void {
  const status = requireById('aboutCopyStatus');
  const copyButton = requireById('aboutCopyEmailBtn');
  copyButton.addEventListener('click', () => {
    void copyText(SUPPORT_EMAIL).then((copied) => {
      status.textContent = copied ? copiedText : copyFailedText;
      // The copy fallback moves focus to its field; bring it back.
      if (!copyButton.contains(document.activeElement)) copyButton.focus();
    });
  });
}

function checkedCategory(form: HTMLFormElement): HTMLInputElement | null {
  return form.querySelector<HTMLInputElement>('input[name="feedbackCategory"]:checked');
}

function firstVersionLabel(): string {
  return document.querySelector('[data-app-version]')?.textContent ?? '';
}

function wireFeedback(): void {
  const aboutOverlayId = 'aboutOverlay';
  const overlayId = 'feedbackOverlay';
  const form = requireById('feedbackForm', HTMLFormElement);
  const message = requireById('feedbackMessage', HTMLTextAreaElement);
  const email = requireById('feedbackEmail', HTMLInputElement);
  const website = requireById('feedbackWebsite', HTMLInputElement);
  const counter = requireById('feedbackCount');
  const status = requireById('feedbackStatus');
  const submitButton = requireById('feedbackSubmitBtn', HTMLButtonElement);
  const openButton = requireById('openFeedbackBtn');

  const updateCounter = (): void => {
    counter.textContent = feedbackCounterText(message.value);
  };

  // minlength only judges typed edits; this also covers values set by script.
  const checkMessageLength = (): void => {
    const length = message.value.length;
    message.setCustomValidity('');
    if (length > 0 && length < FEEDBACK_MIN_LENGTH && !message.validity.tooShort) {
      message.setCustomValidity(
        `Lütfen en az ${String(FEEDBACK_MIN_LENGTH)} karakter yazın (şu an ${String(length)}).`,
      );
    }
  };

  // The form takes the about dialog's place; closing it brings the about dialog back, which
  // still hands the focus to whatever opened it.
  let aboutOpener: HTMLElement | undefined;
  const open = (): void => {
    aboutOpener = dialogOpener(aboutOverlayId);
    closeDialog(aboutOverlayId, { restoreFocus: false, force: true });
    status.textContent = '';
    openDialog(overlayId, checkedCategory(form) ?? submitButton, openButton);
  };

  const close = (): void => {
    if (!isDialogOpen(overlayId)) return;
    closeDialog(overlayId, { restoreFocus: false });
    openDialog(aboutOverlayId, openButton, aboutOpener);
  };

  openButton.addEventListener('click', open);
  requireById('feedbackCloseBtn').addEventListener('click', close);
  requireById('feedbackCancelBtn').addEventListener('click', close);
  onDismiss(overlayId, close);

  message.addEventListener('input', () => {
    updateCounter();
    checkMessageLength();
  });

  // The submit event fires only after the form's own checks have passed.
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (submitButton.disabled) return;
    const body = buildFeedbackBody({
      category: checkedCategory(form)?.value ?? 'bug',
      message: message.value,
      email: email.value,
      website: website.value,
      versionLabel: firstVersionLabel(),
    });
    submitButton.disabled = true;
    status.classList.remove('success');
    status.textContent = sendingText;
    void send(JSON.stringify(body)).then((accepted) => {
      if (accepted) {
        form.reset();
        message.setCustomValidity('');
        updateCounter();
        status.textContent = successText;
        status.classList.add('success');
      } else {
        status.textContent = failureText;
      }
      submitButton.disabled = false;
    });
  });

  updateCounter();
}

async function send(body: string): Promise<boolean> {
  try {
    const response = await fetch(feedbackEndpoint(FEEDBACK_BASE_URL), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body,
    });
    return isFeedbackAccepted(response.ok, await response.text());
  } catch {
    return false;
  }
}

/** The about dialog's support rows and the feedback dialog it leads to. */
export function wireAboutAndFeedback(): void {
  fillSupportAddress();
  wireCopyButton();
  wireFeedback();
}
