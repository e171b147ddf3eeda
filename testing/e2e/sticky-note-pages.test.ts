// Sticky notes in a real browser against the test service: a note made on the board and
// written in, shared into an open conversation as a card through the share dock, then edited
// and its chat copy refreshed; deleting the chat message unlinks the note.
import type { Page } from 'playwright-core';
import { expect, test, vi } from 'vitest';
import { signInResponseSchema } from '../../web/app/contracts/auth.ts';
import { stickyNotePageSchema } from '../../web/app/sticky-notes/contracts.ts';
import { stickyNoteMessages as text } from '../../web/app/sticky-notes/messages.ts';
import { DEFAULT_NOTE_COLORS } from '../../web/app/sticky-notes/palette.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { webAppRun } from './harness/web-app-run.ts';

const run = webAppRun();
vi.setConfig({ testTimeout: 120_000 });

const person = (email: string) => run.service.users.find((user) => user.email === email)!;

async function notesRequest(path: string, init: RequestInit = {}) {
  const me = person('demo@demo.qiro.test');
  const login = await fetch(`${run.service.origin}/v1/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: me.email, password: me.password }),
  });
  const { accessToken } = signInResponseSchema.parse(await login.json());
  return fetch(`${run.service.origin}${path}`, { ...init, headers: { Authorization: `Bearer ${accessToken}`, 'Content-Type': 'application/json' } });
}

async function storedNotes() {
  return stickyNotePageSchema.parse(await (await notesRequest('/v1/sticky-notes')).json()).items;
}

// Moves inside the page, as a link would, so that what the page holds in memory stays.
const goWithin = (page: Page, path: string) =>
  page.evaluate((to) => {
    history.pushState({}, '', to);
    dispatchEvent(new PopStateEvent('popstate'));
  }, path);

test('a note is written, shared into a conversation as a card, edited, and its card refreshed', async () => {
  const me = person('demo@demo.qiro.test');
  const peer = person('new@demo.qiro.test');
  const group = run.service.chat.store.createGroup(me.id, { type: 'group', name: 'گروه نوت', memberIds: [peer.id] });
  const page = await run.openPage();
  await setUpServerAndSignIn(page, run.service.origin, me);
  await page.goto(`${run.service.origin}/panel/sticky-note`);

  await page.getByText(text.noNotes).waitFor();
  await page.getByRole('button', { name: text.addNote }).click();
  const card = page.getByTestId('sticky-note-card');
  await card.waitFor();
  await card.locator('.ProseMirror').click();
  await page.keyboard.type('خرید شیر');
  // The edit is sent with the next flush, within 5 s.
  await expect.poll(async () => (await storedNotes())[0]?.body, { timeout: 10_000 }).toContain('خرید شیر');
  await expect.poll(() => page.getByTestId('sticky-note-row').textContent()).toContain('خرید شیر');

  await card.getByRole('button', { name: text.sendToChat }).click();
  await page.waitForURL(/\/panel\/chat$/);
  const dock = page.getByTestId('sticky-note-share-dock');
  await dock.getByText(text.openConversationFirst).waitFor();
  expect(await dock.getByRole('button', { name: text.send }).isDisabled()).toBe(true);
  await goWithin(page, `/panel/chat/${group.id}`);
  await dock.getByText(text.sendTo('گروه نوت')).waitFor();
  await dock.getByRole('button', { name: text.send }).click();
  await page.getByText(text.sent).waitFor();
  await expect.poll(() => run.service.chat.store.messageLog(group.id).length, { timeout: 10_000 }).toBe(1);
  const [shared] = run.service.chat.store.messageLog(group.id);
  const noteId = (await storedNotes())[0]!.id;
  expect(shared!.content).toContain(`data-note-id="${noteId}"`);
  expect(shared!.content).toContain('خرید شیر');
  await expect.poll(async () => (await storedNotes())[0]?.chatLinkedMessageId).toBe(shared!.id);

  await goWithin(page, '/panel/sticky-note');
  await card.waitFor();
  // Linked now: the header offers the jump and the refresh instead of sending again.
  await card.getByRole('button', { name: text.jumpToMessage }).waitFor();
  expect(await card.getByRole('button', { name: text.sendToChat }).count()).toBe(0);
  await card.locator('.ProseMirror').click();
  await page.keyboard.press('End');
  await page.keyboard.type(' و نان');
  // The note holds the edit once its row in the list shows it.
  await expect.poll(() => page.getByTestId('sticky-note-row').textContent(), { timeout: 20_000 }).toContain('خرید شیر و نان');
  await card.getByRole('button', { name: text.refreshChatCopy }).click();
  await page.getByText(text.chatUpdated).waitFor();
  await expect.poll(() => run.service.chat.store.messageLog(group.id)[0]?.content, { timeout: 10_000 }).toContain('خرید شیر و نان');
  expect(run.service.chat.store.messageLog(group.id)).toHaveLength(1);

  // The chat message is deleted elsewhere: the socket's word unlinks the note.
  run.service.chat.store.deleteMessage(shared!.id, me.id);
  await card.getByRole('button', { name: text.sendToChat }).waitFor({ timeout: 10_000 });
  expect((await storedNotes())[0]).toMatchObject({ chatLinkedConversationId: null, chatLinkedMessageId: null });
  expect(run.guard.refused).toEqual([]);
  expect(run.pageErrors).toEqual([]);
});

test('a note asked for from the list comes to the front, and gives it up to the next card pressed', async () => {
  for (const [body, x] of [['<p>نوت چپ</p>', 40], ['<p>نوت راست</p>', 420]] as const) {
    const made = await notesRequest('/v1/sticky-notes', { method: 'POST', body: JSON.stringify({ body, colors: DEFAULT_NOTE_COLORS, position: { x, y: 40 }, size: { width: 300, height: 240 } }) });
    expect(made.status).toBe(201);
  }
  const page = await run.openPage();
  await page.goto(`${run.service.origin}/panel/sticky-note`);
  const card = (text: string) => page.getByTestId('sticky-note-card').filter({ hasText: text });
  const depth = (text: string) => card(text).evaluate((element) => getComputedStyle(element).zIndex);
  await card('نوت راست').waitFor();

  await page.getByTestId('sticky-note-row').filter({ hasText: 'نوت چپ' }).click();
  await expect.poll(() => depth('نوت چپ')).toBe('10');
  expect(await depth('نوت راست')).toBe('9');

  await card('نوت راست').click({ position: { x: 150, y: 200 } });
  await expect.poll(() => depth('نوت راست')).toBe('10');
  expect(await depth('نوت چپ')).toBe('9');
  // Typing into the pressed card renders the board again; the card asked for earlier stays behind.
  await page.keyboard.type('ادامه');
  await expect.poll(async () => (await storedNotes()).find((note) => note.body.includes('نوت راست'))?.body, { timeout: 10_000 }).toContain('ادامه');
  expect([await depth('نوت چپ'), await depth('نوت راست')]).toEqual(['9', '10']);
  await page.close();
});
