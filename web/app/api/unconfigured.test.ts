// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { UNCONFIGURED_MESSAGE } from './auth-config';
import { apiMutator } from './mutator';

describe('before configureApiClient', () => {
  it('fails every request with the configuration error', async () => {
    await expect(apiMutator({ url: '/v1/me', method: 'GET' })).rejects.toThrow(UNCONFIGURED_MESSAGE);
    expect(UNCONFIGURED_MESSAGE).toMatch(/^@qiro-desk\/api-client was used before configureApiClient\(\) was called\./);
  });
});
