// Texts of the browser's in-page notification cards.
export const browserNotificationMessages = {
  storageUnavailable: 'ذخیره‌سازی اعلان‌های مرورگر در دسترس نیست',
  stackLabel: 'اعلان‌ها',
  incomingCall: 'تماس ورودی',
  incomingCallNamePrefix: 'تماس ورودی — ',
  secondsLeftSuffix: ' ثانیه باقی‌مانده',
  newNotificationsSuffix: ' اعلان جدید',
  declineCall: 'رد تماس',
  answerCall: 'پاسخ به تماس',
  close: 'بستن',
  dismissAll: 'پنهان کردن همه اعلان‌ها',
} as const;
