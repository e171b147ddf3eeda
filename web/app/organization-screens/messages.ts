// Texts of the organisation screens ("servers" in the interface).
export const orgScreenMessages = {
  setupTitle: 'اتصال به سرور',
  addServerTitle: 'افزودن سرور',
  hostStepLine: 'آدرس میزبان سازمان را وارد کنید',
  loginStepLine: 'برای اتصال به این سرور وارد حساب کاربری خود شوید',
  hostStep: 'آدرس میزبان',
  loginStep: 'ورود',
  hostLabel: 'آدرس میزبان',
  hostPlaceholder: 'example.org',
  checkHost: 'بررسی و ورود',
  invalidHost: 'لطفاً یک نام میزبان معتبر وارد کنید',
  noConfiguration: 'برای این دامنه پیکربندی پیدا نشد یا ارتباط برقرار نشد',
  lookupFailed: 'بررسی دامنه ناموفق بود. دوباره تلاش کنید.',
  backToSignIn: 'بازگشت به ورود',

  chooseServer: 'انتخاب سرور',
  addServer: 'افزودن سرور',
  deleteNamed: (title: string) => `حذف ${title}`,
  deleteServer: 'حذف سرور',
  deleteFromList: (title: string, domain: string) => `سرور «${title}» (${domain}) از لیست حذف می\u200cشود.`,
  deleteAndLeave: (title: string, domain: string) => `سرور «${title}» (${domain}) حذف می\u200cشود و به صفحه اتصال سرور منتقل می\u200cشوید.`,
  deleteWithSignIn: (title: string, domain: string) =>
    `سرور «${title}» (${domain}) از لیست حذف می\u200cشود و اطلاعات ورود ذخیره\u200cشده آن پاک می\u200cشود.`,
  cancel: 'انصراف',
  delete: 'حذف',
  deleting: 'در حال حذف…',

  servers: 'سرورها',
  switchingTitle: 'در حال تغییر سرور',
  movingTo: (title: string) => `انتقال به ${title}`,
  signOut: 'خروج',
  signOutOf: (title: string) => `خروج از ${title}`,
  signedOutOf: (title: string) => `از ${title} خارج شدید`,
  signedOut: 'با موفقیت خارج شدید',
  signOutFailed: 'خطا در خروج از سیستم',
} as const;

// Developers' texts for states the screens should never reach.
export const SERVER_CONFIG_MISSING = 'Server config is missing';
export const SERVER_CONFIG_NOT_PERSISTED = 'Failed to persist server configuration';
