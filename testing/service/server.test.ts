import { afterAll, beforeAll, expect, test } from 'vitest';
import { DEMO_ORGANIZATION } from './demo.ts';
import { startTestService, type TestService } from './server.ts';

let service: TestService;
beforeAll(async () => {
  service = await startTestService();
});
afterAll(() => service?.close());

test('discovery answers the demo organisation by its domain, whatever its case', async () => {
  const response = await fetch(`${service.origin}/api/runtime-config?domain=${DEMO_ORGANIZATION.domain.toUpperCase()}`, {
    headers: { Origin: 'qiro://localhost' },
  });
  expect(response.status).toBe(200);
  expect(response.headers.get('access-control-allow-origin')).toBe('qiro://localhost');
  expect(await response.json()).toMatchObject({ apiBaseUrl: service.origin, appEnvTitle: DEMO_ORGANIZATION.title });
});

test('unknown organisations and paths answer problem details', async () => {
  for (const path of ['/api/runtime-config?domain=nowhere.test', '/v1/nothing']) {
    const response = await fetch(`${service.origin}${path}`);
    expect(response.status).toBe(404);
    expect(response.headers.get('content-type')).toBe('application/problem+json');
    expect((await response.json()).status).toBe(404);
  }
});

test('listens on loopback only', () => {
  expect(new URL(service.origin).hostname).toBe('127.0.0.1');
});
