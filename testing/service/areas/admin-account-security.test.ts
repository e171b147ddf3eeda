// The administration, sessions and API keys of the service, through plain HTTP as the client sends it.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { accountSessionListSchema, apiKeyListSchema, createdApiKeySchema } from '../../../web/app/contracts/account-security.ts';
import { administeredUserPageSchema, administeredUserSchema } from '../../../web/app/contracts/admin.ts';
import { signInResponseSchema } from '../../../web/app/contracts/auth.ts';
import { groupMemberPageSchema, groupSchema } from '../../../web/app/contracts/people.ts';
import { problemDetailsSchema } from '../../../web/app/contracts/problem-details.ts';
import { ownOrigin, startTestService, type TestService } from '../server.ts';

let service: TestService;

beforeAll(async () => {
  service = await startTestService();
});
afterAll(() => service?.close());

const ADMIN = 'demo@demo.qiro.test';
const person = (email: string) => service.users.find((user) => user.email === email)!;

async function signIn(email: string, password: string, headers: Record<string, string> = {}) {
  const response = await fetch(`${ownOrigin(service, email)}/v1/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...headers },
    body: JSON.stringify({ email, password }),
  });
  return { status: response.status, body: response.ok ? signInResponseSchema.parse(await response.json()) : null };
}

async function tokenOf(email: string, headers: Record<string, string> = {}) {
  const { body } = await signIn(email, person(email).password, headers);
  return body!.accessToken;
}

function call(token: string, method: string, path: string, body?: unknown) {
  return fetch(`${service.origin}${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, ...(body ? { 'Content-Type': 'application/json' } : {}) },
    ...(body ? { body: JSON.stringify(body) } : {}),
  });
}

const codeOf = async (response: Response) => problemDetailsSchema.parse(await response.json()).code;

describe('administration', () => {
  test('is refused to someone who is not an administrator', async () => {
    const token = await tokenOf('person@second.qiro.test');
    const refused = await Promise.all([
      call(token, 'GET', '/v1/admin/users'),
      call(token, 'POST', '/v1/groups', { name: 'Team', description: null }),
      call(token, 'POST', '/v1/admin/users', { fullName: 'Someone', email: 'x@second.qiro.test', password: 'password1', phone: null, unit: null, role: 'admin' }),
    ]);
    expect(refused.map((response) => response.status)).toEqual([403, 403, 403]);
  });

  test('a new person must change the password at the first sign-in; a temporary password ends their sessions', async () => {
    const admin = await tokenOf(ADMIN);
    const created = await call(admin, 'POST', '/v1/admin/users', {
      fullName: 'سارا',
      email: 'sara@demo.qiro.test',
      password: 'first-password',
      phone: null,
      unit: 'فنی',
      role: 'user',
    });
    expect(created.status).toBe(201);
    const sara = administeredUserSchema.parse(await created.json());
    expect(sara).toMatchObject({ email: 'sara@demo.qiro.test', isActive: true, role: 'user' });
    const first = await signIn('sara@demo.qiro.test', 'first-password');
    expect(first.body?.user.mustChangePassword).toBe(true);

    expect((await call(admin, 'POST', `/v1/admin/users/${sara.id}/password`, { password: 'x'.repeat(201) })).status).toBe(400);
    expect((await call(admin, 'POST', `/v1/admin/users/${sara.id}/password`, { password: 'second-password' })).status).toBe(204);
    expect(await codeOf(await call(first.body!.accessToken, 'GET', '/v1/me'))).toBe('SESSION_REVOKED');
    expect((await signIn('sara@demo.qiro.test', 'second-password')).body?.user.mustChangePassword).toBe(true);

    // Deactivated people cannot sign in; the list finds them by search.
    await call(admin, 'PATCH', `/v1/admin/users/${sara.id}`, { isActive: false });
    expect((await signIn('sara@demo.qiro.test', 'second-password')).status).toBe(401);
    const found = administeredUserPageSchema.parse(await (await call(admin, 'GET', '/v1/admin/users?search=SARA@')).json());
    expect(found.items.map((user) => [user.email, user.isActive])).toEqual([['sara@demo.qiro.test', false]]);
  });

  test('keeps people in the administrator’s organisation, addresses unique, and the administrator’s own password out of reach', async () => {
    const admin = await tokenOf(ADMIN);
    const body = { fullName: 'Other', password: 'password1', phone: null, unit: null, role: 'user' };
    expect(await codeOf(await call(admin, 'POST', '/v1/admin/users', { ...body, email: 'intruder@second.qiro.test' }))).toBe('VALIDATION_FAILED');
    expect(await codeOf(await call(admin, 'POST', '/v1/admin/users', { ...body, email: 'NEW@demo.qiro.test' }))).toBe('CONFLICT');
    expect((await call(admin, 'PATCH', `/v1/admin/users/${person('person@second.qiro.test').id}`, { fullName: 'Renamed' })).status).toBe(404);
    expect(await codeOf(await call(admin, 'POST', `/v1/admin/users/${person(ADMIN).id}/password`, { password: 'password1' }))).toBe('FORBIDDEN');
  });

  test('groups: a path is needed only for a name without Latin letters; a second addition of a member conflicts', async () => {
    const admin = await tokenOf(ADMIN);
    expect(await codeOf(await call(admin, 'POST', '/v1/groups', { name: 'تیم طراحی', description: null }))).toBe('UNPROCESSABLE');
    const persian = await call(admin, 'POST', '/v1/groups', { name: 'تیم طراحی', description: null, path: 'g-0d7a' });
    expect(persian.status).toBe(201);
    expect(await codeOf(await call(admin, 'POST', '/v1/groups', { name: 'other', description: null, path: 'g-0d7a' }))).toBe('CONFLICT');
    const group = groupSchema.parse(await (await call(admin, 'POST', '/v1/groups', { name: 'Design Team', description: 'd' })).json());

    const userId = person('new@demo.qiro.test').id;
    expect((await call(admin, 'POST', `/v1/groups/${group.id}/members`, { userId, role: 'reader' })).status).toBe(201);
    expect(await codeOf(await call(admin, 'POST', `/v1/groups/${group.id}/members`, { userId, role: 'admin' }))).toBe('CONFLICT');
    expect((await call(admin, 'POST', `/v1/groups/${group.id}/members`, { userId: person('person@second.qiro.test').id, role: 'reader' })).status).toBe(404);
    const [member] = groupMemberPageSchema.parse(await (await call(admin, 'GET', `/v1/groups/${group.id}/members`)).json()).items;
    expect((await call(admin, 'PATCH', `/v1/groups/${group.id}/members/${member!.id}`, { role: 'sender' })).status).toBe(200);
    expect((await call(admin, 'DELETE', `/v1/groups/${group.id}/members/${member!.id}`)).status).toBe(204);
    expect((await call(admin, 'DELETE', `/v1/groups/${group.id}/members/${member!.id}`)).status).toBe(404);
    expect((await call(admin, 'DELETE', `/v1/groups/${group.id}`)).status).toBe(204);
    expect((await call(admin, 'DELETE', `/v1/groups/${group.id}`)).status).toBe(404);
  });
});

describe('sessions and API keys', () => {
  test('lists the devices; ending one makes its next request fail with 401; the others end together', async () => {
    const email = 'person@second.qiro.test';
    const desktop = await tokenOf(email, { 'X-Qiro-Client': 'QiroDesk/1.4.0 (Linux)' });
    const browser = await tokenOf(email, { 'User-Agent': 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/130.0.0.0 Safari/537.36' });
    const phone = await tokenOf(email, { 'User-Agent': 'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 Chrome/130.0.0.0 Mobile Safari/537.36' });
    const listed = accountSessionListSchema.parse(await (await call(desktop, 'GET', '/v1/me/sessions')).json()).items;
    const facts = listed.map(({ isCurrent, deviceType, browser: client, os }) => ({ isCurrent, deviceType, browser: client, os }));
    expect(facts).toEqual(
      expect.arrayContaining([
        { isCurrent: true, deviceType: 'desktop', browser: 'QiroDesk/1.4.0', os: 'Linux' },
        { isCurrent: false, deviceType: 'desktop', browser: 'Chrome 130', os: 'Linux' },
        { isCurrent: false, deviceType: 'mobile', browser: 'Chrome 130', os: 'Android' },
      ]),
    );
    const current = listed.find((session) => session.isCurrent)!;
    expect(await codeOf(await call(desktop, 'DELETE', `/v1/me/sessions/${current.id}`))).toBe('UNPROCESSABLE');

    const browserSession = listed.find((session) => session.browser === 'Chrome 130' && session.deviceType === 'desktop')!;
    expect((await call(desktop, 'DELETE', `/v1/me/sessions/${browserSession.id}`)).status).toBe(204);
    const afterEnd = await call(browser, 'GET', '/v1/me');
    expect([afterEnd.status, await codeOf(afterEnd)]).toEqual([401, 'SESSION_REVOKED']);

    expect((await call(desktop, 'DELETE', '/v1/me/sessions?except=current')).status).toBe(204);
    expect((await call(phone, 'GET', '/v1/me')).status).toBe(401);
    expect((await call(desktop, 'GET', '/v1/me')).status).toBe(200);
  });

  test('an API key is shown in full once; it is revoked once; the administration permissions are for administrators', async () => {
    const token = await tokenOf('person@second.qiro.test');
    const refused = await call(token, 'POST', '/v1/api-keys', { name: 'k', description: null, permissions: ['read', 'admin'] });
    expect(refused.status).toBe(403);
    const created = createdApiKeySchema.parse(await (await call(token, 'POST', '/v1/api-keys', { name: ' Main ', description: null, permissions: ['write', 'read'] })).json());
    expect(created).toMatchObject({ name: 'Main', permissions: ['write', 'read'], status: 'active' });
    expect(created.plainKey.startsWith(created.keyPrefix)).toBe(true);
    const listedText = await (await call(token, 'GET', '/v1/api-keys')).text();
    expect(listedText).not.toContain(created.plainKey);
    expect(apiKeyListSchema.parse(JSON.parse(listedText)).items.map((entry) => entry.maskedKey)).toEqual([created.maskedKey]);
    expect((await call(token, 'DELETE', `/v1/api-keys/${created.id}`)).status).toBe(204);
    expect(await codeOf(await call(token, 'DELETE', `/v1/api-keys/${created.id}`))).toBe('NOT_FOUND');
    const admin = await tokenOf(ADMIN);
    expect((await call(admin, 'POST', '/v1/api-keys', { name: 'ops', description: null, permissions: ['admin', 'changelog:write'] })).status).toBe(201);
  });
});
