// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { firstPageOf, type FirstPage } from './first-page';

describe('firstPageOf', () => {
  const cases: [string, { path: string; search?: string; runtimeConfigured: boolean; signedIn: boolean }, FirstPage | null][] = [
    ['no organisation yet: the setup form', { path: '/', runtimeConfigured: false, signedIn: false }, 'server-setup'],
    ['no organisation, any page: the setup form', { path: '/panel/chat', runtimeConfigured: false, signedIn: true }, 'server-setup'],
    ['signed out at the root: sign-in', { path: '/', runtimeConfigured: true, signedIn: false }, 'sign-in'],
    ['signed out in the panel: sign-in', { path: '/panel/files', runtimeConfigured: true, signedIn: false }, 'sign-in'],
    ['signed in at the root: the panel', { path: '/', runtimeConfigured: true, signedIn: true }, 'panel'],
    ['signed in on the sign-in page: the panel', { path: '/auth/login/psw', runtimeConfigured: true, signedIn: true }, 'panel'],
    ['signed in on the setup page: the panel', { path: '/auth/server-setup', runtimeConfigured: true, signedIn: true }, 'panel'],
    ['adding an organisation: the setup form', { path: '/auth/server-setup', search: '?add=1', runtimeConfigured: true, signedIn: true }, 'server-setup'],
    ['account pages', { path: '/account/sessions', runtimeConfigured: true, signedIn: true }, 'account'],
    ['a page outside the shell: nothing', { path: '/about', runtimeConfigured: true, signedIn: true }, null],
    ['a look-alike path: nothing', { path: '/panelists', runtimeConfigured: true, signedIn: true }, null],
  ];
  it.each(cases)('%s', (_name, inputs, expected) => {
    expect(firstPageOf({ search: '', ...inputs })).toBe(expected);
  });
});
