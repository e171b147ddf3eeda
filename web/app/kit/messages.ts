// Texts of the interface kit, the hidden labels it gives assistive technology among them.
export const kitMessages = {
  close: 'بستن',
  clearInput: 'Clear input',
  loading: 'Loading',
  sidebarTitle: 'منوی کناری',
  sidebarDescription: 'پیوندهای این بخش',
  toastRegion: 'اعلان\u200cها',

  paginationLabel: 'pagination',
  previousPage: 'صفحه قبل',
  nextPage: 'صفحه بعد',
  morePages: 'بیشتر',
  pageCaption: (total: number, itemLabel: string, page: number, totalPages: number) =>
    `${total} ${itemLabel} · صفحه ${page} از ${totalPages}`,

  tableSearchPlaceholder: 'جستجو...',
  panelSearchPlaceholder: 'جستجو…',
  clearSearch: 'پاک کردن جستجو',
  openMenu: 'باز کردن منو',

  wizardSteps: 'مراحل',
  wizardSubmit: 'ایجاد',
  wizardSubmitting: 'در حال ایجاد...',
  wizardNext: 'بعدی',
  wizardBack: 'قبلی',

  routeErrorTitle: 'مشکلی پیش آمده است',
  routeErrorText: 'در حال حاضر امکان نمایش این صفحه وجود ندارد. لطفاً دوباره تلاش کنید.',
  routeErrorRetry: 'تلاش مجدد',
  loadFailedRetry: 'تلاش مجدد',

  productName: 'QiroDesk',

  themeMenu: 'تم',
  themeLight: 'روشن',
  themeDark: 'تاریک',
  themeSystem: 'سیستم',
} as const;
