// The areas whose pages are routes of the shell, with the name each page shows.
const ZWNJ = '\u200c';

export const AREA_NAMES = {
  chat: 'گفتگو',
  messages: `پیام${ZWNJ}ها`,
  compose: 'نوشتن پیام',
  highlights: `هایلایت${ZWNJ}ها`,
  calendar: 'تقویم',
  'sticky-note': 'استیکی',
  whiteboard: 'وایت بورد',
  'whiteboard-editor': 'وایت بورد',
  'whiteboard-test': 'نمایش وایت بورد',
  files: 'فضای من',
  assistant: 'دستیار',
  'account-profile': 'پروفایل',
  'account-notifications': `مدیریت اعلان${ZWNJ}ها`,
  'account-users': 'کاربران',
  'account-groups': `گروه${ZWNJ}ها`,
  'account-templates': `قالب${ZWNJ}ها`,
  'account-highlights': 'هایلایت',
  'account-highlight-pages': `صفحه${ZWNJ}های هایلایت`,
  'account-highlight-editor': 'ویرایش صفحه هایلایت',
  'account-sessions': `نشست${ZWNJ}های فعال`,
  'account-api-keys': 'کلید API',
  'account-signatures': 'مدیریت امضاء',
  'account-encryption-keys': 'رمزنگاری',
} as const;

export type AreaKey = keyof typeof AREA_NAMES;
