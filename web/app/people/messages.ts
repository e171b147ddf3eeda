// Texts of the people directory and the user-and-group picker.
const ZWNJ = '\u200c';

export const peopleMessages = {
  unnamedPerson: 'کاربر',
  usersLoadFailed: 'خطا در دریافت لیست کاربران',
  groupsLoadFailed: `خطا در دریافت لیست گروه${ZWNJ}ها`,
  membersLoadFailed: 'خطا در دریافت لیست اعضا',
  pickerPlaceholder: 'انتخاب کاربر یا گروه...',
  pickerSearchPlaceholder: 'جستجو...',
  pickerEmpty: `نتیجه${ZWNJ}ای یافت نشد.`,
  usersGroup: 'کاربران',
  groupsGroup: `گروه${ZWNJ}ها`,
  remove: 'حذف',
  groupBadge: 'گروه',
  personBadge: 'کاربر',
} as const;
