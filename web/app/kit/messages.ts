// Texts of the interface kit. Persian texts are the interface's; the English ones are the
// hidden labels the kit gives assistive technology.
export const kitMessages = {
  close: 'Close',
  clearInput: 'Clear input',
  loading: 'Loading',
  sidebarTitle: 'Sidebar',
  sidebarDescription: 'Displays the mobile sidebar.',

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

  productName: 'QiroDesk',

  themeMenu: 'تم',
  themeLight: 'روشن',
  themeDark: 'تاریک',
  themeSystem: 'سیستم',
} as const;
