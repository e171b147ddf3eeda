import { afterEach, describe, expect, test, vi } from 'vitest';
import { AVATAR_MAX_BYTES } from '../contracts/profile';
import { uploadUserAvatar } from './avatar-storage';
import { avatarFileProblem, passwordFormSchema } from './validation';

const requestTicket = vi.hoisted(() => vi.fn());
vi.mock('./profile-endpoints', () => ({
  requestUserAvatarTicket: { request: requestTicket },
  requestGroupAvatarTicket: { request: vi.fn() },
  deleteAvatarRequest: { request: vi.fn() },
}));

afterEach(() => {
  vi.restoreAllMocks();
  requestTicket.mockReset();
});

const fileOf = (size: number, type: string) => new File([new Uint8Array(size)], 'a', { type });

describe('new password', () => {
  test.each([
    ['eight Latin letters', 'abcdefgh', 'رمز عبور باید شامل حروف و اعداد باشد'],
    ['Persian letters with digits', 'سلامدنیا12', 'رمز عبور باید شامل حروف و اعداد باشد'],
    ['seven characters', 'abc1234', 'رمز عبور باید حداقل ۸ کاراکتر باشد'],
    ['letters and a digit', 'abcdefg1', null],
  ])('%s', (_name, newPassword, problem) => {
    const result = passwordFormSchema.safeParse({ currentPassword: 'x', newPassword, confirmPassword: newPassword });
    expect(result.success ? null : result.error.issues[0]?.message).toBe(problem);
  });

  test('a confirmation that differs is reported on the confirmation field', () => {
    const result = passwordFormSchema.safeParse({ currentPassword: 'x', newPassword: 'abcdefg1', confirmPassword: 'abcdefg2' });
    expect(result.error?.issues.map((issue) => [issue.path.join('.'), issue.message])).toEqual([
      ['confirmPassword', 'رمز عبور جدید با تکرار آن مطابقت ندارد'],
    ]);
  });
});

describe('avatar files', () => {
  test('exactly 5 MiB passes the page, one byte more does not', () => {
    expect(avatarFileProblem(fileOf(AVATAR_MAX_BYTES, 'image/png'))).toBeNull();
    expect(avatarFileProblem(fileOf(AVATAR_MAX_BYTES + 1, 'image/png'))).toBe('حجم فایل نباید بیشتر از ۵ مگابایت باشد');
    expect(avatarFileProblem(fileOf(10, 'application/pdf'))).toBe('لطفاً یک فایل تصویری انتخاب کنید');
  });

  test('an SVG passes the page but the upload refuses it before asking for a ticket', async () => {
    const svg = fileOf(10, 'image/svg+xml');
    expect(avatarFileProblem(svg)).toBeNull();
    expect(await uploadUserAvatar(svg)).toEqual({ ok: false, message: 'فایل باید یک تصویر باشد' });
    expect(requestTicket).not.toHaveBeenCalled();
  });

  test('a storage refusal reports its status; a lost connection says so', async () => {
    requestTicket.mockResolvedValue({ uploadUrl: 'https://s.test/u?upload=secret', method: 'PUT', headers: {}, publicUrl: 'https://s.test/u' });
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(globalThis, 'fetch').mockResolvedValueOnce(new Response('no', { status: 403 }));
    expect(await uploadUserAvatar(fileOf(4, ' Image/PNG '))).toEqual({ ok: false, message: 'خطا در آپلود تصویر: 403' });
    vi.spyOn(globalThis, 'fetch').mockRejectedValueOnce(new TypeError('Failed to fetch'));
    expect(await uploadUserAvatar(fileOf(4, 'image/png'))).toEqual({ ok: false, message: 'خطا در آپلود تصویر: ارتباط با سرور فایل برقرار نشد' });
    expect(JSON.stringify(errors.mock.calls)).not.toContain('secret');
  });
});
