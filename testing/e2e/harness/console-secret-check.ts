// Fails any test whose browser pages printed a credential to the console (console-secrets.ts).
import { afterEach, expect } from 'vitest';
import { credentialsPrintedSinceLastCheck } from './console-secrets.ts';

afterEach(async () => {
  expect(await credentialsPrintedSinceLastCheck(), 'credentials printed to the console of a page').toEqual([]);
});
