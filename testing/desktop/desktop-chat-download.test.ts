// A chat attachment downloaded in the real desktop client: it lands in the test's own download
// folder, and the toast's open button hands it to the system's handler for its type, here a
// script of the test's that records what it was given.
import { chmod, mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { Origin } from 'selenium-webdriver';
import { expect, test, vi } from 'vitest';
import { attachmentMessages } from '../../web/app/chat/attachments/messages.ts';
import { downloadMessages } from '../../web/desktop/download-messages.ts';
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import { desktopClientRun } from './webdriver/desktop-run.ts';
import { personOf, signInOnWizard, waitForPanelOf } from './webdriver/organization-flow.ts';

vi.setConfig({ testTimeout: 180_000, hookTimeout: 60_000 });

const BYTES = 'the minutes of the meeting\n';
const paths = { downloads: '', opened: '' };

const run = desktopClientRun({
  async prepare(home) {
    const config = home.environment.XDG_CONFIG_HOME!;
    const applications = join(home.environment.XDG_DATA_HOME!, 'applications');
    paths.downloads = join(home.root, 'test-downloads');
    paths.opened = join(home.root, 'opened.txt');
    const opener = join(home.root, 'record-opened.sh');
    await Promise.all([mkdir(config, { recursive: true }), mkdir(applications, { recursive: true }), mkdir(paths.downloads)]);
    await writeFile(join(config, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${paths.downloads}"\n`);
    await writeFile(opener, `#!/bin/sh\nprintf '%s\\n' "$@" >> '${paths.opened}'\n`);
    await chmod(opener, 0o755);
    await writeFile(
      join(applications, 'qiro-test-opener.desktop'),
      `[Desktop Entry]\nType=Application\nName=Test opener\nExec=${opener} %f\nMimeType=text/plain;\nNoDisplay=true\n`,
    );
    await writeFile(join(config, 'mimeapps.list'), '[Default Applications]\ntext/plain=qiro-test-opener.desktop\n');
  },
});

test('a file downloaded from a message lands in the download folder and opens through the system handler', async () => {
  const { page, service } = run;
  const me = personOf(service, DEMO_ORGANIZATION);
  const peer = service.users.find((user) => user.id !== me.id)!;
  const group = service.chat.store.createGroup(me.id, { type: 'group', name: 'صورت‌جلسه‌ها', memberIds: [peer.id] });
  // The file address is the service's https one: the development build's download client trusts
  // the test service's certificate for 127.0.0.1, as its web views do.
  const upload = service.chat.attachments.adopt(peer.id, { fileName: 'minutes.txt', mimeType: 'text/plain', bytes: Buffer.from(BYTES) }, service.httpsOrigin!);
  service.chat.attachments.markClaimed([upload.id]);
  service.chat.store.send(group.id, peer.id, { content: '<p></p>' }, [upload]);

  await page.waitForPath('/auth/server-setup');
  await signInOnWizard(page, service, DEMO_ORGANIZATION);
  await waitForPanelOf(page, service, DEMO_ORGANIZATION);
  await (await page.named('[data-slot="conversation-list"] *', 'صورت‌جلسه‌ها')).click();
  // The pointer goes where the button is drawn: the driver's element click calls the button of a
  // virtualised row not interactable.
  await page.named('[data-slot="attachment-file-tile"] [data-slot="attachment-download"]', attachmentMessages.download);
  // The row is drawn again while the conversation loads; the pointer goes once it stays put.
  const [x, y] = await page.stillCenterOf('[data-slot="attachment-file-tile"] [data-slot="attachment-download"]');
  await run.client.actions().move({ x, y, origin: Origin.VIEWPORT }).click().perform();

  const saved = join(paths.downloads, 'QiroDesk', 'minutes.txt');
  await expect.poll(() => readFile(saved, 'utf8').catch(() => null), { timeout: 60_000 }).toBe(BYTES);
  // The toast grows when the download finishes and again when the pointer reaches it.
  await page.pressStill(downloadMessages.open, '[data-sonner-toast] button');
  // The system starts the handler through its launcher, which a loaded machine makes slow.
  await expect.poll(() => readFile(paths.opened, 'utf8').catch(() => ''), { timeout: 60_000 }).toBe(`${saved}\n`);
});
