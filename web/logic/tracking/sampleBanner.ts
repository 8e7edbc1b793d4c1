/** The reports page's "ÖRNEK VERİ" banner: shown only while the visible view holds sample shifts. */
import { byId } from '../dom';
import { onSectionShown } from '../frame/navigation';

const showing = { monthly: true, yearly: true };

function update(): void {
  const banner = document.querySelector<HTMLElement>('#trackingMonthlyContent .sample-banner');
  if (banner === null) return;
  const yearly = byId('yearlyReportView')?.hidden === false;
  banner.hidden = !(yearly ? showing.yearly : showing.monthly);
}

/** Tells the banner whether a view now shows sample shifts. */
export function showsSample(view: 'monthly' | 'yearly', sample: boolean): void {
  showing[view] = sample;
  update();
}

export function wireSampleBanner(): void {
  onSectionShown(update);
}
