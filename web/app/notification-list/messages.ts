// Texts of the notification bell and its list.
const Z = '\u200c';

export const notificationListMessages = {
  bell: `اعلان${Z}ها`,
  unreadCount: (count: string) => `تعداد اعلان${Z}های خوانده${Z}نشده: ${count}`,
  heading: `اعلان${Z}ها`,
  markAll: 'خواندن همه',
  loading: `در حال بارگذاری اعلان${Z}ها`,
  loadFailed: `خطا در دریافت اعلان${Z}ها`,
  empty: 'اعلانی وجود ندارد',
  emptyLine: `وقتی پیام جدید یا پاسخ دریافت کنید، اینجا نمایش داده می${Z}شود.`,
  unread: `خوانده${Z}نشده`,
  read: `خوانده${Z}شده`,
} as const;

export const ALERT_KIND_LABELS: Record<string, string> = {
  'mail.reply.received': 'پاسخ جدید',
  'mail.reminder.due': 'یادآور',
  'calendar.event.shared': `تاریخ به اشتراک گذاشته${Z}شده`,
  'chat.group.invited': 'دعوت به گفتگو',
  'chat.call.missed': `تماس ازدست${Z}رفته`,
};
export const OTHER_KIND_LABEL = 'پیام جدید';

// Titles older services sent in English.
export const LEGACY_TITLES: Record<string, [english: string, persian: string]> = {
  'mail.reminder.due': ['Reminder', 'یادآور'],
  'chat.group.invited': ['Conversation invitation', 'دعوت به گفتگو'],
  'chat.call.missed': ['Missed call', `تماس ازدست${Z}رفته`],
};
