// Texts of the calendar page, its dialogs and its sidebar.
const Z = '\u200c';

export const calendarMessages = {
  pageLabel: 'تقویم',
  previousMonth: 'ماه قبل',
  nextMonth: 'ماه بعد',
  addPersonalDate: 'افزودن تاریخ شخصی',

  orgEventsHeading: `رویدادهای سازمان`,
  addOrgEvent: 'افزودن رویداد',
  noOrgEvents: 'رویدادی ثبت نشده است',
  occasionsHeading: `مناسبت${Z}های این ماه`,
  noOccasions: 'مناسبتی برای این ماه ثبت نشده است',
  editOrgEvent: 'ویرایش رویداد',
  deleteOrgEvent: 'حذف رویداد',
  loadingList: 'در حال بارگذاری',

  orgDialogAddTitle: 'افزودن رویداد',
  orgDialogEditTitle: 'ویرایش رویداد',
  datePrefix: 'تاریخ: ',
  orgTitleLabel: 'عنوان رویداد',
  holidayLabel: 'تعطیل رسمی',
  yearlyLabel: 'تکرار سالانه',
  orgSubmitAdd: 'ثبت رویداد',
  saveChanges: 'ذخیره تغییرات',
  cancel: 'انصراف',
  delete: 'حذف',
  orgTitleRequired: 'عنوان رویداد الزامی است',
  orgCreated: 'رویداد با موفقیت ثبت شد',
  orgUpdated: 'رویداد با موفقیت ویرایش شد',
  orgDeleteTitle: 'حذف رویداد',
  orgDeleteText: `این رویداد برای همه اعضای سازمان حذف می${Z}شود و قابل بازگردانی نیست.`,
  orgDeleted: 'رویداد حذف شد',
  orgCreateFailed: 'خطا در ثبت رویداد',
  orgUpdateFailed: 'خطا در ویرایش رویداد',
  orgDeleteFailed: 'خطا در حذف رویداد',

  personalNew: 'رویداد شخصی',
  personalEdit: 'ویرایش رویداد شخصی',
  emojiLabel: 'ایموجی',
  personalTitleLabel: 'عنوان',
  personalTitlePlaceholder: 'مثلاً تولد مامان',
  personalSubmitAdd: 'ثبت تاریخ',
  personalTitleRequired: 'عنوان تاریخ الزامی است',
  personalEmojiRequired: 'انتخاب ایموجی الزامی است',
  personalCreated: 'رویداد ثبت شد',
  personalUpdated: 'رویداد ویرایش شد',
  personalDeleteTitle: 'حذف تاریخ',
  personalDeleteText: `این تاریخ برای شما و همه کسانی که با آن${Z}ها به اشتراک گذاشته${Z}اید حذف می${Z}شود و قابل بازگردانی نیست.`,
  personalDeleted: 'تاریخ حذف شد',
  personalCreateFailed: 'خطا در ثبت تاریخ',
  personalUpdateFailed: 'خطا در ویرایش تاریخ',
  personalDeleteFailed: 'خطا در حذف تاریخ',

  noteHeading: 'یادداشت',
  notesFailed: `یادداشت${Z}های این ماه بارگذاری نشد. صفحه را دوباره باز کنید.`,
  noteDot: 'یادداشت دارد',
  noteChangedElsewhere: `یادداشت این روز در جای دیگری هم تغییر کرده بود؛ هر دو متن نگه داشته شد.`,

  sidebarTitle: 'رویدادهای پیش رو',
  todayPrefix: 'امروز، ',
  nothingAhead: 'رویدادی در پیش نیست',
} as const;

// The emoji of the personal-date grid, in order; the joined sequences keep their zero-width joiners.
export const PERSONAL_EMOJI = [
  '🎂', '🎉', '🎊', '🥳', '🎁', '🎈', '🪅', '🎄', '🎃', '🎆', '❤️', '🖤', '💕', '💖', '💝', '💗', '🩷', '💔',
  '💋', '👶', '👨\u200d👩\u200d👧', '👫', '🤰', '👰', '🤵', '👪', '🧑\u200d🍼', '💼', '📊', '📈', '📅', '🗓️', '📝', '✅',
  '📌', '🎯', '⏰', '🏢', '💻', '📧', '📞', '🤝', '📋', '🗂️', '💡', '🔔', '⚙️', '🎓', '📚', '✏️', '🏫', '🧪',
  '🔬', '📖', '🏥', '💊', '🏋️', '🧘', '🏃', '🩺', '❤️\u200d🩹', '✈️', '🚗', '🏖️', '🗺️', '🧳', '🏕️', '⛷️', '🚂', '🍕',
  '🍰', '☕', '🍽️', '🥂', '🍾', '🌸', '🌹', '🌻', '🍀', '🌈', '☀️', '⭐', '🌙', '❄️', '⚽', '🎮', '🎬', '🎵',
  '🎨', '📷', '🏆', '🎸', '🚀', '💎', '👑', '🔥', '✨', '💯', '⚡', '🙏', '🎗️', '🕊️',
] as const;
