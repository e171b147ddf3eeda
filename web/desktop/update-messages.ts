// Texts of the desktop update card.
export const desktopUpdateMessages = {
  cardLabel: 'به\u200cروزرسانی دسکتاپ',
  title: 'نسخه جدید موجود است',
  installingTitle: 'در حال نصب نسخه جدید…',
  close: 'بستن',
  install: 'نصب و راه\u200cاندازی مجدد',
} as const;
