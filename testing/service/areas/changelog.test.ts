import { afterAll, beforeAll, expect, test } from 'vitest';
import { signInResponseSchema } from '../../../web/app/contracts/auth.ts';
import { changelogPageSchema } from '../../../web/app/contracts/changelog.ts';
import { problemDetailsSchema } from '../../../web/app/contracts/problem-details.ts';
import { startTestService, type TestService } from '../server.ts';
import { RELEASE_NOTES } from './changelog.ts';

let service: TestService;
let token: string;

beforeAll(async () => {
  service = await startTestService();
  const [user] = service.users;
  const response = await fetch(`${service.origin}/v1/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: user!.email, password: user!.password }),
  });
  token = signInResponseSchema.parse(await response.json()).accessToken;
});
afterAll(() => service?.close());

const changelog = (search: string, authorization?: string) =>
  fetch(`${service.origin}/v1/changelog${search}`, authorization ? { headers: { Authorization: authorization } } : {});

test('the release notes are listed for a signed-in person in the client contract, paged by offset', async () => {
  const response = await changelog('?page=1&limit=50', `Bearer ${token}`);
  expect(response.status).toBe(200);
  const page = changelogPageSchema.parse(await response.json());
  expect(page.items.map((note) => note.version)).toEqual(RELEASE_NOTES.map((note) => note.version));
  expect(page.pageInfo).toEqual({ page: 1, limit: 50, total: RELEASE_NOTES.length });

  const second = changelogPageSchema.parse(await (await changelog('?page=2&limit=1', `Bearer ${token}`)).json());
  expect(second.items).toEqual([RELEASE_NOTES[1]]);
});

test.each([
  ['no bearer token', '?page=1&limit=50', undefined, 401, 'UNAUTHENTICATED'],
  ['a page size above 100', '?page=1&limit=101', 'token', 400, 'VALIDATION_FAILED'],
  ['page 0', '?page=0', 'token', 400, 'VALIDATION_FAILED'],
])('%s is refused with a problem record', async (_name, search, auth, status, code) => {
  const response = await changelog(search, auth ? `Bearer ${token}` : undefined);
  expect(response.status).toBe(status);
  expect(problemDetailsSchema.parse(await response.json()).code).toBe(code);
});
