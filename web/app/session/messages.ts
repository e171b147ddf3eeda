// What the person reads when a sign-in fails.
export const sessionMessages = {
  wrongCredentials: 'ایمیل/شماره موبایل یا رمز عبور اشتباه است.',
  invalidCode: 'کد واردشده معتبر نیست یا منقضی شده است.',
} as const;
