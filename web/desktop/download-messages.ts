export const downloadMessages = {
  downloading: (name: string) => `در حال دانلود «${name}»`,
  done: 'دانلود تمام شد',
  open: 'باز کردن',
  openFailed: 'باز کردن فایل ممکن نشد',
  failed: 'دانلود فایل ممکن نشد',
} as const;
