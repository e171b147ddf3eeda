// What the person reads about organisations ("servers" in the interface).
export const organizationMessages = {
  bootstrapFailed: 'راه\u200cاندازی سازمان دسکتاپ انجام نشد',
  bootstrapNeedsAttention: 'راه\u200cاندازی سازمان دسکتاپ نیاز به توجه دارد',
  preparing: 'در حال آماده\u200cسازی سازمان\u200cها…',
  tryAgain: 'تلاش دوباره',
  switchFailed: 'تغییر سازمان انجام نشد؛ دوباره تلاش کنید',
  deleteActiveFirst: 'ابتدا به سرور دیگری بروید، سپس این سرور را حذف کنید',
  deleteFailed: 'حذف سرور انجام نشد؛ دوباره تلاش کنید',
  serverDeleted: (title: string) => `سرور ${title} حذف شد`,
} as const;
