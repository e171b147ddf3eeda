// Texts of the assistant page.
const Z = '\u200c';

export const assistantMessages = {
  newSessionTitle: 'نشست جدید',
  answer: `ماژول دستیار در حال توسعه است و به${Z}زودی به Qiro اضافه می${Z}شود. سخت در تلاشیم تا در اولین فرصت این ماژول قابل استفاده شود.`,
  cancelled: 'این درخواست لغو شد.',
  emptyPrompt: '(بدون توضیح)',

  noSessionTitle: 'نشستی انتخاب نشده',
  noSessionText: 'از سایدبار یک نشست باز کنید یا نشست جدید بسازید.',
  newSession: 'نشست جدید',
  welcomeTitle: 'چطور کمکتان کنم؟',
  welcomeText: `درخواست را بنویسید یا از پیشنهادهای زیر شروع کنید.`,

  promptLabel: 'متن درخواست',
  promptPlaceholder: 'درخواست را بنویسید…',
  stop: 'توقف',
  enqueue: 'افزودن به صف',

  reasoning: 'Reasoning',
  phrases: ['در حال فکر کردن', 'در حال جستجو', 'در حال استدلال', 'در حال نوشتن'],

  sessionsLabel: `نشست${Z}ها`,
  noSessions: 'نشستی نیست',
} as const;
