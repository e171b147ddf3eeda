// Texts of the browser's in-page notification cards.
import { notificationCardMessages } from '../cards/messages';

export const browserNotificationMessages = {
  ...notificationCardMessages,
  storageUnavailable: 'ذخیره‌سازی اعلان‌های مرورگر در دسترس نیست',
  stackLabel: 'اعلان‌ها',
} as const;
