import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { request as httpsRequest } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { profileSchema, signInResponseSchema } from '../../web/app/contracts/auth.ts';
import { ERROR_CODES, ERROR_CODE_STATUS, problemDetailsSchema } from '../../web/app/contracts/problem-details.ts';
import { runtimeConfigSchema } from '../../web/app/contracts/runtime-config.ts';
import { DEMO_ORGANIZATION } from './demo.ts';
import { isAllowedOrigin, startTestService, type TestService } from './server.ts';
import { moveServiceClock } from './service-clock.ts';
import { REPLACED_REFRESH_TOKEN_GRACE_MS } from './sessions.ts';

let service: TestService;
let folder: string;

beforeAll(async () => {
  folder = await mkdtemp(join(tmpdir(), 'qiro-service-test-'));
  await writeFile(join(folder, 'secret.txt'), 'outside');
  const webRoot = join(folder, 'dist');
  await mkdir(webRoot);
  await writeFile(join(webRoot, 'index.html'), '<!doctype html><title>app</title>');
  await mkdir(join(webRoot, 'assets'));
  await writeFile(join(webRoot, 'assets', 'ChatView-B2x_k9Qa.js'), 'export {};');
  await writeFile(join(webRoot, 'assets', 'app-calendar.png'), 'png');
  service = await startTestService({ webRoot, httpsPort: 0, certificatePath: join(folder, 'certificate.pem') });
});
afterAll(async () => {
  await service?.close();
  await rm(folder, { recursive: true, force: true });
});

const demo = () => service.users[0]!;

async function call(path: string, init: RequestInit = {}) {
  const response = await fetch(`${service.origin}${path}`, init);
  const text = await response.text();
  return { response, body: text ? (JSON.parse(text) as unknown) : undefined };
}

function post(path: string, body: unknown, headers: Record<string, string> = {}) {
  return call(path, { method: 'POST', headers: { 'Content-Type': 'application/json', ...headers }, body: JSON.stringify(body) });
}

async function signIn() {
  const { response, body } = await post('/v1/auth/login', { email: demo().email.toUpperCase(), password: demo().password });
  expect(response.status).toBe(200);
  return signInResponseSchema.parse(body);
}

const bearer = (token: string) => ({ Authorization: `Bearer ${token}` });

function expectProblem(result: { response: Response; body: unknown }, code: string) {
  expect(result.response.headers.get('content-type')).toBe('application/problem+json');
  const record = problemDetailsSchema.parse(result.body);
  expect(record.code).toBe(code);
  expect(result.response.status).toBe(record.status);
}

describe('discovery', () => {
  test('answers the demo organisation by its domain, whatever its case, to the host page origin', async () => {
    const { response, body } = await call(`/api/runtime-config?domain=${DEMO_ORGANIZATION.domain.toUpperCase()}`, {
      headers: { Origin: 'qiro://localhost' },
    });
    expect(response.status).toBe(200);
    expect(response.headers.get('access-control-allow-origin')).toBe('qiro://localhost');
    expect(runtimeConfigSchema.parse(body)).toMatchObject({ apiBaseUrl: service.origin, appEnvTitle: DEMO_ORGANIZATION.title });
  });

  test('answers https and wss addresses over its TLS listener, with the certificate it published', async () => {
    const certificate = await readFile(join(folder, 'certificate.pem'), 'utf8');
    expect(certificate).toMatch(/^-----BEGIN CERTIFICATE-----/);
    expect(certificate).not.toMatch(/PRIVATE KEY/);
    const body = await new Promise<string>((resolve, reject) => {
      const url = new URL(`${service.httpsOrigin}/api/runtime-config?domain=${DEMO_ORGANIZATION.domain}`);
      httpsRequest(url, { ca: certificate }, (response) => {
        let text = '';
        response.on('data', (chunk) => (text += chunk));
        response.on('end', () => resolve(text));
      }).on('error', reject).end();
    });
    expect(JSON.parse(body)).toMatchObject({ apiBaseUrl: service.httpsOrigin, chatWsUrl: service.httpsOrigin!.replace('https', 'wss') });
  });

  test('unknown organisations and paths answer problem details', async () => {
    expectProblem(await call('/api/runtime-config?domain=nowhere.test'), 'NOT_FOUND');
    expectProblem(await call('/v1/nothing'), 'NOT_FOUND');
  });
});

describe('sign-in, refresh and sign-out', () => {
  test('signs in by e-mail or mobile number and refuses a wrong password as UNAUTHENTICATED', async () => {
    const answer = await signIn();
    expect(answer.user).toMatchObject({ email: demo().email, role: 'admin', mustChangePassword: false });
    expect((await post('/v1/auth/login', { email: demo().phone, password: demo().password })).response.status).toBe(200);
    expectProblem(await post('/v1/auth/login', { email: demo().email, password: 'wrong' }), 'UNAUTHENTICATED');
  });

  test('points at the offending members of an invalid body and refuses a body that is not JSON', async () => {
    const invalid = await post('/v1/auth/login', { email: '  ' });
    expectProblem(invalid, 'VALIDATION_FAILED');
    expect(problemDetailsSchema.parse(invalid.body).errors?.map((error) => error.pointer)).toEqual(['/email', '/password']);
    expectProblem(await call('/v1/auth/login', { method: 'POST', body: '{' }), 'MALFORMED_REQUEST');
    expectProblem(await post('/v1/auth/login', { email: 'x'.repeat(1024 * 1024), password: 'p' }), 'PAYLOAD_TOO_LARGE');
  });

  test('checks the bearer token: missing, unknown, expired, then renewed by refresh', async () => {
    expectProblem(await call('/v1/me'), 'UNAUTHENTICATED');
    expectProblem(await call('/v1/me', { headers: bearer('qat_forged') }), 'UNAUTHENTICATED');
    const answer = await signIn();
    expect(profileSchema.parse((await call('/v1/me', { headers: bearer(answer.accessToken) })).body).id).toBe(demo().id);
    service.sessions.expireAccessToken(answer.accessToken);
    expectProblem(await call('/v1/me', { headers: bearer(answer.accessToken) }), 'TOKEN_EXPIRED');
    const renewed = await post('/v1/auth/refresh', { refreshToken: answer.refreshToken });
    const tokens = signInResponseSchema.parse(renewed.body);
    expect(tokens.refreshToken).not.toBe(answer.refreshToken);
    expect(tokens.user.id).toBe(demo().id);
    expect((await call('/v1/me', { headers: bearer(tokens.accessToken) })).response.status).toBe(200);
  });

  test('lets an access token expire by the clock', async () => {
    const shortLived = await startTestService({ accessTokenTtlSeconds: 1 });
    try {
      const [user] = shortLived.users;
      const login = await fetch(`${shortLived.origin}/v1/auth/login`, {
        method: 'POST',
        body: JSON.stringify({ email: user!.email, password: user!.password }),
      });
      const { accessToken, expiresIn } = signInResponseSchema.parse(await login.json());
      expect(expiresIn).toBe(1);
      expect((await fetch(`${shortLived.origin}/v1/me`, { headers: bearer(accessToken) })).status).toBe(200);
      await new Promise((resolve) => setTimeout(resolve, 1100));
      const late = await fetch(`${shortLived.origin}/v1/me`, { headers: bearer(accessToken) });
      expect(((await late.json()) as { code: string }).code).toBe('TOKEN_EXPIRED');
    } finally {
      await shortLived.close();
    }
  });

  test('a refresh token just replaced gets the same successor for a grace; a reuse after it ends the whole session', async () => {
    const answer = await signIn();
    const first = signInResponseSchema.omit({ user: true }).parse((await post('/v1/auth/refresh', { refreshToken: answer.refreshToken })).body);
    const again = signInResponseSchema.omit({ user: true }).parse((await post('/v1/auth/refresh', { refreshToken: answer.refreshToken })).body);
    expect([again.accessToken, again.refreshToken]).toEqual([first.accessToken, first.refreshToken]);
    expect((await call('/v1/me', { headers: bearer(first.accessToken) })).response.status).toBe(200);
    const restore = moveServiceClock(REPLACED_REFRESH_TOKEN_GRACE_MS);
    try {
      expectProblem(await post('/v1/auth/refresh', { refreshToken: answer.refreshToken }), 'SESSION_REVOKED');
    } finally {
      restore();
    }
    expectProblem(await post('/v1/auth/refresh', { refreshToken: first.refreshToken }), 'SESSION_REVOKED');
    expectProblem(await call('/v1/me', { headers: bearer(first.accessToken) }), 'SESSION_REVOKED');
    expectProblem(await post('/v1/auth/refresh', { refreshToken: 'qrt_unknown' }), 'UNAUTHENTICATED');
  });

  test('only the token replaced last has the grace: one replaced before it ends the session at once', async () => {
    const answer = await signIn();
    const first = signInResponseSchema.omit({ user: true }).parse((await post('/v1/auth/refresh', { refreshToken: answer.refreshToken })).body);
    expect((await post('/v1/auth/refresh', { refreshToken: first.refreshToken })).response.status).toBe(200);
    expectProblem(await post('/v1/auth/refresh', { refreshToken: answer.refreshToken }), 'SESSION_REVOKED');
    expectProblem(await post('/v1/auth/refresh', { refreshToken: first.refreshToken }), 'SESSION_REVOKED');
  });

  test('sign-out ends the session, also with an expired access token', async () => {
    const answer = await signIn();
    service.sessions.expireAccessToken(answer.accessToken);
    expect((await post('/v1/auth/logout', {}, bearer(answer.accessToken))).response.status).toBe(204);
    expectProblem(await post('/v1/auth/refresh', { refreshToken: answer.refreshToken }), 'SESSION_REVOKED');
    expectProblem(await post('/v1/auth/logout', {}), 'UNAUTHENTICATED');
  });
});

describe('what a test can ask for', () => {
  test.each(ERROR_CODES)('a failure with %s answers its status', async (code) => {
    service.faults.failNext({ path: '/v1/me', code });
    const result = await call('/v1/me');
    expectProblem(result, code);
    expect(result.response.status).toBe(ERROR_CODE_STATUS[code]);
  });

  test('a delay, a dropped connection, a fault for another method and a held answer', async () => {
    const answer = await signIn();
    service.faults.delayNext({ path: '/v1/me', ms: 300 });
    const started = Date.now();
    expect((await call('/v1/me', { headers: bearer(answer.accessToken) })).response.status).toBe(200);
    expect(Date.now() - started).toBeGreaterThanOrEqual(290);
    service.faults.dropNext({ path: '/v1/me' });
    await expect(fetch(`${service.origin}/v1/me`)).rejects.toThrow();
    service.faults.failNext({ path: '/v1/me', method: 'POST', code: 'INTERNAL_ERROR' });
    expect((await call('/v1/me', { headers: bearer(answer.accessToken) })).response.status).toBe(200);
    // A held answer: the refresh is carried out at once, so a caller that gives up on it has
    // spent its refresh token all the same.
    service.faults.holdAnswerNext({ path: '/v1/auth/refresh', method: 'POST', ms: 30_000 });
    const givenUp = new AbortController();
    const held = call('/v1/auth/refresh', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ refreshToken: answer.refreshToken }),
      signal: givenUp.signal,
    });
    await expect.poll(() => service.sessions.sessionsOf(answer.user.id).some((session) => session.spentRefreshTokens.has(answer.refreshToken))).toBe(true);
    givenUp.abort();
    await expect(held).rejects.toThrow();
    service.faults.clear();
  });

  test('records what each request carried', async () => {
    service.requests.length = 0;
    await call('/v1/me', { headers: { 'X-Qiro-Client': 'QiroDesk/0.2.44 (Linux)', Origin: 'qiro://localhost' } });
    expect(service.requests).toEqual([
      expect.objectContaining({ listener: 'http', method: 'GET', path: '/v1/me', client: 'QiroDesk/0.2.44 (Linux)', origin: 'qiro://localhost' }),
    ]);
  });
});

describe('boundaries', () => {
  test('answers preflights only for the host page and loopback origins', async () => {
    const ask = (origin: string) =>
      fetch(`${service.origin}/v1/me`, {
        method: 'OPTIONS',
        headers: { Origin: origin, 'Access-Control-Request-Method': 'GET', 'Access-Control-Request-Headers': 'authorization,x-qiro-client' },
      });
    const allowed = await ask('qiro://localhost');
    expect(allowed.status).toBe(204);
    expect(allowed.headers.get('access-control-allow-headers')).toContain('X-Qiro-Client');
    const refused = await ask('https://evil.example');
    expect(refused.headers.get('access-control-allow-origin')).toBeNull();
    expect([isAllowedOrigin('http://127.0.0.1:5151'), isAllowedOrigin('http://127.0.0.1.evil.example')]).toEqual([true, false]);
  });

  test('serves the web application for its routes and nothing outside its folder', async () => {
    const page = await fetch(`${service.origin}/panel/chat`);
    expect(page.headers.get('content-type')).toContain('text/html');
    expect(await page.text()).toContain('<title>app</title>');
    for (const path of ['/../secret.txt', '/%2e%2e/secret.txt', '/assets/..%2f..%2fsecret.txt']) {
      expect(await (await fetch(`${service.origin}${path}`)).text()).not.toContain('outside');
    }
  });

  test('a returning browser keeps the hashed build files and asks again for pages and public files', async () => {
    const cacheOf = async (path: string) => (await fetch(`${service.origin}${path}`)).headers.get('cache-control');
    expect(await cacheOf('/assets/ChatView-B2x_k9Qa.js')).toBe('public, max-age=31536000, immutable');
    for (const path of ['/', '/panel/chat', '/index.html', '/assets/app-calendar.png']) expect(await cacheOf(path), path).toBe('no-store');
  });

  test('listens on loopback only', () => {
    expect(new URL(service.origin).hostname).toBe('127.0.0.1');
    expect(new URL(service.httpsOrigin!).hostname).toBe('127.0.0.1');
  });
});
