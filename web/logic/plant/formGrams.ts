import type { FamilyId, FormValue, ProductLabel } from './catalogue';

/*
 * Grams per bird of the 1845 g standard broiler: the one table behind the whole chicken page's
 * quantities and every cutting recipe.
 *
 * How the numbers were chosen:
 * - The default forms are the published cut: Kalçalı But 750, Uçlu Kanat 175, Çorbalık 125,
 *   Kemiksiz Derisiz Göğüs 655. The remaining 140 g is no form's own loss: the page books
 *   whatever the main parts leave of the bird as breast loss.
 * - Every other leg, wing and soup form cuts the same part, so its products plus its own loss
 *   weigh what the part weighs in the default form (leg 750, wing 175, soup 125); the loss is
 *   the bone, tip or trim that form separates.
 * - A product has one weight whatever form yields it, because the page keys quantities by
 *   label: the drumstick (Baget 260) and the cooking pieces (Yemeklik 150) are joint outputs of
 *   several leg forms, and Sarma and Pirzola are the same 340 g rolled thigh sold two ways.
 * - Breast forms separate nothing of their own; skin-on is heavier and diced a little lighter
 *   than skinless, and the page's remainder rule turns the difference into breast loss.
 * - "But Yağı" comes out of no form and has no standard weight.
 */

/** Weight of the standard bird in grams, the base of the published default recipe. */
export const standardBirdGrams = 1845;

/** A product that some production form yields. */
export type FormProductLabel = Exclude<ProductLabel, 'But Yağı' | 'Kemik'>;

const productGrams: Readonly<Record<FormProductLabel, number>> = {
  'Kalçalı But': 750,
  'Spesiyal But': 560,
  'Kemiksiz But': 450,
  Sarma: 340,
  Pirzola: 340,
  'Izgara Tava': 430,
  'Kalça Kuşbaşı': 420,
  Baget: 260,
  Yemeklik: 150,
  'Uçlu Kanat': 175,
  'Karışık Kanat': 150,
  'Yaprak Kanat': 70,
  'Kök Kanat': 80,
  'Kanat Ucu': 25,
  'Kemiksiz Derili Göğüs': 700,
  'Kemiksiz Derisiz Göğüs': 655,
  'Göğüs Kuşbaşı': 640,
  Çorbalık: 125,
  Kelebek: 110,
};

const formLoss: { readonly [F in FamilyId]: Readonly<Record<FormValue<F>, number>> } = {
  // Boneless cuts lose the thigh bone (and skin for Kuşbaşı); bone-in cuts only lose trim.
  but: { whole: 0, special: 40, split: 150, sarma: 150, pirzola: 150, izgara: 60, kusbasi: 180 },
  // Yaprak + Kök drops the tip.
  wing: { whole: 0, split: 0, leafRoot: 25 },
  soup: { whole: 0, butterfly: 15 },
  breast: { skinOn: 0, skinless: 0, diced: 0 },
};

/** Grams per standard bird of every product a form yields, one value per label. */
export function defaultQuantities(): Record<FormProductLabel, number> {
  return { ...productGrams };
}

/** Grams per standard bird that the form separates to bone beside its products. */
export function formLossGrams<F extends FamilyId>(family: F, value: FormValue<F>): number {
  const losses: Readonly<Record<FormValue<F>, number>> = formLoss[family];
  return losses[value];
}
