// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { isTrustedServiceOrigin } from './trusted-origin';

describe('isTrustedServiceOrigin', () => {
  it.each([
    ['https://api.acme.example', 'https:', true],
    ['https://api.acme.example/', 'https:', true],
    ['https://api.acme.example:8443', 'https:', true],
    ['wss://notify.acme.example', 'wss:', true],
    ['http://localhost:5180', 'https:', true],
    ['http://127.0.0.1:5180', 'https:', true],
    ['http://[::1]:5180', 'https:', true],
    ['ws://127.0.0.1:5180', 'wss:', true],
    ['http://api.acme.example', 'https:', false],
    ['ws://notify.acme.example', 'wss:', false],
    ['wss://notify.acme.example', 'https:', false],
    ['https://api.acme.example/v1', 'https:', false],
    ['https://api.acme.example/?x=1', 'https:', false],
    ['https://api.acme.example/?', 'https:', false],
    ['https://api.acme.example/#top', 'https:', false],
    ['https://user:secret@api.acme.example', 'https:', false],
    ['http://127.0.0.1.evil.example', 'https:', false],
    ['not a url', 'https:', false],
    [null, 'https:', false],
  ] as const)('%j as %s → %s', (value, scheme, trusted) => {
    expect(isTrustedServiceOrigin(value, scheme)).toBe(trusted);
  });
});
