// What a sign-in request tells of its device: the desktop client names itself in its own
// header; a browser is read from its user agent.
import type { IncomingMessage } from 'node:http';
import type { SessionDevice } from './sessions.ts';

const CLIENT_HEADER = 'x-qiro-client';

const BROWSERS: [RegExp, string][] = [
  [/Edg\/(\d+)/, 'Edge'],
  [/Firefox\/(\d+)/, 'Firefox'],
  [/(?:Chrome|HeadlessChrome|Chromium)\/(\d+)/, 'Chrome'],
  [/Version\/(\d+).*Safari\//, 'Safari'],
];

const SYSTEMS: [RegExp, string][] = [
  [/Android/, 'Android'],
  [/iPhone|iPad|iPod/, 'iOS'],
  [/Windows/, 'Windows'],
  [/Mac OS X|Macintosh/, 'macOS'],
  [/Linux|X11/, 'Linux'],
];

function browserOf(agent: string): string | null {
  for (const [pattern, name] of BROWSERS) {
    const version = pattern.exec(agent)?.[1];
    if (version) return `${name} ${version}`;
  }
  return null;
}

const systemOf = (text: string) => SYSTEMS.find(([pattern]) => pattern.test(text))?.[1] ?? null;

function typeOf(agent: string): string {
  if (/iPad|Tablet/.test(agent) || (/Android/.test(agent) && !/Mobile/.test(agent))) return 'tablet';
  if (/Mobile|iPhone/.test(agent)) return 'mobile';
  return 'desktop';
}

export function sessionDeviceOf(request: IncomingMessage): SessionDevice {
  const ipAddress = request.socket.remoteAddress ?? null;
  const client = request.headers[CLIENT_HEADER];
  const clientText = (Array.isArray(client) ? client[0] : client)?.trim();
  if (clientText) {
    // "QiroDesk/1.2.3 (Linux)"
    const match = /^(\S+)(?:\s+\(([^)]*)\))?/.exec(clientText);
    return { deviceName: null, deviceType: 'desktop', browser: match?.[1] ?? clientText, os: match?.[2] || null, ipAddress };
  }
  const agent = request.headers['user-agent']?.trim();
  if (!agent) return { deviceName: null, deviceType: null, browser: null, os: null, ipAddress };
  return { deviceName: null, deviceType: typeOf(agent), browser: browserOf(agent), os: systemOf(agent), ipAddress };
}
