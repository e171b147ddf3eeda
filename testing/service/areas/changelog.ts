// The release notes the service publishes (GET /v1/changelog), newest first, paged by offset.
// The entries describe what this build of the client can do.
import { changelogQuerySchema, type ReleaseNote } from '../../../web/app/contracts/changelog.ts';
import { json, ProblemReply } from '../replies.ts';
import type { ServiceArea } from '../routing.ts';

const ZWNJ = '\u200c';

export const RELEASE_NOTES: readonly ReleaseNote[] = [
  {
    id: '0b0d5a7e-8f61-4c1e-9a3c-5a0b7f2f4e01',
    title: `پنل کاری و منوی کاربر`,
    version: '0.2.44',
    publishedAt: '2026-05-04T08:30:00.000Z',
    description: `نوار دسترسی سریع، پنل کناری هر بخش و منوی کاربر با تغییرات نسخه${ZWNJ}ها و صفحه درباره.`,
    highlights: [
      `نوار دسترسی سریع فشرده یا گسترده`,
      `افزودن و جابه${ZWNJ}جایی میان چند سرور`,
      `نمایش کوچک برای صفحه${ZWNJ}های باریک`,
    ],
  },
  {
    id: '5f3c2b1a-0d4e-4f6a-8b7c-9d0e1f2a3b02',
    title: 'ورود به حساب',
    version: '0.2.40',
    publishedAt: '2026-04-12T10:00:00.000Z',
    description: `ورود با نام کاربری و رمز عبور یا با کد یک${ZWNJ}بار مصرف، و تغییر رمز عبور در اولین ورود.`,
  },
];

export const changelogArea: ServiceArea = {
  name: 'changelog',
  routes: {
    'GET /v1/changelog': ({ request, url, state }) => {
      state.sessions.authenticate(request.headers.authorization);
      const query = changelogQuerySchema.safeParse(Object.fromEntries(url.searchParams));
      if (!query.success) throw new ProblemReply('VALIDATION_FAILED', { detail: query.error.issues[0]?.message ?? 'Invalid query.' });
      const { page, limit } = query.data;
      const items = RELEASE_NOTES.slice((page - 1) * limit, page * limit);
      return json({ items, pageInfo: { page, limit, total: RELEASE_NOTES.length } });
    },
  },
};
