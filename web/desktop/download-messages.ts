// Texts of downloads saved by the desktop host.
export const downloadMessages = {
  downloading: (name: string) => `در حال دانلود «${name}»`,
  finished: 'دانلود تمام شد',
  open: 'باز کردن',
  openFailed: 'باز کردن فایل ممکن نشد',
  failed: 'دانلود فایل ممکن نشد',
};
