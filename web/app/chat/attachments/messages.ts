// Texts of message attachments and the media viewer.
export const attachmentMessages = {
  retry: 'تلاش مجدد',
  remove: 'حذف',
  cancelUpload: 'لغو بارگذاری',
  download: 'دانلود',
  zoomOut: 'کوچک\u200cنمایی',
  fitPage: 'اندازه صفحه',
  zoomIn: 'بزرگ\u200cنمایی',
  close: 'بستن',
  previous: 'قبلی',
  next: 'بعدی',
  zoomImageIn: 'بزرگ\u200cنمایی تصویر',
  zoomImageOut: 'کوچک\u200cنمایی تصویر',
  viewer: 'نمایشگر پیوست',
  more: (count: number) => `+${count}`,
  fallbackName: 'download',
};
