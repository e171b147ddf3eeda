// The signed-in person's sessions and API keys (core API).
import { defineEndpoint } from '../api/endpoints';
import {
  accountSessionListSchema,
  apiKeyListSchema,
  createApiKeyRequestSchema,
  createdApiKeySchema,
  revokeOtherSessionsQuerySchema,
} from '../contracts/account-security';

export const listAccountSessions = defineEndpoint({ operation: 'listSessions', method: 'GET', path: '/v1/me/sessions', answer: accountSessionListSchema });

export const revokeSession = defineEndpoint({ operation: 'revokeSession', method: 'DELETE', path: '/v1/me/sessions/{sessionId}' });

export const revokeOtherSessions = defineEndpoint({
  operation: 'revokeOtherSessions',
  method: 'DELETE',
  path: '/v1/me/sessions',
  query: revokeOtherSessionsQuerySchema,
});

export const listApiKeys = defineEndpoint({ operation: 'listApiKeys', method: 'GET', path: '/v1/api-keys', answer: apiKeyListSchema });

export const createApiKey = defineEndpoint({
  operation: 'createApiKey',
  method: 'POST',
  path: '/v1/api-keys',
  body: createApiKeyRequestSchema,
  answer: createdApiKeySchema,
});

export const revokeApiKey = defineEndpoint({ operation: 'revokeApiKey', method: 'DELETE', path: '/v1/api-keys/{keyId}' });
