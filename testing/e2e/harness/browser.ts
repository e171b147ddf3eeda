// Debian's Chromium, headless, with a fresh profile and none of its own network traffic.
import { mkdtemp, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type BrowserContext } from 'playwright-core';
import { recordConsole, type ConsoleRecorder } from './console-secrets.ts';

const CHROMIUM_PATHS = ['/usr/lib/chromium/chromium', '/usr/bin/chromium'];

export interface TestBrowser {
  context: BrowserContext;
  // What every page of the browser printed to the console.
  console: ConsoleRecorder;
  close(): Promise<void>;
}

// `trustAnyCertificate` for pages of the test service's https listener, whose certificate is made at start.
// `args` adds Chromium flags (fake media devices, autoplay) for the tests that need them.
export async function launchBrowser(options: { trustAnyCertificate?: boolean; args?: string[] } = {}): Promise<TestBrowser> {
  const executablePath = CHROMIUM_PATHS.find((path) => existsSync(path));
  if (!executablePath) throw new Error('Debian chromium is not installed');
  const profile = await mkdtemp(join(tmpdir(), 'qiro-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    ignoreHTTPSErrors: options.trustAnyCertificate ?? false,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', ...(options.args ?? [])],
  });
  // Every action and wait is for a state; half a minute is too little on a loaded machine.
  context.setDefaultTimeout(60_000);
  return {
    context,
    console: recordConsole(context),
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}
