// How a signed-in session's device is named and drawn.
import type { AccountSession } from '../contracts/account-security';
import { accountSecurityMessages } from './messages';

export type SessionDeviceKind = 'desktop' | 'web' | 'mobile' | 'tablet' | 'unknown';

// Words in a browser text that mean this desktop client (or another desktop shell).
const DESKTOP_CLIENT_WORDS = ['qirodesk', 'electron'];

type DeviceFacts = Pick<AccountSession, 'deviceType' | 'browser' | 'os' | 'deviceName'>;

export function sessionDeviceKind({ deviceType, browser }: Pick<AccountSession, 'deviceType' | 'browser'>): SessionDeviceKind {
  if (deviceType === 'mobile') return 'mobile';
  if (deviceType === 'tablet') return 'tablet';
  const browserText = browser?.trim() ?? '';
  if (deviceType === 'desktop') {
    const lower = browserText.toLowerCase();
    return browserText === '' || DESKTOP_CLIENT_WORDS.some((word) => lower.includes(word)) ? 'desktop' : 'web';
  }
  return browserText ? 'web' : 'unknown';
}

export function sessionDeviceTitle(session: DeviceFacts): string {
  const device = accountSecurityMessages.device;
  const os = session.os?.trim() || null;
  switch (sessionDeviceKind(session)) {
    case 'desktop':
      return os ? device.desktopOn(os) : device.desktop;
    case 'web':
      return os ? device.webOn(os) : device.web;
    case 'mobile':
      return os ? device.mobileOn(os) : device.mobile;
    case 'tablet':
      return os ? device.tabletOn(os) : device.tablet;
    case 'unknown':
      return session.deviceName?.trim() || device.unidentified;
  }
}

export const isUnidentifiedSession = (session: DeviceFacts) => session.deviceName === null && session.deviceType === null && session.browser === null;

// The current session first, then the others as the service listed them.
export function sessionsInOrder<Session extends { isCurrent: boolean }>(sessions: readonly Session[]): Session[] {
  return [...sessions.filter((session) => session.isCurrent), ...sessions.filter((session) => !session.isCurrent)];
}
