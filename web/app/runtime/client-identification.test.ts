import { afterEach, describe, expect, it, vi } from 'vitest';
import type { HostBridge } from '../../desktop/host-bridge';
import { clientIdentification, windowUserAgent } from './client-identification';
import { setDocumentTitle } from './document-title';
import { isDesktopHost } from './environment';
import { THEME_STORAGE_KEY } from '../kit/theme/theme-storage-key';
import { readThemeChoice } from './theme-choice';

function inDesktopHost() {
  window.__QIRO_HOST__ = {} as HostBridge;
}
function agent(userAgent: string, platform = '') {
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(userAgent);
  vi.spyOn(navigator, 'platform', 'get').mockReturnValue(platform);
}

afterEach(() => {
  delete window.__QIRO_HOST__;
  vi.restoreAllMocks();
  vi.unstubAllEnvs();
  localStorage.clear();
});

describe('clientIdentification', () => {
  it('is null in a browser, and so is the window user agent prefix', () => {
    agent('Mozilla/5.0 (Windows NT 10.0; Win64; x64)');
    expect(isDesktopHost()).toBe(false);
    expect(clientIdentification()).toBeNull();
    expect(windowUserAgent()).toBe('Mozilla/5.0 (Windows NT 10.0; Win64; x64)');
  });

  it.each([
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) Edg/120', '', 'QiroDesk/0.2.44 (Windows)'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', '', 'QiroDesk/0.2.44 (macOS)'],
    ['Mozilla/5.0 (X11; LINUX x86_64) AppleWebKit/605.1.15', '', 'QiroDesk/0.2.44 (Linux)'],
    ['SomeAgent/1.0', 'Win32', 'QiroDesk/0.2.44 (Windows)'],
    ['SomeAgent/1.0', 'MacIntel', 'QiroDesk/0.2.44 (macOS)'],
    ['SomeAgent/1.0', 'Linux x86_64', 'QiroDesk/0.2.44 (Linux)'],
    ['SomeAgent/1.0', 'PlayStation', 'QiroDesk/0.2.44'],
  ])('%s on %j → %s', (userAgent, platform, expected) => {
    inDesktopHost();
    agent(userAgent, platform);
    expect(clientIdentification()).toBe(expected);
  });

  it('puts the identification before the web view user agent', () => {
    inDesktopHost();
    agent('Mozilla/5.0 (X11; Linux x86_64)');
    expect(windowUserAgent()).toBe('QiroDesk/0.2.44 (Linux) Mozilla/5.0 (X11; Linux x86_64)');
  });

  it('reads a blank build version as 0.0.0', () => {
    inDesktopHost();
    agent('SomeAgent/1.0');
    vi.stubEnv('VITE_QIRO_APP_VERSION', '  ');
    expect(clientIdentification()).toBe('QiroDesk/0.0.0');
  });
});

describe('readThemeChoice and the title', () => {
  function prefersDark(dark: boolean) {
    window.matchMedia = vi.fn().mockReturnValue({ matches: dark }) as unknown as typeof window.matchMedia;
  }

  it.each([
    ['dark', false, 'dark'],
    ['light', true, 'light'],
    ['system', true, 'dark'],
    ['system', false, 'light'],
    ['purple', true, 'dark'],
  ])('stored %s with a dark system preference %s → %s', (stored, dark, expected) => {
    localStorage.setItem(THEME_STORAGE_KEY, stored);
    prefersDark(dark);
    expect(readThemeChoice()).toBe(expected);
  });

  it('names the organisation after the product', () => {
    setDocumentTitle({ appEnvTitle: 'QiroDesk' });
    expect(document.title).toBe('QiroDesk | QiroDesk');
    setDocumentTitle({ appEnvTitle: 'سازمان نمونه' });
    expect(document.title).toBe('QiroDesk | سازمان نمونه');
  });
});
