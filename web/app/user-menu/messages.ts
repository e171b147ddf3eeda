// Texts of the user menu, the release-notes sheet and the about page's controls.
const ZWNJ = '\u200c';

export const userMenuMessages = {
  fallbackName: 'کاربر',
  updateAvailableSuffix: ' — به\u200cروزرسانی موجود',
  updateTo: (version: string) => `بروزرسانی به نسخه ${version}`,
  installing: 'در حال نصب نسخه جدید…',
  account: 'حساب کاربری',
  releaseNotes: `تغییرات نسخه${ZWNJ}ها`,
  about: 'درباره QiroDesk',
  downloadDesktop: 'دانلود اپلیکیشن دسکتاپ',
  launchAtLogin: 'اجرای خودکار',
  openMenu: 'منوی کاربر',

  releaseNotesTitle: `تغییرات نسخه${ZWNJ}ها`,
  releaseNotesLine: 'آخرین تغییرات منتشر شده سیستم',
  releaseNotesFailed: 'خطا در دریافت تغییرات',
  releaseNotesEmpty: 'هنوز موردی برای تغییرات منتشر نشده است.',
} as const;
