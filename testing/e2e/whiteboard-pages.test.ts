// The whiteboard pages in a real browser against the test service: a board drawn on, given a
// picture, edited offline and delivered once the network returns, then opened in a second
// browser; and folders that refuse to be dropped into their own branch.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { describe, expect, onTestFinished, test, vi } from 'vitest';
import { signInResponseSchema } from '../../web/app/contracts/auth.ts';
import { whiteboardFolderListSchema, whiteboardSchema } from '../../web/app/whiteboard/contracts.ts';
import { kitMessages } from '../../web/app/kit/messages.ts';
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

async function api(path: string, init: { method: string; body: unknown } | null = null): Promise<unknown> {
  const response = await fetch(`${run.service.origin}${path}`, {
    method: init?.method ?? 'GET',
    headers: { Authorization: `Bearer ${await serviceToken()}`, ...(init ? { 'Content-Type': 'application/json' } : {}) },
    ...(init ? { body: JSON.stringify(init.body) } : {}),
  });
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
  // A page left open keeps its editor syncing and, after a timed-out drag, its mouse held down.
  onTestFinished(() => page.close());
  if (!signedIn) await setUpServerAndSignIn(page, run.service.origin, demo());
  signedIn = true;
  return page;
}

async function chooseToCreate(page: Page, item: string) {
  await page.getByRole('button', { name: text.createMenu }).click();
  await page.getByRole('menuitem', { name: item }).click();
}

// A new board at the root, open in the editor; `at` gives points from the canvas's middle.
async function newBoard(page: Page) {
  await page.goto(`${run.service.origin}/panel/whiteboard`);
  await chooseToCreate(page, text.newBoard);
  await page.waitForURL(/\/panel\/whiteboard\/[0-9a-f]+$/);
  const boardId = new URL(page.url()).pathname.split('/').pop()!;
  const canvas = page.locator('.excalidraw canvas.interactive');
  await canvas.waitFor();
  const box = (await canvas.boundingBox())!;
  const at = (dx: number, dy: number): [number, number] => [box.x + box.width / 2 + dx, box.y + box.height / 2 + dy];
  return { boardId, at };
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

async function localRecord(page: Page, id: string) {
  return page.evaluate(
    (boardId) =>
      new Promise<{ dirty: boolean; content: string; displacedContent?: string } | null>((resolve, reject) => {
        const open = indexedDB.open('qiro-desktop-whiteboards-v1', 1);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const request = open.result.transaction('boards').objectStore('boards').get(boardId);
          request.onsuccess = () => resolve(request.result ?? null);
        };
      }),
    id,
  );
}

async function localCopy(page: Page, id: string) {
  const record = await localRecord(page, id);
  if (!record) return null;
  const content = JSON.parse(record.content) as { elements?: { type: string; isDeleted?: boolean }[]; files?: object };
  return {
    dirty: record.dirty,
    elementTypes: (content.elements ?? []).filter((element) => !element.isDeleted).map((element) => element.type).sort(),
    files: Object.keys(content.files ?? {}),
  };
}

describe('whiteboard editor', () => {
  test('drawing, a picture and an offline edit reach the service and open in a second browser', async () => {
    const page = await openSignedInPage();
    await page.goto(`${run.service.origin}/panel/whiteboard`);
    await page.getByText(text.noBoards).waitFor();
    const { boardId, at } = await newBoard(page);

    await drawShape(page, 'rectangle', at(-100, -150), at(50, -50));
    await dropPicture(page, at(120, 100));
    // The picture's element can reach the service a sync before its file does.
    const pictureStored = async () => {
      const board = await storedBoard(boardId);
      return { types: board.types, fileOfPicture: board.imageFileIds.length === 1 && board.files.join() === board.imageFileIds.join() };
    };
    await expect.poll(pictureStored, { timeout: 20_000 }).toEqual({ types: ['image', 'rectangle'], fileOfPicture: true });
    const withPicture = await storedBoard(boardId);

    const failedSends: string[] = [];
    page.on('requestfailed', (request) => request.method() === 'PATCH' && request.url().endsWith(`/v1/whiteboards/${boardId}`) && failedSends.push(request.url()));
    await page.context().setOffline(true);
    await drawShape(page, 'ellipse', at(-100, 50), at(30, 150));
    await expect.poll(() => localCopy(page, boardId), { timeout: 5_000 }).toMatchObject({ dirty: true, elementTypes: ['ellipse', 'image', 'rectangle'] });
    // Two sync ticks fail while offline; the service still has the earlier scene.
    failedSends.length = 0;
    await expect.poll(() => failedSends.length, { timeout: 20_000 }).toBeGreaterThanOrEqual(2);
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

// How a toast's sentence is laid out: its line boxes, and whether it spans most of the toast
// (a sentence squeezed beside wide buttons stands one word under another).
function sentenceLayout(title: Locator) {
  return title.evaluate((element) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    const lines = new Set([...range.getClientRects()].map((box) => Math.round(box.top))).size;
    const toast = element.closest('[data-sonner-toast]')!.getBoundingClientRect();
    return { lines, acrossTheToast: element.getBoundingClientRect().width > toast.width * 0.6 };
  });
}

// A board whose unsent copy was set aside: drawn on, changed offline, left while offline, changed
// elsewhere meanwhile, then opened again with the "newer copy" toast showing.
async function openWithCopySetAside(page: Page) {
  const { boardId, at } = await newBoard(page);
  await drawShape(page, 'rectangle', at(-100, -100), at(0, 0));
  await expect.poll(() => storedBoard(boardId), { timeout: 20_000 }).toMatchObject({ types: ['rectangle'] });
  await expect.poll(async () => (await localCopy(page, boardId))?.dirty, { timeout: 10_000 }).toBe(false);

  await page.context().setOffline(true);
  await drawShape(page, 'ellipse', at(20, 20), at(120, 120));
  await expect.poll(() => localCopy(page, boardId), { timeout: 5_000 }).toMatchObject({ dirty: true, elementTypes: ['ellipse', 'rectangle'] });
  // The board is left while offline (its last send fails) and changed elsewhere meanwhile.
  const leave = async () => {
    await page.getByTestId('main-menu-trigger').click();
    await page.getByText(text.backToList).click();
    await page.waitForURL(/\/panel\/whiteboard$/);
  };
  // The editor's sync ticks go through the HTTP client (XHR); only the send on leaving is a fetch.
  const lastSendFailed = page.waitForEvent('requestfailed', {
    predicate: (request) => request.resourceType() === 'fetch' && request.method() === 'PATCH' && request.url().endsWith(`/v1/whiteboards/${boardId}`),
  });
  await leave();
  await lastSendFailed;
  await api(`/v1/whiteboards/${boardId}`, { method: 'PATCH', body: { content: { type: 'excalidraw', version: 2, source: 'elsewhere', elements: [], appState: {} } } });
  await page.context().setOffline(false);

  const toast = page.getByText(text.localKeptAside);
  await page.goto(`${run.service.origin}/panel/whiteboard/${boardId}`);
  await toast.waitFor();
  return { boardId, at, toast, leave };
}

describe('an unsent copy set aside', () => {
  test.each([
    { press: text.restoreLocal, stored: ['ellipse', 'rectangle'] },
    { press: text.discardLocal, stored: [] },
  ])('is offered again after a reopen until $press is pressed', async ({ press, stored }) => {
    const page = await openSignedInPage();
    const { boardId, toast, leave } = await openWithCopySetAside(page);
    const sentence = await sentenceLayout(toast);
    expect([sentence.lines <= 3, sentence.acrossTheToast]).toEqual([true, true]);
    expect((await storedBoard(boardId)).types).toEqual([]);
    // Left without pressing it, then opened again from the list: the copy is offered again.
    await leave();
    await toast.waitFor({ state: 'detached' });
    await page.locator(`[data-testid="whiteboard-board"] a[href$="/${boardId}"]`).first().click();
    await page.getByRole('button', { name: press }).click();
    await expect.poll(async () => (await localRecord(page, boardId))?.displacedContent).toBeUndefined();
    await expect.poll(() => storedBoard(boardId), { timeout: 20_000 }).toMatchObject({ types: stored });
    await expect.poll(() => localCopy(page, boardId), { timeout: 10_000 }).toMatchObject({ dirty: false, elementTypes: stored });
    expect(run.pageErrors).toEqual([]);
  });
});

const PERSIAN_FACE = readFileSync(resolve(import.meta.dirname, '../../node_modules/vazirmatn/misc/Farsi-Digits/fonts/webfonts/Vazirmatn-FD-Medium.woff2'));

// A colour text as the page resolves it (variables replaced), for comparing two of them.
async function resolvedColour(page: Page, property: string, value: string) {
  return page.evaluate(
    ([name, text]) => {
      const probe = document.createElement('div');
      probe.style.setProperty(name, text);
      document.body.append(probe);
      const colour = getComputedStyle(probe).getPropertyValue(name);
      probe.remove();
      return colour;
    },
    [property, value] as const,
  );
}

async function documentLanguage(page: Page) {
  return page.evaluate(() => [document.documentElement.lang, document.documentElement.dir]);
}

async function storedTexts(id: string) {
  const board = whiteboardSchema.parse(await api(`/v1/whiteboards/${id}`));
  return ((board.content.elements ?? []) as { type: string; isDeleted?: boolean; originalText?: string; fontFamily?: number }[])
    .filter((element) => element.type === 'text' && !element.isDeleted)
    .map((element) => ({ text: element.originalText, fontFamily: element.fontFamily }));
}

// The theme is chosen on the board list, through the user menu; the page keeps the choice.
async function chooseTheme(page: Page, theme: 'light' | 'dark') {
  await page.goto(`${run.service.origin}/panel/whiteboard`);
  await page.locator('[data-slot="user-menu-trigger"]').first().click();
  await page.getByRole('menuitem', { name: kitMessages.themeMenu }).click();
  await page.getByRole('menuitemradio', { name: theme === 'dark' ? kitMessages.themeDark : kitMessages.themeLight }).click();
  await page.waitForFunction((dark) => document.documentElement.classList.contains('dark') === dark, theme === 'dark');
  await page.keyboard.press('Escape');
}

// The colours of a page's screenshot at the given points, read by a blank page of the browser.
async function shownColours(page: Page, points: [number, number][]): Promise<[number, number, number][]> {
  const picture = (await page.screenshot()).toString('base64');
  const reader = await page.context().newPage();
  try {
    return await reader.evaluate(
      async ({ base64, at }) => {
        const image = new Image();
        image.src = `data:image/png;base64,${base64}`;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext('2d')!;
        context.drawImage(image, 0, 0);
        return at.map(([x, y]) => [...context.getImageData(Math.round(x), Math.round(y), 1, 1).data.slice(0, 3)] as [number, number, number]);
      },
      { base64: picture, at: points },
    );
  } finally {
    await reader.close();
  }
}

function contrast(one: [number, number, number], other: [number, number, number]): number {
  const luminance = (colour: [number, number, number]) => {
    const [r, g, b] = colour.map((channel) => {
      const value = channel / 255;
      return value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r! + 0.7152 * g! + 0.0722 * b!;
  };
  const [light, dark] = [luminance(one), luminance(other)].sort((a, b) => b - a);
  return (light! + 0.05) / (dark! + 0.05);
}

// The strongest contrast with the canvas along a short line across a shape's left edge at `x`.
async function edgeContrast(page: Page, x: number, y: number, background: [number, number]) {
  const strip = Array.from({ length: 13 }, (_, step): [number, number] => [x - 6 + step, y]);
  const [canvas, ...edge] = await shownColours(page, [background, ...strip]);
  return { canvas: canvas!, best: Math.max(...edge.map((colour) => contrast(colour, canvas!))) };
}

describe('the drawing editor in Persian', () => {
  test('Persian text is drawn in the bundled Persian face and saved as font 11; the document stays Persian on the board and after it', async () => {
    const page = await openSignedInPage();
    const face = page.waitForResponse((response) => new URL(response.url()).pathname === '/excalidraw-assets/fonts/IranSans/Vazirmatn-FD-Medium.woff2');
    const { boardId, at } = await newBoard(page);
    expect(await documentLanguage(page)).toEqual(['fa', 'rtl']);
    // The canvas ends where the side panel begins.
    const canvasBox = (await page.locator('.excalidraw canvas.interactive').boundingBox())!;
    const panelBox = (await page.getByRole('tree', { name: text.folderTree }).boundingBox())!;
    expect(canvasBox.x + canvasBox.width).toBeLessThanOrEqual(panelBox.x);
    // The editor speaks Persian.
    expect(await page.getByTestId('toolbar-rectangle').getAttribute('aria-label')).toBe('مستطیل');

    await page.mouse.dblclick(...at(-60, 0));
    const writing = page.locator('textarea.excalidraw-wysiwyg');
    await writing.waitFor();
    expect(await writing.evaluate((area) => getComputedStyle(area).fontFamily)).toMatch(/^IRANSans\b/);
    await page.keyboard.insertText('سلام ۱۲۳');
    await page.keyboard.press('Escape');
    await expect.poll(() => storedTexts(boardId), { timeout: 20_000 }).toEqual([{ text: 'سلام ۱۲۳', fontFamily: 11 }]);
    expect((await (await face).body()).equals(PERSIAN_FACE)).toBe(true);
    expect(await page.evaluate(() => [...document.fonts].some((font) => font.family === 'IRANSans' && font.status === 'loaded'))).toBe(true);
    expect(await documentLanguage(page)).toEqual(['fa', 'rtl']);

    await page.getByTestId('main-menu-trigger').click();
    await page.getByText(text.backToList).click();
    await page.waitForURL(/\/panel\/whiteboard$/);
    await page.getByTestId('whiteboard-board').first().waitFor();
    expect(await documentLanguage(page)).toEqual(['fa', 'rtl']);
    expect(run.pageErrors).toEqual([]);
  });

  test('with a shape selected, its hint, menu, shortcuts, swatches and opacity slider read in Persian and in order', async () => {
    const page = await openSignedInPage();
    await chooseTheme(page, 'light');
    const { at } = await newBoard(page);
    await drawShape(page, 'rectangle', at(-60, -40), at(60, 40));
    await page.mouse.click(...at(-60, 0));
    const persian = /[\u0600-\u06FF]/;
    // The canvas hint under the toolbar: Persian, with the key names it gives.
    const hint = page.locator('.excalidraw .HintViewer');
    await expect.poll(() => hint.textContent()).toMatch(persian);
    expect(await hint.textContent()).not.toMatch(/\b(Hold|and|to|create|flowchart)\b/);
    // The background's transparent swatch is named in Persian.
    expect(await page.getByTestId('color-top-pick-transparent').getAttribute('title')).toBe('شفاف');

    // The opacity slider at 100 has its thumb at the "100" end, away from the "0".
    const slider = page.getByTestId('opacity');
    const [track, zero] = [(await slider.boundingBox())!, (await page.locator('.excalidraw .range-wrapper .zero-label').boundingBox())!];
    const row = Array.from({ length: Math.floor(track.width) }, (_, step): [number, number] => [track.x + step, track.y + track.height / 2]);
    const colours = await shownColours(page, row);
    const darkness = colours.map(([r, g, b]) => 765 - r - g - b);
    const thumbAt = row[darkness.indexOf(Math.max(...darkness))]![0];
    expect(thumbAt).toBeGreaterThan(zero.x + zero.width + 8);

    // Every entry of the context menu is Persian, and its key combinations read left to right.
    await page.mouse.click(...at(-60, 0), { button: 'right' });
    const menu = page.locator('.excalidraw .context-menu');
    await menu.waitFor();
    const labels = await menu.locator('.context-menu-item__label').allTextContents();
    expect(labels.filter((label) => !persian.test(label))).toEqual([]);
    const order = await menu.locator('[data-testid="bringForward"] .context-menu-item__shortcut').evaluate((key) => {
      const text = key.firstChild!;
      const place = (index: number) => {
        const range = document.createRange();
        range.setStart(text, index);
        range.setEnd(text, index + 1);
        return range.getBoundingClientRect().left;
      };
      const content = text.textContent!;
      return { content, ctrlFirst: place(content.indexOf('C')) < place(content.indexOf(']')) };
    });
    expect(order).toEqual({ content: 'Ctrl+]', ctrlFirst: true });
    expect(run.pageErrors).toEqual([]);
  });

  // The dialog opens with the last inserted text, so each case writes its own.
  test.each([
    { input: 'the code editor', editorLoads: true, nodes: ['Alpha', 'Beta'] },
    { input: 'the plain text area', editorLoads: false, nodes: ['Delta', 'Gamma'] },
  ])('the text-to-diagram dialog writes in $input and inserts the diagram with Ctrl+Enter', async ({ editorLoads, nodes }) => {
    const page = await openSignedInPage();
    if (!editorLoads) await page.route(/\/assets\/DiagramCodeEditor-[^/]+\.js$/, (route) => route.abort());
    const { boardId } = await newBoard(page);
    await page.locator('.App-toolbar__extra-tools-trigger').click();
    await page.getByText('تبدیل Mermaid به نمودار').click();
    const dialog = page.locator('.ttd-dialog');
    const preview = dialog.locator('.ttd-dialog-output-canvas-container canvas');
    await preview.waitFor();
    const example = await preview.elementHandle();
    const diagram = `flowchart LR\n  ${nodes[0]} --> ${nodes[1]}`;
    if (editorLoads) {
      const code = dialog.locator('[data-testid="diagram-code-editor"] .cm-content');
      await code.waitFor();
      expect(await dialog.locator('textarea.ttd-dialog-input').count()).toBe(0);
      await code.click();
      await page.keyboard.press('ControlOrMeta+a');
      await page.keyboard.insertText(diagram);
    } else {
      const area = dialog.locator('textarea.ttd-dialog-input');
      await area.waitFor();
      expect(await area.evaluate((element) => element === document.activeElement)).toBe(true);
      expect(await dialog.locator('[data-testid="diagram-code-editor"]').count()).toBe(0);
      await area.fill(diagram);
    }
    // The preview is drawn anew for the new text before it is inserted.
    await page.waitForFunction((element) => !element?.isConnected, example);
    await preview.waitFor();
    await page.keyboard.press('ControlOrMeta+Enter');
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(async () => (await storedTexts(boardId)).map((entry) => entry.text).sort(), { timeout: 20_000 }).toEqual(nodes);
    expect(run.pageErrors).toEqual([]);
  });

  test('a code editor slow to load shows the loading mark until it arrives', async () => {
    const page = await openSignedInPage();
    let release!: () => void;
    const released = new Promise<void>((resolve) => (release = resolve));
    await page.route(/\/assets\/DiagramCodeEditor-[^/]+\.js$/, async (route) => {
      await released;
      await route.continue();
    });
    await newBoard(page);
    await page.locator('.App-toolbar__extra-tools-trigger').click();
    await page.getByText('تبدیل Mermaid به نمودار').click();
    const dialog = page.locator('.ttd-dialog');
    await dialog.locator('.ttd-dialog-input--loading .Spinner').waitFor();
    expect(await dialog.locator('textarea.ttd-dialog-input').count()).toBe(0);
    release();
    await dialog.locator('[data-testid="diagram-code-editor"] .cm-content').waitFor();
    expect(await dialog.locator('.ttd-dialog-input--loading').count()).toBe(0);
    await page.unroute(/\/assets\/DiagramCodeEditor-[^/]+\.js$/);
    expect(run.pageErrors).toEqual([]);
  });

  test("the editor's controls follow the application's dark theme", async () => {
    const page = await openSignedInPage();
    await chooseTheme(page, 'light');
    const lightBackground = await resolvedColour(page, 'background-color', 'var(--background)');
    await chooseTheme(page, 'dark');
    await newBoard(page);
    await page.locator('.excalidraw.theme--dark').waitFor();
    const editor = await page.evaluate(() => {
      const icon = document.querySelector('[data-testid="toolbar-rectangle"] + .ToolIcon__icon svg')!;
      return { icon: getComputedStyle(icon).color, input: getComputedStyle(document.querySelector('.excalidraw')!).getPropertyValue('--input-bg-color') };
    });
    const darkBackground = await resolvedColour(page, 'background-color', 'var(--background)');
    expect(darkBackground).not.toBe(lightBackground);
    expect(editor.icon).toBe(await resolvedColour(page, 'color', 'var(--foreground)'));
    expect(await resolvedColour(page, 'background-color', editor.input)).toBe(darkBackground);
    expect(run.pageErrors).toEqual([]);
  });
});

describe('a drawing in the dark theme', () => {
  test('a shape drawn in the light theme, and one drawn in the dark, read clearly on the dark canvas', async () => {
    const page = await openSignedInPage();
    await chooseTheme(page, 'light');
    const { boardId, at } = await newBoard(page);
    await drawShape(page, 'rectangle', at(-200, -60), at(-80, 60));
    await expect.poll(() => storedBoard(boardId), { timeout: 20_000 }).toMatchObject({ types: ['rectangle'] });
    const inLight = await edgeContrast(page, at(-200, 0)[0], at(0, 0)[1], at(-140, 0));

    await chooseTheme(page, 'dark');
    await page.goto(`${run.service.origin}/panel/whiteboard/${boardId}`);
    await page.locator('.excalidraw.theme--dark canvas.interactive').waitFor();
    await drawShape(page, 'rectangle', at(80, -60), at(200, 60));
    await expect.poll(() => storedBoard(boardId), { timeout: 20_000 }).toMatchObject({ types: ['rectangle', 'rectangle'] });
    const drawnInLight = await edgeContrast(page, at(-200, 0)[0], at(0, 0)[1], at(-140, 0));
    const drawnInDark = await edgeContrast(page, at(80, 0)[0], at(0, 0)[1], at(140, 0));
    // Strokes read at the contrast asked of text, and the canvas stays dark.
    expect([inLight.best, drawnInLight.best, drawnInDark.best].map((ratio) => ratio >= 4.5)).toEqual([true, true, true]);
    expect(Math.max(...drawnInDark.canvas)).toBeLessThan(40);
    await chooseTheme(page, 'light');
    expect(run.pageErrors).toEqual([]);
  });
});

describe('whiteboard folders', () => {
  test('a folder dropped into its own child is refused; a board dropped on a folder moves into it', async () => {
    const page = await openSignedInPage();
    await page.goto(`${run.service.origin}/panel/whiteboard`);
    await page.getByRole('button', { name: text.createMenu }).waitFor();

    const makeFolder = async (name: string) => {
      await chooseToCreate(page, text.newFolder);
      const dialog = page.getByRole('dialog', { name: text.newFolder });
      await dialog.getByLabel(text.folderNamePlaceholder).fill(name);
      await dialog.getByRole('button', { name: text.create }).click();
      // The list's row lasts; the announcing toast may be gone before a loaded machine looks.
      await page.getByTestId('whiteboard-folder').filter({ hasText: name }).waitFor();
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
    const { boardId } = await newBoard(page);
    await page.goto(`${run.service.origin}/panel/whiteboard`);
    const boardRow = page.getByTestId('whiteboard-board').first();
    await boardRow.dragTo(page.getByTestId('whiteboard-folder').filter({ hasText: 'والد' }));
    await page.getByText(text.movedToFolder).waitFor();
    const parentId = root.items.find((folder) => folder.name === 'والد')!.id;
    expect(whiteboardSchema.parse(await api(`/v1/whiteboards/${boardId}`)).folderId).toBe(parentId);

    // A board dropped on the sidebar's folder leaves the list at once.
    const { boardId: secondId } = await newBoard(page);
    await page.goto(`${run.service.origin}/panel/whiteboard`);
    const secondRow = page.locator('[data-testid="whiteboard-board"]').filter({ has: page.locator(`a[href$="/${secondId}"]`) });
    await secondRow.first().waitFor();
    await secondRow.first().dragTo(parentRow);
    await secondRow.first().waitFor({ state: 'detached' });
    expect(whiteboardSchema.parse(await api(`/v1/whiteboards/${secondId}`)).folderId).toBe(parentId);
    expect(run.pageErrors).toEqual([]);
  });
});

describe('the template gallery', () => {
  test('lists the daily stand-up template under its own title', async () => {
    const page = await openSignedInPage();
    await page.goto(`${run.service.origin}/panel/whiteboard`);
    await chooseToCreate(page, text.fromTemplate);
    const gallery = page.getByRole('dialog', { name: text.galleryTitle });
    await gallery.getByPlaceholder(text.gallerySearch).fill('استنداپ');
    await gallery.getByText('استنداپ روزانه تیم', { exact: true }).waitFor();
    expect(run.pageErrors).toEqual([]);
  });
});

describe('sharing a board', () => {
  test('its picture goes into a chosen conversation as an attachment of a new message', async () => {
    const group = run.service.chat.store.createGroup(demo().id, { type: 'group', name: 'گروه بوم', memberIds: [] });
    const page = await openSignedInPage();
    const { at } = await newBoard(page);
    await drawShape(page, 'rectangle', at(-80, -60), at(80, 60));

    // The share entries live in the canvas's context menu, not in the main menu.
    await page.getByTestId('main-menu-trigger').click();
    await page.getByText(text.backToList).waitFor();
    expect(await page.getByText(text.shareEntireToChat).count()).toBe(0);
    await page.keyboard.press('Escape');
    const menu = page.locator('.excalidraw .context-menu');
    const entries = () => menu.locator('.context-menu-item__label').allTextContents();
    // On the shape (selected by the click): the selection's entries too; on empty canvas: the whole board's.
    await page.mouse.click(...at(0, 0), { button: 'right' });
    await menu.waitFor();
    expect(await entries()).toEqual(expect.arrayContaining([text.shareEntireToChat, text.shareEntireToMail, text.shareSelectionToChat, text.shareSelectionToMail]));
    // Deleting the selection reads in the interface kit's destructive colour, at rest and under the pointer.
    const removal = menu.locator('.context-menu-item.dangerous');
    const destructive = await resolvedColour(page, 'color', 'var(--destructive)');
    expect(await removal.locator('.context-menu-item__label').evaluate((label) => getComputedStyle(label).color)).toBe(destructive);
    await removal.hover();
    await expect.poll(() => removal.evaluate((entry) => getComputedStyle(entry).backgroundColor)).toBe(destructive);
    await page.keyboard.press('Escape');
    await menu.waitFor({ state: 'detached' });
    await page.mouse.click(...at(-250, 200));
    await page.mouse.click(...at(-250, 200), { button: 'right' });
    await menu.waitFor();
    expect((await entries()).slice(-2)).toEqual([text.shareEntireToChat, text.shareEntireToMail]);
    await menu.getByText(text.shareEntireToChat).click();
    await menu.waitFor({ state: 'detached' });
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

describe('the context menu in a small window', () => {
  // The smallest window the application allows (with the "newer copy" toast in its corner), and a
  // common laptop one.
  test.each([
    { width: 1120, height: 700, withToast: true },
    { width: 1280, height: 800, withToast: false },
  ])("at $width×$height every entry of a selected shape's menu can be seen and reached", async ({ width, height, withToast }) => {
    const page = await openSignedInPage();
    await page.setViewportSize({ width, height });
    const { at } = withToast ? await openWithCopySetAside(page) : await newBoard(page);
    await drawShape(page, 'rectangle', at(-340, 120), at(-260, 180));
    const menu = page.locator('.excalidraw .context-menu');
    // Opened near the canvas's bottom corner, on the shape.
    await page.mouse.click(...at(-300, 150), { button: 'right' });
    await menu.waitFor();
    const popover = await page.evaluate(() => {
      const element = document.querySelector<HTMLElement>('.excalidraw .popover')!;
      const box = element.getBoundingClientRect();
      return { top: box.top, bottom: box.bottom, left: box.left, right: box.right };
    });
    expect(popover.top).toBeGreaterThanOrEqual(0);
    expect(popover.bottom).toBeLessThanOrEqual(height);
    expect([popover.left >= 0, popover.right <= width]).toEqual([true, true]);
    // Every entry, reached with the keyboard from the last one up, is within the window and is
    // what the pointer finds at its middle (no toast over it).
    const labels = await menu.locator('.context-menu-item__label').allTextContents();
    expect(labels.at(-1)).toBe(text.shareSelectionToMail);
    const reached: string[] = [];
    for (let step = 0; step < labels.length; step += 1) {
      await page.keyboard.press('Shift+Tab');
      reached.push(
        await page.evaluate((windowHeight) => {
          const entry = document.activeElement as HTMLElement;
          const box = entry.getBoundingClientRect();
          const middle = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
          const within = box.top >= 0 && box.bottom <= windowHeight + 0.5;
          const label = entry.querySelector('.context-menu-item__label')?.textContent ?? '';
          return within && middle && entry.contains(middle) ? label : `unreachable: ${label}`;
        }, height),
      );
    }
    expect(reached.reverse()).toEqual(labels);
    expect(run.pageErrors).toEqual([]);
  });
});
