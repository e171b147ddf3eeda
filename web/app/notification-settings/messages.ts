// Texts of the notification settings page and the user menu's mute switch.
const Z = '\u200c';

export const notificationSettingsMessages = {
  pageTitle: `مدیریت اعلان${Z}ها`,
  pageDescription: `کانال${Z}های دریافت هر نوع اعلان را انتخاب کنید.`,
  tabs: {
    organization: `اعلان${Z}های سازمان`,
    desktop: 'اپلیکیشن دسکتاپ',
    messengers: `حساب${Z}های پیام${Z}رسان`,
  },
  loadFailedToast: `خطا در بارگذاری تنظیمات اعلان${Z}ها`,
  saveFailed: `خطا در ذخیره تنظیمات اعلان${Z}ها`,
  matrixLoading: `در حال بارگذاری تنظیمات اعلان${Z}ها`,
  matrixLoadFailed: `بارگذاری تنظیمات اعلان${Z}ها ممکن نشد.`,
  retry: 'تلاش دوباره',
  kindColumn: 'نوع اعلان',
  noPolicy: '—',
  mandatory: 'ارسال این اعلان الزامی است.',
  managed: `این گزینه توسط سامانه مدیریت می${Z}شود.`,
  otherKindDescription: `تنظیم کانال${Z}های دریافت این رویداد`,
  cellLabel: (row: string, channel: string) => `${row} — ${channel}`,

  desktopBrowserOnly: 'این تنظیمات در اپلیکیشن دسکتاپ در دسترس است.',
  desktopPending: `تنظیمات اعلان${Z}های دسکتاپ به${Z}زودی در این بخش نمایش داده می${Z}شود.`,

  messengersHeading: `حساب${Z}های پیام${Z}رسان`,
  messengersLine: `بله یا تلگرام را به ربات QiroDesk متصل کنید؛ فقط اعلان${Z}هایی که پیام${Z}رسان پشتیبانی می${Z}کند ارسال می${Z}شوند.`,
  messengersLoading: `در حال بارگذاری پیام${Z}رسان${Z}ها`,
  messengersLoadFailed: `بارگذاری پیام${Z}رسان${Z}ها ممکن نشد.`,
  noneLinked: `هنوز حساب پیام${Z}رسانی متصل نشده است.`,
  linkedBadge: 'متصل',
  disabledBadge: 'غیرفعال',
  notConfigured: `این پیام${Z}رسان هنوز در سرور پیکربندی نشده است.`,
  connect: 'اتصال',
  enableLabel: (label: string) => `فعال${Z}سازی ${label}`,
  chatId: 'شناسه گفتگو:',
  disconnect: 'قطع اتصال',
  disconnected: (label: string) => `اتصال ${label} قطع شد`,
  disconnectFailed: 'خطا در قطع اتصال',
  linkGone: 'این اتصال دیگر برقرار نیست',
  updateFailed: `خطا در به${Z}روزرسانی`,

  linkTitle: (label: string) => `اتصال ${label}`,
  linkDescription: 'کد را با گوشی اسکن کنید یا روی «باز کردن» بزنید. سپس دکمه Start را در ربات بزنید.',
  linkWaiting: 'در انتظار اتصال…',
  linkOpen: (label: string) => `باز کردن ${label}`,
  linkCopy: 'کپی لینک',
  linkCopied: 'کپی شد',
  linkLoading: 'در حال دریافت کد اتصال',
  linkDone: 'اتصال برقرار شد.',
  close: 'بستن',

  mute: `خاموشی اعلان${Z}ها`,
} as const;

export const CHANNEL_TITLES: Record<string, string> = {
  'desktop-stream': 'دسکتاپ',
  'browser-stream': 'مرورگر',
  bale: 'بله',
  telegram: 'تلگرام',
  email: 'ایمیل',
  sms: 'پیامک',
};

export const EVENT_KIND_TEXTS: Record<string, { title: string; description: string }> = {
  'management.notice.created': {
    title: `اعلان${Z}های مدیریت`,
    description: `اعلان${Z}های مربوط به مدیریت سیستم، تغییرات دسترسی و به${Z}روزرسانی${Z}های مهم`,
  },
  'mail.message.received': { title: 'اعلان برای پیام جدید', description: `هنگام دریافت یک پیام پستی جدید از کانال${Z}های انتخابی مطلع شوید` },
  'mail.reply.received': { title: 'اعلان برای پاسخ جدید', description: `هنگام دریافت پاسخ پستی جدید از کانال${Z}های انتخابی مطلع شوید` },
  'mail.reminder.due': { title: 'اعلان برای یادآوری', description: `یادآوری${Z}های سررسیدشده را از کانال${Z}های انتخابی دریافت کنید` },
  'calendar.event.shared': { title: 'اعلان برای اشتراک تاریخ', description: 'هنگام اشتراک یک تاریخ با شما مطلع شوید' },
  'chat.message.received': { title: 'پیام جدید در گفتگو', description: `هنگام دریافت پیام جدید در گفتگوها از کانال${Z}های انتخابی مطلع شوید` },
  'chat.message.mentioned': { title: 'منشن و اشاره در گفتگو', description: `هنگامی که کاربری در پیام${Z}ها به شما اشاره می${Z}کند مطلع شوید` },
  'chat.thread.replied': { title: `پاسخ در رشته${Z}گفتگو (ترد)`, description: `هنگام ارسال پاسخ جدید در رشته${Z}گفتگوهای مرتبط با شما` },
  'chat.group.invited': { title: 'دعوت به گفتگو یا گروه', description: `هنگامی که به گفتگو یا گروه جدیدی دعوت می${Z}شوید مطلع شوید` },
  'chat.call.rang': { title: 'تماس ورودی', description: 'هنگام برقراری تماس صوتی یا تصویری ورودی مطلع شوید' },
  'chat.call.missed': { title: 'تماس از دست رفته', description: `اطلاع${Z}رسانی تماس${Z}های صوتی یا تصویری که پاسخ داده نشده${Z}اند` },
};

export const EVENT_LABEL_TITLES: Record<string, string> = {
  'New mail message': 'اعلان برای پیام جدید',
  'Mail reply': 'اعلان برای پاسخ جدید',
  'Mail reminder': 'اعلان برای یادآوری',
  'Shared calendar event': `اشتراک${Z}گذاری رویداد تقویم`,
  'Chat message': 'پیام جدید در گفتگو',
  'Chat mention': 'منشن و اشاره در گفتگو',
  'Thread reply': `پاسخ در رشته${Z}گفتگو (ترد)`,
  'Conversation invitation': 'دعوت به گفتگو یا گروه',
  'Incoming call': 'تماس ورودی',
  'Missed call': 'تماس از دست رفته',
  'Management notice': `اعلان${Z}های مدیریت`,
};

export const MESSENGER_TEXTS = {
  bale: { label: 'بله', description: `دریافت اعلان${Z}های پشتیبانی${Z}شده در پیام${Z}رسان بله`, colour: '#25B15E' },
  telegram: { label: 'تلگرام', description: `دریافت اعلان${Z}های پشتیبانی${Z}شده در تلگرام`, colour: '#229ED9' },
} as const;
