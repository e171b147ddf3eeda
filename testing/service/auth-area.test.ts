import { createHash } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { otpSendResponseSchema, profileSchema, signInResponseSchema } from '../../web/app/contracts/auth.ts';
import { problemDetailsSchema } from '../../web/app/contracts/problem-details.ts';
import { runtimeConfigSchema } from '../../web/app/contracts/runtime-config.ts';
import { PROVIDER_AUTHORIZE_PATH } from './areas/auth.ts';
import { DEMO_ORGANIZATION, SECOND_ORGANIZATION } from './demo.ts';
import { ownOrigin, startTestService, type TestService } from './server.ts';
import { ONE_TIME_CODE_ATTEMPTS } from './sign-in-codes.ts';

let service: TestService;

beforeAll(async () => {
  service = await startTestService();
});
afterAll(async () => {
  await service?.close();
});

const person = (email: string) => service.users.find((user) => user.email === email)!;

async function call(path: string, init: RequestInit = {}) {
  const response = await fetch(`${service.origin}${path}`, { redirect: 'manual', ...init });
  const text = await response.text();
  return { response, body: text ? (JSON.parse(text) as unknown) : undefined };
}

function send(method: string, path: string, body: unknown, token?: string) {
  return call(path, {
    method,
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify(body),
  });
}

function expectProblem(result: { response: Response; body: unknown }, code: string, pointer?: string) {
  const record = problemDetailsSchema.parse(result.body);
  expect(record.code).toBe(code);
  expect(result.response.status).toBe(record.status);
  if (pointer) expect(record.errors?.map((error) => error.pointer)).toContain(pointer);
}

// On the person's own organisation's page.
async function passwordSignIn(email: string, password: string) {
  const { response, body } = await send('POST', `${ownOrigin(service, email).slice(service.origin.length)}/v1/auth/login`, { email, password });
  expect(response.status).toBe(200);
  return signInResponseSchema.parse(body);
}

test('discovery knows the second organisation', async () => {
  const { response, body } = await call(`/api/runtime-config?domain=${SECOND_ORGANIZATION.domain}`);
  expect(response.status).toBe(200);
  expect(runtimeConfigSchema.parse(body)).toMatchObject({ apiBaseUrl: `${service.origin}${SECOND_ORGANIZATION.pathPrefix}`, appEnvTitle: SECOND_ORGANIZATION.title });
});

describe("a person signs in on their own organisation's page only", () => {
  const pageOf = (organization: typeof SECOND_ORGANIZATION | typeof DEMO_ORGANIZATION) => organization.pathPrefix ?? '';

  test.each([
    ['leila@demo.qiro.test', SECOND_ORGANIZATION.domain, 401],
    ['person@second.qiro.test', DEMO_ORGANIZATION.domain, 401],
    ['leila@demo.qiro.test', DEMO_ORGANIZATION.domain, 200],
    ['person@second.qiro.test', SECOND_ORGANIZATION.domain, 200],
  ])('%s on the page of %s answers %i', async (email, domain, status) => {
    const organization = [DEMO_ORGANIZATION, SECOND_ORGANIZATION].find((candidate) => candidate.domain === domain)!;
    const { password } = person(email);
    const answer = await send('POST', `${pageOf(organization)}/v1/auth/login`, { email, password });
    expect(answer.response.status).toBe(status);
    if (status !== 401) return;
    // The same answer as a wrong password: the page tells nothing of who is a person elsewhere.
    const wrong = await send('POST', `${pageOf(organization)}/v1/auth/login`, { email, password: `${password}-wrong` });
    const { code, detail, status: refused } = problemDetailsSchema.parse(answer.body);
    expect({ code, detail, refused }).toEqual((({ code, detail, status }) => ({ code, detail, refused: status }))(problemDetailsSchema.parse(wrong.body)));
  });

  test('a one-time code is refused on the other organisation\'s page and still signs in on the own one', async () => {
    const leila = person('leila@demo.qiro.test');
    await send('POST', '/v1/auth/otp/send', { phone: leila.phone });
    const code = service.sessions.codes.oneTimeCode(leila.phone!);
    expectProblem(await send('POST', `${pageOf(SECOND_ORGANIZATION)}/v1/auth/otp/verify`, { phone: leila.phone, code }), 'UNAUTHENTICATED');
    expect((await send('POST', '/v1/auth/otp/verify', { phone: leila.phone, code })).response.status).toBe(200);
  });

  test("the sign-in provider of an organisation's page signs in that organisation's person, there only", async () => {
    const verifier = 'v'.repeat(64);
    const browserChallenge = createHash('sha256').update(verifier).digest('base64url');
    const grantOn = async (page: string) => {
      const asked = await call(`${page}/v1/auth/google/url?redirectTo=%2Fpanel&browserChallenge=${browserChallenge}`);
      expect(asked.response.status).toBe(200);
      const provider = await call(new URL((asked.body as { url: string }).url).pathname + new URL((asked.body as { url: string }).url).search);
      const back = new URL(provider.response.headers.get('location')!);
      return { state: back.searchParams.get('state')!, code: back.searchParams.get('code')!, browserVerifier: verifier };
    };
    const second = pageOf(SECOND_ORGANIZATION);
    const signedIn = await send('POST', `${second}/v1/auth/google/callback`, await grantOn(second));
    expect(signInResponseSchema.parse(signedIn.body).user.email).toBe('person@second.qiro.test');
    expectProblem(await send('POST', `${second}/v1/auth/google/callback`, await grantOn('')), 'UNAUTHENTICATED');
  });
});

describe('one-time codes', () => {
  const demo = () => service.users[0]!;

  test('a code sent to a number signs its person in once', async () => {
    const sent = await send('POST', '/v1/auth/otp/send', { phone: demo().phone });
    expect(sent.response.status).toBe(200);
    const { expiresAt } = otpSendResponseSchema.parse(sent.body);
    expect(Date.parse(expiresAt)).toBeGreaterThan(Date.now() + 60_000);
    const code = service.sessions.codes.oneTimeCode(demo().phone!)!;
    expect(code).toMatch(/^\d{5}$/);

    const verified = await send('POST', '/v1/auth/otp/verify', { phone: demo().phone, code });
    expect(signInResponseSchema.parse(verified.body).user.id).toBe(demo().id);
    expectProblem(await send('POST', '/v1/auth/otp/verify', { phone: demo().phone, code }), 'UNAUTHENTICATED');
  });

  test('wrong tries spend the code', async () => {
    await send('POST', '/v1/auth/otp/send', { phone: demo().phone });
    const code = service.sessions.codes.oneTimeCode(demo().phone!)!;
    const wrong = code === '00000' ? '11111' : '00000';
    for (let attempt = 0; attempt < ONE_TIME_CODE_ATTEMPTS; attempt++) {
      expectProblem(await send('POST', '/v1/auth/otp/verify', { phone: demo().phone, code: wrong }), 'UNAUTHENTICATED');
    }
    expectProblem(await send('POST', '/v1/auth/otp/verify', { phone: demo().phone, code }), 'UNAUTHENTICATED');
  });

  test('a number of nobody gets the same answer and no code', async () => {
    const sent = await send('POST', '/v1/auth/otp/send', { phone: '09129999999' });
    expect(sent.response.status).toBe(200);
    expect(otpSendResponseSchema.safeParse(sent.body).success).toBe(true);
    expect(service.sessions.codes.oneTimeCode('09129999999')).toBeUndefined();
  });
});

describe('a demanded password change', () => {
  test('holds every change but the password until it is made', async () => {
    const newcomer = person('new@demo.qiro.test');
    const { accessToken, user } = await passwordSignIn(newcomer.email, newcomer.password);
    expect(user.mustChangePassword).toBe(true);
    expectProblem(await send('PATCH', '/v1/me', { fullName: 'Someone' }, accessToken), 'PASSWORD_CHANGE_REQUIRED');
    expectProblem(
      await send('POST', '/v1/auth/change-password', { currentPassword: 'wrong', newPassword: 'long enough 1' }, accessToken),
      'VALIDATION_FAILED',
      '/currentPassword',
    );
    expectProblem(
      await send('POST', '/v1/auth/change-password', { currentPassword: newcomer.password, newPassword: 'short' }, accessToken),
      'VALIDATION_FAILED',
      '/newPassword',
    );
    const changed = await send('POST', '/v1/auth/change-password', { currentPassword: newcomer.password, newPassword: 'long enough 1' }, accessToken);
    expect(changed.response.status).toBe(204);
    const me = await call('/v1/me', { headers: { Authorization: `Bearer ${accessToken}` } });
    expect(profileSchema.parse(me.body).mustChangePassword).toBe(false);
    expectProblem(await send('POST', '/v1/auth/login', { email: newcomer.email, password: newcomer.password }), 'UNAUTHENTICATED');
    await passwordSignIn(newcomer.email, 'long enough 1');
  });
});

describe('the profile', () => {
  test('takes the changed members and refuses unknown ones', async () => {
    const owner = person('person@second.qiro.test');
    const { accessToken } = await passwordSignIn(owner.email, owner.password);
    const changed = await send('PATCH', '/v1/me', { fullName: 'Second Person', unit: 'IT', avatarUrl: null, theme: 'dark' }, accessToken);
    expect(profileSchema.parse(changed.body)).toMatchObject({ fullName: 'Second Person', unit: 'IT', avatarUrl: null, theme: 'dark', phone: owner.phone });
    expectProblem(await send('PATCH', '/v1/me', { email: 'other@x.example' }, accessToken), 'VALIDATION_FAILED');
    expectProblem(await send('PATCH', '/v1/me', { fullName: 'x' }), 'UNAUTHENTICATED');
  });
});

describe('the sign-in provider', () => {
  const verifier = 'a'.repeat(64);
  const challenge = createHash('sha256').update(verifier).digest('base64url');

  async function authorize() {
    const asked = await call(`/v1/auth/google/url?redirectTo=%2Fpanel&browserChallenge=${challenge}`);
    const url = new URL((asked.body as { url: string }).url);
    expect(url.origin + url.pathname).toBe(`${service.origin}${PROVIDER_AUTHORIZE_PATH}`);
    const state = url.searchParams.get('state')!;
    const page = await call(`${url.pathname}${url.search}`);
    expect(page.response.status).toBe(302);
    const back = new URL(page.response.headers.get('location')!);
    expect(back.origin + back.pathname).toBe(`${service.origin}/auth/login/psw`);
    expect(back.searchParams.get('state')).toBe(state);
    return { state, code: back.searchParams.get('code')! };
  }

  test("exchanges the provider's code for a session only against the browser's verifier, once", async () => {
    const stolen = await authorize();
    expectProblem(await send('POST', '/v1/auth/google/callback', { ...stolen, browserVerifier: 'b'.repeat(64) }), 'UNAUTHENTICATED');
    expectProblem(await send('POST', '/v1/auth/google/callback', { ...stolen, browserVerifier: verifier }), 'UNAUTHENTICATED');

    const grant = await authorize();
    const signedIn = await send('POST', '/v1/auth/google/callback', { ...grant, browserVerifier: verifier });
    expect(signInResponseSchema.parse(signedIn.body).user.email).toBe('demo@demo.qiro.test');
    expectProblem(await send('POST', '/v1/auth/google/callback', { ...grant, browserVerifier: verifier }), 'UNAUTHENTICATED');
  });

  test('a state it never gave out is sent back as refused', async () => {
    const page = await call(`${PROVIDER_AUTHORIZE_PATH}?state=made-up`);
    expect(new URL(page.response.headers.get('location')!).searchParams.get('error')).toBe('access_denied');
  });

  test('asks for a challenge', async () => {
    expectProblem(await call('/v1/auth/google/url?redirectTo=%2Fpanel'), 'VALIDATION_FAILED', '/browserChallenge');
  });
});

describe('what the service "sends" and serves a newcomer', () => {
  test('the one-time code goes to the service log, and signs in from there', async () => {
    const lines: string[] = [];
    const logged = await startTestService({ log: (line) => lines.push(line) });
    try {
      const phone = logged.users[0]!.phone!;
      await fetch(`${logged.origin}/v1/auth/otp/send`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ phone }) });
      await fetch(`${logged.origin}/v1/auth/otp/send`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ phone: '+989000000000' }) });
      expect(lines).toHaveLength(1);
      const code = /^one-time code for (\S+): (\d{5})$/.exec(lines[0]!);
      expect(code?.[1]).toBe(phone);
      const verified = await fetch(`${logged.origin}/v1/auth/otp/verify`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ phone, code: code?.[2] }) });
      expect(verified.status).toBe(200);
    } finally {
      await logged.close();
    }
  });

  test('the download address that discovery hands out is a page of its own', async () => {
    const { body } = await call(`/api/runtime-config?domain=${SECOND_ORGANIZATION.domain}`);
    const download = await fetch(runtimeConfigSchema.parse(body).desktopDownloadUrl);
    expect(download.status).toBe(200);
    expect(download.headers.get('content-type')).toContain('text/html');
    expect(await download.text()).toContain('<h1>دانلود اپلیکیشن دسکتاپ</h1>');
  });
});
