// The whiteboard's context menu in the real desktop client at its smallest window: opened on a
// shape near the canvas's bottom, every entry lies within the window and is what the pointer
// finds at its middle.
import { By, Origin } from 'selenium-webdriver';
import { expect, test, vi } from 'vitest';
import { whiteboardMessages as text } from '../../web/app/whiteboard/messages.ts';
import { DEMO_ORGANIZATION } from '../service/demo.ts';
import { desktopClientRun } from './webdriver/desktop-run.ts';
import { signInOnWizard, waitForPanelOf } from './webdriver/organization-flow.ts';

vi.setConfig({ testTimeout: 180_000, hookTimeout: 60_000 });

const run = desktopClientRun();

// In the page: each entry brought into view within the menu (as a turn of the wheel or the
// keyboard's focus does), whether it then lies within the window, and whether it is what the
// pointer finds at its middle.
const READ_ENTRIES = `
  return [...document.querySelectorAll('.excalidraw .context-menu .context-menu-item')].map((entry) => {
    entry.scrollIntoView({ block: 'nearest' });
    const box = entry.getBoundingClientRect();
    const middle = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    const label = entry.querySelector('.context-menu-item__label')?.textContent ?? '';
    return { label, within: box.top >= 0 && box.bottom <= window.innerHeight + 0.5 && box.left >= 0 && box.right <= window.innerWidth + 0.5, found: !!middle && entry.contains(middle) };
  });
`;

// In the page: how far the menu scrolls, and how wide its scroll bar is drawn.
const READ_SCROLL = `
  const popover = document.querySelector('.excalidraw .popover');
  return { hidden: popover.scrollHeight - popover.clientHeight, bar: popover.offsetWidth - popover.clientWidth };
`;

test('at the smallest window, every entry of a selected shape\'s context menu can be seen and reached', async () => {
  const { page, client, service } = run;
  await page.waitForPath('/auth/server-setup');
  await signInOnWizard(page, service, DEMO_ORGANIZATION);
  await waitForPanelOf(page, service, DEMO_ORGANIZATION);
  await client.manage().window().setRect({ width: 1120, height: 700 });

  await client.findElement(By.css('[data-rail-item="whiteboard"]')).click();
  await page.waitForPath('/panel/whiteboard');
  await page.pressStill(text.createMenu, 'button');
  await page.pressStill(text.newBoard, '[role="menuitem"]');
  await client.wait(async () => /\/panel\/whiteboard\/[0-9a-f]+$/.test(new URL(await client.getCurrentUrl()).pathname), 20_000);
  const [x] = await page.stillCenterOf('.excalidraw canvas.interactive');
  const box = (await client.executeScript(`return document.querySelector('.excalidraw canvas.interactive').getBoundingClientRect().toJSON()`)) as { bottom: number };
  const low = Math.round(box.bottom - 120);

  const [toolX, toolY] = await page.stillCenterOf('label:has([data-testid="toolbar-rectangle"])');
  await client.actions().move({ x: toolX, y: toolY, origin: Origin.VIEWPORT }).click().perform();
  await client.actions().move({ x: x - 60, y: low, origin: Origin.VIEWPORT }).press().move({ x: x + 60, y: low + 60, origin: Origin.VIEWPORT, duration: 200 }).release().perform();
  await client.actions().move({ x: x - 60, y: low + 30, origin: Origin.VIEWPORT }).contextClick().perform();
  await client.wait(async () => (await client.findElements(By.css('.excalidraw .context-menu'))).length > 0, 20_000);

  const labels = (await client.executeScript(`return [...document.querySelectorAll('.excalidraw .context-menu .context-menu-item__label')].map((label) => label.textContent)`)) as string[];
  expect(labels.at(-1)).toBe(text.shareSelectionToMail);
  // A menu taller than the window scrolls, with a bar one can see.
  const scroll = (await client.executeScript(READ_SCROLL)) as { hidden: number; bar: number };
  if (scroll.hidden > 0) expect(scroll.bar).toBeGreaterThanOrEqual(8);
  const reached = (await client.executeScript(READ_ENTRIES)) as { label: string; within: boolean; found: boolean }[];
  expect(reached.map((entry) => entry.label)).toEqual(labels);
  expect(reached.filter((entry) => !entry.within || !entry.found)).toEqual([]);
});
