/** A product of the catalogue; products are identified everywhere by this exact text. */
export type ProductLabel =
  | 'Kalçalı But'
  | 'Spesiyal But'
  | 'Kemiksiz But'
  | 'Sarma'
  | 'Pirzola'
  | 'Izgara Tava'
  | 'Kalça Kuşbaşı'
  | 'Baget'
  | 'Yemeklik'
  | 'But Yağı'
  | 'Uçlu Kanat'
  | 'Karışık Kanat'
  | 'Yaprak Kanat'
  | 'Kök Kanat'
  | 'Kanat Ucu'
  | 'Kemiksiz Derili Göğüs'
  | 'Kemiksiz Derisiz Göğüs'
  | 'Göğüs Kuşbaşı'
  | 'Çorbalık'
  | 'Kelebek'
  | 'Kemik';

/** Key of a catalogue group. */
export type ProductGroupId = 'but' | 'wing' | 'breast' | 'bone';

/** A family of the catalogue with its products in display order. */
export interface ProductGroup {
  readonly id: ProductGroupId;
  readonly label: string;
  readonly products: readonly ProductLabel[];
}

/** The four catalogue groups in display order. */
export const productGroups: readonly ProductGroup[] = [
  {
    id: 'but',
    label: 'But Grubu',
    products: [
      'Kalçalı But',
      'Spesiyal But',
      'Kemiksiz But',
      'Sarma',
      'Pirzola',
      'Izgara Tava',
      'Kalça Kuşbaşı',
      'Baget',
      'Yemeklik',
      'But Yağı',
    ],
  },
  {
    id: 'wing',
    label: 'Kanat Grubu',
    products: ['Uçlu Kanat', 'Karışık Kanat', 'Yaprak Kanat', 'Kök Kanat', 'Kanat Ucu'],
  },
  {
    id: 'breast',
    label: 'Göğüs Grubu',
    products: [
      'Kemiksiz Derili Göğüs',
      'Kemiksiz Derisiz Göğüs',
      'Göğüs Kuşbaşı',
      'Çorbalık',
      'Kelebek',
    ],
  },
  { id: 'bone', label: 'Fire', products: ['Kemik'] },
];

/** A family whose production form the whole chicken page lets the user choose. */
export type FamilyId = 'but' | 'wing' | 'soup' | 'breast';

/** The families in row order; scenario keys join their forms in this order. */
export const families: readonly FamilyId[] = ['but', 'wing', 'soup', 'breast'];

// One literal table, so the form value types below follow from it and cannot drift.
const formTable = {
  but: [
    {
      value: 'whole',
      optionText: 'Kalçalı But',
      products: ['Kalçalı But'],
      boneSource: 'But',
      headingDetail: 'Kalçalı But',
    },
    {
      value: 'special',
      optionText: 'Spesiyal But + Yemeklik',
      products: ['Spesiyal But', 'Yemeklik'],
      boneSource: 'But',
      headingDetail: 'Spesiyal But + Yemeklik',
    },
    {
      value: 'split',
      optionText: 'Kemiksiz But + Yemeklik',
      products: ['Kemiksiz But', 'Yemeklik'],
      boneSource: 'But',
      headingDetail: 'Kemiksiz But + Yemeklik',
    },
    {
      value: 'sarma',
      optionText: 'Baget + Sarma',
      products: ['Baget', 'Sarma'],
      boneSource: 'But',
      headingDetail: 'Baget + Sarma',
    },
    {
      value: 'pirzola',
      optionText: 'Baget + Pirzola',
      products: ['Baget', 'Pirzola'],
      boneSource: 'But',
      headingDetail: 'Baget + Pirzola',
    },
    {
      value: 'izgara',
      optionText: 'Baget + Izgara Tava',
      products: ['Baget', 'Izgara Tava'],
      boneSource: 'But',
      headingDetail: 'Baget + Izgara Tava',
    },
    {
      value: 'kusbasi',
      optionText: 'Kalça Kuşbaşı + Yemeklik',
      products: ['Kalça Kuşbaşı', 'Yemeklik'],
      boneSource: 'But',
      headingDetail: 'Kalça Kuşbaşı + Yemeklik',
    },
  ],
  wing: [
    {
      value: 'whole',
      optionText: 'Uçlu Kanat',
      products: ['Uçlu Kanat'],
      boneSource: 'Kanat',
      headingDetail: 'Uçlu Kanat',
    },
    {
      value: 'split',
      optionText: 'Karışık Kanat + Uç',
      products: ['Karışık Kanat', 'Kanat Ucu'],
      boneSource: 'Kanat',
      headingDetail: 'Karışık Kanat + Kanat Ucu',
    },
    {
      value: 'leafRoot',
      optionText: 'Yaprak + Kök Kanat',
      products: ['Yaprak Kanat', 'Kök Kanat'],
      boneSource: 'Kanat',
      headingDetail: 'Yaprak Kanat + Kök Kanat',
    },
  ],
  // Soup and breast rows share the "Göğüs Grubu" heading, which shows the soup form's detail.
  soup: [
    {
      value: 'whole',
      optionText: 'Çorbalık',
      products: ['Çorbalık'],
      boneSource: 'Çorbalık',
      headingDetail: 'Çorbalık ve göğüs',
    },
    {
      value: 'butterfly',
      optionText: 'Kelebek',
      products: ['Kelebek'],
      boneSource: 'Çorbalık',
      headingDetail: 'Kelebek ve göğüs',
    },
  ],
  breast: [
    {
      value: 'skinOn',
      optionText: 'Kemiksiz Derili Göğüs',
      products: ['Kemiksiz Derili Göğüs'],
      boneSource: 'Göğüs',
      headingDetail: 'Kemiksiz Derili Göğüs',
    },
    {
      value: 'skinless',
      optionText: 'Kemiksiz Derisiz Göğüs',
      products: ['Kemiksiz Derisiz Göğüs'],
      boneSource: 'Göğüs',
      headingDetail: 'Kemiksiz Derisiz Göğüs',
    },
    {
      value: 'diced',
      optionText: 'Göğüs Kuşbaşı',
      products: ['Göğüs Kuşbaşı'],
      boneSource: 'Göğüs',
      headingDetail: 'Göğüs Kuşbaşı',
    },
  ],
} as const satisfies Readonly<
  Record<
    FamilyId,
    readonly {
      value: string;
      optionText: string;
      products: readonly ProductLabel[];
      boneSource: string;
      headingDetail: string;
    }[]
  >
>;

/** The value of one of a family's forms, as in the form selector and the scenario key. */
export type FormValue<F extends FamilyId> = (typeof formTable)[F][number]['value'];

/** A way of cutting and selling one family, with the products it yields in row order. */
export interface ProductionForm<F extends FamilyId = FamilyId> {
  readonly value: FormValue<F>;
  /** Text of the form selector's option. */
  readonly optionText: string;
  readonly products: readonly ProductLabel[];
  /** Name of the line in the "Kemiğin kaynağını gör" list for the loss this form gives. */
  readonly boneSource: string;
  /** Detail text of the family's heading in the product table. */
  readonly headingDetail: string;
}

/** The forms of every family, in the order the selector offers them. */
export const productionForms: { readonly [F in FamilyId]: readonly ProductionForm<F>[] } =
  formTable;

/** One chosen form per family. */
export type FormSelection = { readonly [F in FamilyId]: FormValue<F> };

/** The forms the page starts with. */
export const defaultForms: FormSelection = {
  but: 'whole',
  wing: 'whole',
  soup: 'whole',
  breast: 'skinless',
};

/** The form of `family` named `value`, or null when the family has no such form. */
export function productionForm<F extends FamilyId>(
  family: F,
  value: string,
): ProductionForm<F> | null {
  const forms: readonly ProductionForm<F>[] = productionForms[family];
  return forms.find((form) => form.value === value) ?? null;
}

/** The chosen forms joined with "|" in family order: "whole|whole|whole|skinless". */
export function scenarioKey(selection: FormSelection): string {
  return families.map((family) => selection[family]).join('|');
}

/** The selection a scenario key names, or null unless it is four known forms in family order. */
export function parseScenarioKey(key: string): FormSelection | null {
  const [but, wing, soup, breast, ...extra] = key.split('|');
  if (extra.length > 0 || but === undefined || wing === undefined) return null;
  if (soup === undefined || breast === undefined) return null;
  const butForm = productionForm('but', but);
  const wingForm = productionForm('wing', wing);
  const soupForm = productionForm('soup', soup);
  const breastForm = productionForm('breast', breast);
  if (butForm === null || wingForm === null || soupForm === null || breastForm === null) {
    return null;
  }
  return {
    but: butForm.value,
    wing: wingForm.value,
    soup: soupForm.value,
    breast: breastForm.value,
  };
}

/** Every scenario key, the first family's form varying slowest, each family in form order. */
export function allScenarioKeys(): string[] {
  const keys: string[] = [];
  for (const but of productionForms.but) {
    for (const wing of productionForms.wing) {
      for (const soup of productionForms.soup) {
        for (const breast of productionForms.breast) {
          keys.push(
            scenarioKey({
              but: but.value,
              wing: wing.value,
              soup: soup.value,
              breast: breast.value,
            }),
          );
        }
      }
    }
  }
  return keys;
}

/**
 * The family whose forms yield `label`; "But Yağı", named by no form, is a joint output of the
 * leg forms and so belongs to `but`; "Kemik" belongs to no family.
 */
export function familyOfProduct(label: ProductLabel): FamilyId | null {
  if (label === 'But Yağı') return 'but';
  for (const family of families) {
    const forms: readonly ProductionForm[] = productionForms[family];
    if (forms.some((form) => form.products.includes(label))) return family;
  }
  return null;
}

/** Key of a backless breast sale form. */
export type BacklessModeValue = 'skinOn' | 'skinless';

/** A backless breast sale form: the product it yields and its yield in percent of the input. */
export interface BacklessMode {
  readonly value: BacklessModeValue;
  readonly label: ProductLabel;
  /** Sellable share of the input in percent; the rest is "Kemik". */
  readonly ratio: number;
}

/** The backless breast sale forms in selector order. */
export const backlessModes: readonly BacklessMode[] = [
  { value: 'skinOn', label: 'Kemiksiz Derili Göğüs', ratio: 89.87 },
  { value: 'skinless', label: 'Kemiksiz Derisiz Göğüs', ratio: 82.91 },
];

/** The mode the backless page starts with. */
export const initialBacklessMode: BacklessModeValue = 'skinOn';

/** The backless mode named `value`, or null for an unknown value. */
export function backlessMode(value: string): BacklessMode | null {
  return backlessModes.find((mode) => mode.value === value) ?? null;
}
