// The real desktop client under the virtual display: a newer release offered by a manifest on the
// test service, signed with the development build's test key, brings up the update card; links
// that leave the application go to the system's link handler (a stand-in that writes them down),
// once each, and a link the opener may not open goes nowhere.
import { createPrivateKey, sign } from 'node:crypto';
import { existsSync, readFileSync } from 'node:fs';
import { chmod, mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { describe, expect, test, vi } from 'vitest';
import { desktopUpdateMessages as cardText } from '../../web/desktop/update-messages.ts';
import { INSTALL_FAILED } from '../../web/desktop/desktop-update-store.ts';
import { json } from '../service/replies.ts';
import type { ServiceArea } from '../service/routing.ts';
import { desktopClientRun } from './webdriver/desktop-run.ts';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 90_000 });

const MANIFEST_PATH = '/updates/latest.json';
const INSTALLER_PATH = '/updates/QiroDesk_9.9.9_x64.msi';
const TEST_KEY = JSON.parse(readFileSync(join(import.meta.dirname, 'update-test-key/test-secret.json'), 'utf8')) as { keyId: string; seed: string };

// A minisign signature file ("Ed": the bytes themselves are signed), as Base64 text.
function minisignSignature(data: Buffer): string {
  const key = createPrivateKey({ key: Buffer.concat([Buffer.from('302e020100300506032b657004220420', 'hex'), Buffer.from(TEST_KEY.seed, 'hex')]), format: 'der', type: 'pkcs8' });
  const signature = sign(null, data, key);
  const trusted = 'timestamp:1781000000\tfile:QiroDesk_9.9.9_x64.msi';
  const global = sign(null, Buffer.concat([signature, Buffer.from(trusted)]), key);
  const body = Buffer.concat([Buffer.from('Ed'), Buffer.from(TEST_KEY.keyId, 'hex'), signature]).toString('base64');
  const file = `untrusted comment: signature from the test key\n${body}\ntrusted comment: ${trusted}\n${global.toString('base64')}\n`;
  return Buffer.from(file).toString('base64');
}

// Recognised as an MSI package by its header; the rest does not matter here.
function msiBytes(): Buffer {
  const bytes = Buffer.alloc(4096, 0x41);
  Buffer.from('d0cf11e0a1b11ae1', 'hex').copy(bytes, 0);
  bytes[0x1c] = 0xfe;
  bytes[0x1d] = 0xff;
  return bytes;
}

let openedFile: string;

function updateSite(): ServiceArea {
  const installer = msiBytes();
  return {
    name: 'update-site',
    routes: {
      [`GET ${MANIFEST_PATH}`]: ({ origin }) =>
        json({
          version: '9.9.9',
          notes: 'نسخه آزمایشی',
          platforms: { 'windows-x86_64-msi': { url: `${origin}${INSTALLER_PATH}`, signature: minisignSignature(installer) } },
        }),
      [`GET ${INSTALLER_PATH}`]: () => ({ status: 200, body: installer, contentType: 'application/octet-stream' }),
    },
  };
}

// The system's link handler for http, https and mailto: writes each link it is given.
async function installLinkRecorder(environment: NodeJS.ProcessEnv, root: string): Promise<string> {
  const recorded = join(root, 'opened.txt');
  const script = join(root, 'record-link');
  await writeFile(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${recorded}'\n`);
  await chmod(script, 0o700);
  const applications = join(environment.XDG_DATA_HOME!, 'applications');
  await mkdir(applications, { recursive: true });
  await mkdir(environment.XDG_CONFIG_HOME!, { recursive: true });
  const schemes = ['http', 'https', 'mailto'];
  await writeFile(
    join(applications, 'link-recorder.desktop'),
    `[Desktop Entry]\nType=Application\nName=link recorder\nExec=${script} %u\nMimeType=${schemes.map((s) => `x-scheme-handler/${s};`).join('')}\n`,
  );
  await writeFile(
    join(environment.XDG_CONFIG_HOME!, 'mimeapps.list'),
    `[Default Applications]\n${schemes.map((s) => `x-scheme-handler/${s}=link-recorder.desktop`).join('\n')}\n`,
  );
  return recorded;
}

const opened = () => (existsSync(openedFile) ? readFileSync(openedFile, 'utf8').split('\n').filter(Boolean) : []);

const run = desktopClientRun({
  areas: [updateSite()],
  prepare: async (home, service) => {
    home.environment.QIRO_DEV_UPDATE_ENDPOINT = `${service.httpsOrigin}${MANIFEST_PATH}`;
    openedFile = await installLinkRecorder(home.environment, home.root);
  },
});

const updateRequests = (path: string) => run.service.requests.filter((request) => request.path === path);

describe('the update card', () => {
  test('appears once the shell finds the newer release, and shows the failed install', async () => {
    await run.page.waitForPath('/auth/server-setup');
    await run.page.waitForText(cardText.title);
    const card = await run.client.findElement(By.css('[data-slot="desktop-update-card"]'));
    expect(await card.getAttribute('role')).toBe('dialog');
    expect(await card.getAttribute('aria-label')).toBe(cardText.cardLabel);
    // The shell fetched the manifest itself, over the trusted test certificate.
    expect(updateRequests(MANIFEST_PATH).length).toBeGreaterThan(0);
    expect(updateRequests(MANIFEST_PATH).every((request) => request.listener === 'https' && request.origin === undefined)).toBe(true);

    await run.page.press(cardText.install, '[data-slot="desktop-update-card"] button');
    await run.page.waitForText(INSTALL_FAILED);
    // The installer was downloaded and its signature checked before this system refused to run it.
    expect(updateRequests(INSTALLER_PATH)).toHaveLength(1);

    await run.page.press(cardText.close, '[data-slot="desktop-update-card"] button');
    await expect.poll(async () => (await run.client.findElements(By.css('[data-slot="desktop-update-card"]'))).length, { timeout: 10_000 }).toBe(0);
  });
});

describe('links that leave the application', () => {
  // Put into the page as any content with links would be.
  async function addLink(href: string, target: string | null): Promise<void> {
    await run.client.executeScript(
      (address: string, where: string | null) => {
        const anchor = document.createElement('a');
        anchor.href = address;
        if (where) anchor.target = where;
        anchor.textContent = `link ${address}`;
        anchor.id = 'outside-link';
        document.getElementById('outside-link')?.remove();
        document.body.append(anchor);
      },
      href,
      target,
    );
  }

  test.each([
    ['an https link for a new window', 'https://example.com/report?id=7#top', '_blank', true],
    ['a mailto link for a new window', 'mailto:team@example.com', '_blank', true],
    ['a javascript link for a new window', 'javascript:void(0)', '_blank', false],
  ])('%s', async (_name, href, target, expected) => {
    const before = opened().length;
    await addLink(href, target);
    await run.client.findElement(By.id('outside-link')).click();
    if (expected) {
      await expect.poll(() => opened().slice(before), { timeout: 15_000 }).toEqual([href]);
    }
    // Nothing more arrives: each click opens its link once, and a refused one opens nothing.
    await new Promise((done) => setTimeout(done, 1500));
    expect(opened().slice(before)).toEqual(expected ? [href] : []);
    expect(await run.page.path()).toBe('/auth/server-setup');
  });
});
