// Texts of the application shell: the rail, the side panel frame, the account navigation and
// the not-found page.
import { AREA_NAMES } from '../areas/area-catalogue';

const ZWNJ = '\u200c';

export const shellMessages = {
  productName: 'QiroDesk',
  quickAccess: 'دسترسی سریع',
  compact: 'فشرده',
  expanded: 'گسترده',
  openMenu: 'باز کردن منو',
  backToPanel: 'بازگشت به پنل',
  adminAccess: `دسترسی${ZWNJ}های ادمین`,
  accountNavigation: 'حساب کاربری',
  sidePanelLoading: 'در حال بارگذاری',

  notFoundCode: '404',
  notFoundTitle: 'صفحه یافت نشد',
  notFoundText: `متأسفانه صفحه${ZWNJ}ای که به دنبال آن هستید وجود ندارد یا حذف شده است.`,
  notFoundHome: 'بازگشت به صفحه اصلی',
} as const;

// The rail names each area as its pages do.
export const railLabels = {
  chat: AREA_NAMES.chat,
  messages: AREA_NAMES.messages,
  highlights: AREA_NAMES.highlights,
  calendar: AREA_NAMES.calendar,
  stickyNote: AREA_NAMES['sticky-note'],
  whiteboard: AREA_NAMES.whiteboard,
  files: AREA_NAMES.files,
  assistant: AREA_NAMES.assistant,
} as const;
