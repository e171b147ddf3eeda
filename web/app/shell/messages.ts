// Texts of the application shell: the rail, the side panel frame, the account navigation and
// the not-found page.
const ZWNJ = '\u200c';

export const shellMessages = {
  productName: 'QiroDesk',
  quickAccess: 'دسترسی سریع',
  compact: 'فشرده',
  expanded: 'گسترده',
  openMenu: 'باز کردن منو',
  backToPanel: 'بازگشت به پنل',
  adminAccess: 'دسترسی های ادمین',
  accountNavigation: 'حساب کاربری',
  sidePanelLoading: 'در حال بارگذاری',

  notFoundCode: '404',
  notFoundTitle: 'صفحه یافت نشد',
  notFoundText: `متأسفانه صفحه${ZWNJ}ای که به دنبال آن هستید وجود ندارد یا حذف شده است.`,
  notFoundHome: 'بازگشت به صفحه اصلی',
} as const;

export const railLabels = {
  chat: 'گفتگو',
  messages: `پیام${ZWNJ}ها`,
  highlights: `هایلایت${ZWNJ}ها`,
  calendar: 'تقویم',
  stickyNote: 'استیکی',
  whiteboard: 'وایت بورد',
  files: 'فضای من',
  assistant: 'دستیار',
} as const;
