// What a person reads for a failed call: one text per service error code, and two for failures
// without a recognised code.
import type { ErrorCode } from './problem-details';

export const ERROR_CODE_MESSAGES: Readonly<Record<ErrorCode, string>> = {
  VALIDATION_FAILED: 'اطلاعات واردشده معتبر نیست. موارد مشخص\u200cشده را اصلاح کنید.',
  MALFORMED_REQUEST: 'درخواست به\u200cدرستی ارسال نشد. لطفاً دوباره تلاش کنید.',
  PAYLOAD_TOO_LARGE: 'حجم اطلاعات ارسالی بیش از اندازهٔ مجاز است.',
  UNPROCESSABLE: 'انجام این درخواست ممکن نیست؛ اطلاعات واردشده با هم سازگار نیستند.',
  UNAUTHENTICATED: 'برای ادامه باید وارد حساب کاربری خود شوید.',
  TOKEN_EXPIRED: 'نشست شما منقضی شده است. لطفاً دوباره وارد شوید.',
  SESSION_REVOKED: 'نشست شما پایان یافته است. لطفاً دوباره وارد شوید.',
  FORBIDDEN: 'شما اجازهٔ انجام این کار را ندارید.',
  PASSWORD_CHANGE_REQUIRED: 'برای ادامه باید رمز عبور را عوض کنید.',
  NOT_FOUND: 'موردی که به دنبال آن بودید پیدا نشد.',
  GONE: 'این مورد دیگر در دسترس نیست.',
  CONFLICT: 'این مورد از قبل وجود دارد.',
  VERSION_CONFLICT: 'این مورد در جای دیگری تغییر کرده است. نسخهٔ تازه را ببینید و دوباره ذخیره کنید.',
  IDEMPOTENCY_MISMATCH: 'این درخواست پیش\u200cتر با اطلاعات دیگری ثبت شده است. لطفاً از نو تلاش کنید.',
  RATE_LIMITED: 'تعداد درخواست\u200cهای شما بیش از حد مجاز است. کمی بعد دوباره تلاش کنید.',
  QUOTA_EXCEEDED: 'سهمیهٔ شما به پایان رسیده است.',
  INTERNAL_ERROR: 'خطایی در سرور رخ داد. لطفاً کمی بعد دوباره تلاش کنید.',
  SERVICE_UNAVAILABLE: 'سرویس در حال حاضر در دسترس نیست. لطفاً کمی بعد دوباره تلاش کنید.',
  NOT_IMPLEMENTED: 'این قابلیت هنوز فعال نشده است.',
};

export const UNEXPECTED_ERROR_MESSAGE = 'خطای پیش\u200cبینی\u200cنشده\u200cای رخ داد. لطفاً دوباره تلاش کنید.';
export const NETWORK_ERROR_MESSAGE = 'ارتباط با سرور برقرار نشد. اتصال اینترنت خود را بررسی کنید.';
// Sign-in and discovery give up after a time limit, and say so.
export const TIMEOUT_ERROR_MESSAGE = 'سرور در زمان مقرر پاسخ نداد. لطفاً دوباره تلاش کنید.';
