// Texts of the notification cards, shared by the toast window and the browser's in-page cards.
export const notificationCardMessages = {
  incomingCall: 'تماس ورودی',
  incomingCallNamePrefix: 'تماس ورودی — ',
  secondsLeftSuffix: ' ثانیه باقی‌مانده',
  newNotificationsSuffix: ' اعلان جدید',
  declineCall: 'رد تماس',
  answerCall: 'پاسخ به تماس',
  close: 'بستن',
  dismissAll: 'پنهان کردن همه اعلان‌ها',
} as const;
