// The drive's PDF preview in the real desktop client, under the host's content policy: the
// renderer's worker and decoders load from the host's own pages and the first page is drawn.
import { By } from 'selenium-webdriver';
import { expect, test, vi } from 'vitest';
import { driveMessages } from '../../web/app/drive/messages.ts';
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import { desktopClientRun } from './webdriver/desktop-run.ts';
import { signInOnWizard, waitForPanelOf } from './webdriver/organization-flow.ts';

vi.setConfig({ testTimeout: 180_000, hookTimeout: 60_000 });

const run = desktopClientRun({ tray: true });

// In the page: how many pixels of the first page's canvas are not white, and what the page's
// content policy refused since the listener was added.
const READ_PREVIEW = `
  const canvas = document.querySelector('[data-page="1"] canvas');
  if (!canvas || canvas.width === 0) return null;
  const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
  let inked = 0;
  for (let index = 0; index < data.length; index += 4) if (data[index] < 200 || data[index + 1] < 200 || data[index + 2] < 200) inked += 1;
  return { inked, refused: window.__refusedByPolicy ?? [] };
`;

test('a PDF opens in the preview with its first page drawn, and the content policy refuses nothing', async () => {
  const { page, client, service } = run;
  await page.waitForPath('/auth/server-setup');
  await signInOnWizard(page, service, DEMO_ORGANIZATION);
  await waitForPanelOf(page, service, DEMO_ORGANIZATION);

  await client.executeScript(`
    window.__refusedByPolicy = [];
    document.addEventListener('securitypolicyviolation', (event) => window.__refusedByPolicy.push(event.violatedDirective + ' ' + event.blockedURI));
  `);
  await client.findElement(By.css('[data-rail-item="files"]')).click();
  await page.waitForPath('/panel/files');
  await (await page.named('[role="button"]', driveMessages.open('guide.pdf'))).click();
  let preview: { inked: number; refused: string[] } | null = null;
  await client.wait(async () => {
    preview = (await client.executeScript(READ_PREVIEW)) as typeof preview;
    return preview !== null && preview.inked > 100;
  }, 30_000);
  expect(preview!.refused).toEqual([]);
});
