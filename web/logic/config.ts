// Replaced at build time from environment variables of the build (see vite.config.ts).
declare const __VERIMORA_VERSION__: string;
declare const __VERIMORA_PRODUCT_PAGE_URL__: string;
declare const __VERIMORA_FEEDBACK_BASE_URL__: string;
declare const __VERIMORA_SUPPORT_EMAIL__: string;
declare const __VERIMORA_RIGHTS_NOTICE__: string;

/** The program version, the same as the host's. */
export const APP_VERSION: string = __VERIMORA_VERSION__;

/** Secure address of the product's web page; the host opens it, the page never fetches it. */
export const PRODUCT_PAGE_URL: string = __VERIMORA_PRODUCT_PAGE_URL__;

/** Base address of the makers' feedback service (the page posts to `/api/feedback` under it). */
export const FEEDBACK_BASE_URL: string = __VERIMORA_FEEDBACK_BASE_URL__;

export const SUPPORT_EMAIL: string = __VERIMORA_SUPPORT_EMAIL__;

export const RIGHTS_NOTICE: string = __VERIMORA_RIGHTS_NOTICE__;
