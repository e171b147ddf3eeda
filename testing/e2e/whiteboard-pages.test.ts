// The whiteboard pages in a real browser against the test service: a board drawn on, given a
// picture, edited offline and delivered once the network returns, then opened in a second
// browser; and folders that refuse to be dropped into their own branch.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, test, vi } from 'vitest';
import { signInResponseSchema } from '../../web/app/contracts/auth.ts';
import { whiteboardFolderListSchema, whiteboardSchema } from '../../web/app/whiteboard/contracts.ts';
import { whiteboardMessages as text } from '../../web/app/whiteboard/messages.ts';
import { launchBrowser } from './harness/browser.ts';
import { guardLoopback } from './harness/loopback-guard.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { webAppRun } from './harness/web-app-run.ts';

const PICTURE = readFileSync(resolve(import.meta.dirname, '../../config/icons/128x128.png')).toString('base64');
const run = webAppRun();
vi.setConfig({ testTimeout: 120_000 });

const demo = () => run.service.users.find((user) => user.email === 'demo@demo.qiro.test')!;

async function serviceToken(): Promise<string> {
  const response = await fetch(`${run.service.origin}/v1/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: demo().email, password: demo().password }),
  });
  return signInResponseSchema.parse(await response.json()).accessToken;
}

async function api(path: string): Promise<unknown> {
  const response = await fetch(`${run.service.origin}${path}`, { headers: { Authorization: `Bearer ${await serviceToken()}` } });
  return response.json();
}

async function storedBoard(id: string) {
  const board = whiteboardSchema.parse(await api(`/v1/whiteboards/${id}`));
  const elements = ((board.content.elements ?? []) as { type: string; isDeleted?: boolean; fileId?: string }[]).filter((element) => !element.isDeleted);
  return { types: elements.map((element) => element.type).sort(), files: Object.keys((board.content.files ?? {}) as object), imageFileIds: elements.flatMap((element) => (element.fileId ? [element.fileId] : [])) };
}

let signedIn = false;

async function openSignedInPage(): Promise<Page> {
  const page = await run.openPage();
  if (!signedIn) await setUpServerAndSignIn(page, run.service.origin, demo());
  signedIn = true;
  return page;
}

async function drawShape(page: Page, tool: 'rectangle' | 'ellipse', from: [number, number], to: [number, number]) {
  await page.locator(`label:has([data-testid="toolbar-${tool}"])`).click();
  await page.mouse.move(...from);
  await page.mouse.down();
  await page.mouse.move((from[0] + to[0]) / 2, (from[1] + to[1]) / 2, { steps: 5 });
  await page.mouse.move(to[0], to[1], { steps: 5 });
  await page.mouse.up();
  await page.keyboard.press('Escape');
}

async function dropPicture(page: Page, at: [number, number]) {
  await page.evaluate(
    ({ base64, x, y }) => {
      const bytes = Uint8Array.from(atob(base64), (char) => char.charCodeAt(0));
      const transfer = new DataTransfer();
      transfer.items.add(new File([bytes], 'picture.png', { type: 'image/png' }));
      const target = document.querySelector('.excalidraw canvas.interactive') ?? document.querySelector('.excalidraw')!;
      for (const type of ['dragover', 'drop']) target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, dataTransfer: transfer }));
    },
    { base64: PICTURE, x: at[0], y: at[1] },
  );
}

async function localCopy(page: Page, id: string) {
  return page.evaluate(
    (boardId) =>
      new Promise<{ dirty: boolean; elementTypes: string[]; files: string[] } | null>((resolve, reject) => {
        const open = indexedDB.open('qiro-desktop-whiteboards-v1', 1);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const request = open.result.transaction('boards').objectStore('boards').get(boardId);
          request.onsuccess = () => {
            const record = request.result as { dirty: boolean; content: string } | undefined;
            if (!record) return resolve(null);
            const content = JSON.parse(record.content) as { elements?: { type: string; isDeleted?: boolean }[]; files?: object };
            resolve({
              dirty: record.dirty,
              elementTypes: (content.elements ?? []).filter((element) => !element.isDeleted).map((element) => element.type).sort(),
              files: Object.keys(content.files ?? {}),
            });
          };
        };
      }),
    id,
  );
}

describe('whiteboard editor', () => {
  test('drawing, a picture and an offline edit reach the service and open in a second browser', async () => {
    const page = await openSignedInPage();
    await page.goto(`${run.service.origin}/panel/whiteboard`);
    await page.getByText(text.noBoards).waitFor();
    await page.getByRole('button', { name: text.createMenu }).click();
    await page.getByRole('menuitem', { name: text.newBoard }).click();
    await page.waitForURL(/\/panel\/whiteboard\/[0-9a-f]+$/);
    const boardId = new URL(page.url()).pathname.split('/').pop()!;
    const canvas = page.locator('.excalidraw canvas.interactive');
    await canvas.waitFor();
    const box = (await canvas.boundingBox())!;
    const at = (dx: number, dy: number): [number, number] => [box.x + box.width / 2 + dx, box.y + box.height / 2 + dy];

    await drawShape(page, 'rectangle', at(-100, -150), at(50, -50));
    await dropPicture(page, at(120, 100));
    await expect.poll(() => storedBoard(boardId), { timeout: 20_000 }).toMatchObject({ types: ['image', 'rectangle'] });
    const withPicture = await storedBoard(boardId);
    expect(withPicture.files).toEqual(withPicture.imageFileIds);

    await page.context().setOffline(true);
    await drawShape(page, 'ellipse', at(-100, 50), at(30, 150));
    await expect.poll(() => localCopy(page, boardId), { timeout: 5_000 }).toMatchObject({ dirty: true, elementTypes: ['ellipse', 'image', 'rectangle'] });
    // Two sync ticks fail while offline; the service still has the earlier scene.
    await page.waitForTimeout(4_500);
    expect((await storedBoard(boardId)).types).toEqual(['image', 'rectangle']);
    expect((await localCopy(page, boardId))?.dirty).toBe(true);

    await page.context().setOffline(false);
    await expect.poll(() => storedBoard(boardId), { timeout: 15_000 }).toMatchObject({ types: ['ellipse', 'image', 'rectangle'] });
    await expect.poll(async () => (await localCopy(page, boardId))?.dirty, { timeout: 5_000 }).toBe(false);

    const { version } = whiteboardSchema.parse(await api(`/v1/whiteboards/${boardId}`));
    const second = await launchBrowser();
    try {
      const guard = await guardLoopback(second.context);
      const other = await second.context.newPage();
      await setUpServerAndSignIn(other, run.service.origin, demo());
      await other.goto(`${run.service.origin}/panel/whiteboard/${boardId}`);
      await other.locator('.excalidraw canvas.interactive').waitFor();
      await expect.poll(() => localCopy(other, boardId)).toEqual({ dirty: false, elementTypes: ['ellipse', 'image', 'rectangle'], files: withPicture.files });
      // Opening is not an edit: past a sync tick the copy is still clean and the service's version the same.
      await other.waitForTimeout(3_000);
      expect((await localCopy(other, boardId))?.dirty).toBe(false);
      expect(whiteboardSchema.parse(await api(`/v1/whiteboards/${boardId}`)).version).toBe(version);
      expect(guard.refused).toEqual([]);
    } finally {
      await second.close();
    }
    expect(run.guard.refused).toEqual([]);
  });
});

describe('whiteboard folders', () => {
  test('a folder dropped into its own child is refused; a board dropped on a folder moves into it', async () => {
    const page = await openSignedInPage();
    await page.goto(`${run.service.origin}/panel/whiteboard`);
    await page.getByRole('button', { name: text.createMenu }).waitFor();

    const makeFolder = async (name: string) => {
      await page.getByRole('button', { name: text.createMenu }).click();
      await page.getByRole('menuitem', { name: text.newFolder }).click();
      const dialog = page.getByRole('dialog', { name: text.newFolder });
      await dialog.getByLabel(text.folderNamePlaceholder).fill(name);
      await dialog.getByRole('button', { name: text.create }).click();
      await page.getByText(text.folderCreated).last().waitFor();
    };

    await makeFolder('والد');
    await page.getByTestId('whiteboard-folder').filter({ hasText: 'والد' }).getByRole('link').click();
    await page.waitForURL(/folderId=/);
    await makeFolder('فرزند');
    await page.goto(`${run.service.origin}/panel/whiteboard`);
    const tree = page.getByRole('tree', { name: text.folderTree });
    await tree.getByRole('button', { name: 'والد', exact: true }).click();
    const parentRow = tree.locator('[data-whiteboard-folder-drop]').filter({ hasText: 'والد' }).first();
    const childRow = tree.locator('[data-whiteboard-folder-drop]').filter({ hasText: 'فرزند' });
    await childRow.waitFor();

    await parentRow.dragTo(childRow);
    await page.getByText(text.intoOwnBranch).waitFor();
    const root = whiteboardFolderListSchema.parse(await api('/v1/whiteboard-folders'));
    expect(root.items.map((folder) => folder.name)).toContain('والد');

    // A board at the root moves into the child folder by a drop on the list's folder row.
    await page.getByRole('button', { name: text.createMenu }).click();
    await page.getByRole('menuitem', { name: text.newBoard }).click();
    await page.waitForURL(/\/panel\/whiteboard\/[0-9a-f]+$/);
    const boardId = new URL(page.url()).pathname.split('/').pop()!;
    await page.goto(`${run.service.origin}/panel/whiteboard`);
    const boardRow = page.getByTestId('whiteboard-board').first();
    await boardRow.dragTo(page.getByTestId('whiteboard-folder').filter({ hasText: 'والد' }));
    await page.getByText(text.movedToFolder).waitFor();
    const parentId = root.items.find((folder) => folder.name === 'والد')!.id;
    expect(whiteboardSchema.parse(await api(`/v1/whiteboards/${boardId}`)).folderId).toBe(parentId);
    expect(run.pageErrors).toEqual([]);
  });
});

describe('sharing a board', () => {
  test('its picture goes into a chosen conversation as an attachment of a new message', async () => {
    const group = run.service.chat.store.createGroup(demo().id, { type: 'group', name: 'گروه بوم', memberIds: [] });
    const page = await openSignedInPage();
    await page.goto(`${run.service.origin}/panel/whiteboard`);
    await page.getByRole('button', { name: text.createMenu }).click();
    await page.getByRole('menuitem', { name: text.newBoard }).click();
    await page.waitForURL(/\/panel\/whiteboard\/[0-9a-f]+$/);
    const canvas = page.locator('.excalidraw canvas.interactive');
    await canvas.waitFor();
    const box = (await canvas.boundingBox())!;
    const middle = (dx: number, dy: number): [number, number] => [box.x + box.width / 2 + dx, box.y + box.height / 2 + dy];
    await drawShape(page, 'rectangle', middle(-80, -60), middle(80, 60));

    await page.getByTestId('main-menu-trigger').click();
    await page.getByText(text.shareEntireToChat).click();
    const dialog = page.getByRole('dialog', { name: text.shareToChatTitle });
    const add = dialog.getByRole('button', { name: text.addToMessage });
    expect(await add.isEnabled()).toBe(false);
    await dialog.getByText('گروه بوم').click();
    await add.click();
    await page.waitForURL(new RegExp(`/panel/chat/${group.id}$`));

    const composer = page.locator('[data-slot="message-input"]');
    const chip = composer.locator('[data-slot="composer-attachments"] li[data-status="done"]');
    await chip.waitFor();
    expect(await chip.getAttribute('title')).toMatch(/\.png$/);
    await composer.locator('[data-slot="composer-send"]').click();
    await expect.poll(() => run.service.chat.store.messageLog(group.id).length, { timeout: 15_000 }).toBe(1);
    const [sent] = run.service.chat.store.messageLog(group.id)[0]!.attachments;
    const bytes = run.service.chat.attachments.file(sent!.id)!.bytes;
    expect([sent!.mimeType, sent!.category, bytes.subarray(1, 4).toString('latin1')]).toEqual(['image/png', 'image', 'PNG']);
    // The hand-off is taken once: the address no longer carries it.
    expect(await page.evaluate(() => (history.state as { usr?: unknown } | null)?.usr ?? null)).toBeNull();
    expect(run.pageErrors).toEqual([]);
  });

  test('from the board list, its picture opens a new mail with the picture attached', async () => {
    const page = await openSignedInPage();
    await page.goto(`${run.service.origin}/panel/whiteboard`);
    const board = page.getByTestId('whiteboard-board').first();
    await board.waitFor();
    await board.getByRole('button', { name: /^اقدامات / }).click();
    await page.getByRole('menuitem', { name: text.shareTo }).click();
    await page.getByRole('menuitem', { name: text.shareToMailItem }).click();
    await page.waitForURL(/\/panel\/compose$/);
    await page.getByText(/\.png/).first().waitFor();
    expect(run.pageErrors).toEqual([]);
  });
});
