// An organisation whose service sits under a path prefix: discovery names the prefixed
// addresses, and its person signs in and reads chat and mail through them, as at the root.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { signInResponseSchema } from '../../web/app/contracts/auth.ts';
import { runtimeConfigSchema } from '../../web/app/contracts/runtime-config.ts';
import { DEMO_ORGANIZATION, DEMO_ORGANIZATIONS, demoUsers, organizationPerson, PREFIXED_ORGANIZATION } from './demo.ts';
import { startTestService, type TestService } from './server.ts';

let service: TestService;
const person = organizationPerson(PREFIXED_ORGANIZATION);

beforeAll(async () => {
  service = await startTestService({ organizations: [...DEMO_ORGANIZATIONS, PREFIXED_ORGANIZATION], users: [...demoUsers(), person] });
});
afterAll(async () => {
  await service?.close();
});

async function call(url: string, init: RequestInit = {}) {
  const response = await fetch(url, init);
  const text = await response.text();
  return { status: response.status, body: text ? (JSON.parse(text) as unknown) : undefined };
}

const discovered = async (domain: string) =>
  runtimeConfigSchema.parse((await call(`${service.origin}/api/runtime-config?domain=${domain}`)).body);

describe('an organisation under a path prefix', () => {
  test('is discovered with every address under its prefix; the demo organisation stays at the root', async () => {
    const prefixed = `${service.origin}${PREFIXED_ORGANIZATION.pathPrefix}`;
    expect(await discovered(PREFIXED_ORGANIZATION.domain)).toMatchObject({
      apiBaseUrl: prefixed,
      chatApiUrl: prefixed,
      chatWsUrl: prefixed.replace(/^http/, 'ws'),
      desktopDownloadUrl: `${prefixed}/download`,
    });
    expect(await discovered(DEMO_ORGANIZATION.domain)).toMatchObject({ apiBaseUrl: service.origin, chatApiUrl: service.origin });
  });

  test('signs its person in and answers chat and mail under the prefix', async () => {
    const config = await discovered(PREFIXED_ORGANIZATION.domain);
    const signIn = await call(`${config.apiBaseUrl}/v1/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: person.email, password: person.password }),
    });
    expect(signIn).toMatchObject({ status: 200 });
    const { accessToken } = signInResponseSchema.parse(signIn.body);
    const headers = { Authorization: `Bearer ${accessToken}` };
    expect(await call(`${config.chatApiUrl}/v1/chat/conversations`, { headers })).toMatchObject({ status: 200 });
    expect(await call(`${config.apiBaseUrl}/v1/mail/messages/counts`, { headers })).toMatchObject({ status: 200 });
    // An address that lost the prefix, as one rebuilt from the origin alone, finds nothing.
    expect(await call(`${service.origin}/v1/chat/conversations`, { headers })).toMatchObject({ status: 404 });
  });

  test('leaves the demo organisation answered at the root', async () => {
    const demo = service.users[0]!;
    const signIn = await call(`${service.origin}/v1/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: demo.email, password: demo.password }),
    });
    const { accessToken } = signInResponseSchema.parse(signIn.body);
    expect(await call(`${service.origin}/v1/chat/conversations`, { headers: { Authorization: `Bearer ${accessToken}` } })).toMatchObject({ status: 200 });
  });
});
