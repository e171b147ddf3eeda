// The conversation view in a real browser against the test service: a 10,000-message history
// scrolled, a far pin jumped to and back, a reaction arriving from the other member, edit and
// delete, forwarding with a note, a thread link, hostile message markup drawn inert, and a
// burst of messages into another group while the reader scrolls.
import type { ConsoleMessage, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { chatPageMessages as pageText, messageListMessages as text } from '../../web/app/chat/messages.ts';
import { seedLongHistory, type SeededHistory } from '../service/areas/chat-seed.ts';
import { bearerCall, signInEveryone } from '../service/bearer-call.ts';
import { startTestService, type TestService } from '../service/server.ts';
import { launchBrowser, type TestBrowser } from './harness/browser.ts';
import { holdRequests } from './harness/held-requests.ts';
import { editMessageTo } from './harness/message-edit.ts';
import { guardLoopback, type LoopbackGuard } from './harness/loopback-guard.ts';
import { setUpServerAndSignIn } from './harness/sign-in.ts';
import { WEB_DIST } from './harness/static-site.ts';

let service: TestService;
let browser: TestBrowser;
let guard: LoopbackGuard;
let page: Page;
let history: SeededHistory;
const errors: string[] = [];
const ids = { long: '', other: '', hostile: '' };
vi.setConfig({ testTimeout: 120_000, hookTimeout: 90_000 });
// The machine may be busy: the service's side of a write can take a while to arrive.
const SLOW = { timeout: 20_000 };

const me = () => service.users[0]!;
const peer = () => service.users[1]!;

beforeAll(async () => {
  [service, browser] = await Promise.all([startTestService({ webRoot: WEB_DIST }), launchBrowser()]);
  guard = await guardLoopback(browser.context);
  const store = service.chat.store;
  ids.long = store.createGroup(me().id, { type: 'group', name: 'تاریخچه بلند', memberIds: [peer().id] }).id;
  history = seedLongHistory(store, ids.long, [me().id, peer().id], 10_000);
  ids.other = store.createGroup(me().id, { type: 'group', name: 'گروه مقصد', memberIds: [peer().id] }).id;
  ids.hostile = store.createGroup(me().id, { type: 'group', name: 'گروه ناامن', memberIds: [peer().id] }).id;
  store.send(ids.hostile, peer().id, {
    content: [
      '<p>سلام<script>window.__pwned = 1</script></p>',
      '<p><img src="x" onerror="window.__pwned = 2">تصویر</p>',
      '<p><a href="javascript:window.__pwned=3">پیوند</a></p>',
      '<p><span data-type="mention" data-id="../../admin/users" class="mention">@نفوذی</span></p>',
      '<div class="fixed inset-0 z-50 bg-red-500" data-slot="overlay">پوشش</div>',
    ].join(''),
  });
  page = await browser.context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  await setUpServerAndSignIn(page, service.origin, me());
});
afterAll(async () => {
  await browser?.close();
  await service?.close();
});

const view = () => page.locator('[data-slot="conversation-view"]:visible');
const message = (id: string) => view().locator(`[data-message-id="${id}"]`);
const rendered = () => view().locator('[data-message-id]').evaluateAll((rows) => rows.map((row) => row.getAttribute('data-message-id')));
const scroller = () => view().locator('[data-virtuoso-scroller="true"]');
const open = async (conversationId: string, query = '') => {
  await page.goto(`${service.origin}/panel/chat/${conversationId}${query}`);
  await view().waitFor();
};

describe('chat page', () => {
  test('opens at the newest message and loads older pages while scrolling up', async () => {
    await open(ids.long);
    await message(history.ids.at(-1)!).waitFor({ timeout: 60_000 });
    const before = (await rendered()).length;
    await scroller().hover();
    for (let step = 0; step < 6; step += 1) {
      await page.mouse.wheel(0, -4_000);
      await page.waitForTimeout(300);
    }
    await expect.poll(async () => (await rendered()).length, { timeout: 20_000 }).toBeGreaterThan(before);
    const requests = service.requests.filter((request) => request.path === `/v1/chat/conversations/${ids.long}/messages`);
    expect(requests.length).toBeGreaterThan(1);
  });

  test('a far pin is jumped to and highlighted, and the newest messages come back', async () => {
    const oldestPin = history.pinnedIds[0]!;
    await open(ids.long);
    await page.locator('[data-slot="pinned-bar"]').waitFor();
    await page.getByRole('button', { name: pageText.allPins }).click();
    await page.locator(`[data-pin-id="${oldestPin}"]`).click();
    await message(oldestPin).waitFor({ timeout: 20_000 });
    await expect.poll(() => message(oldestPin).getAttribute('data-highlighted'), SLOW).toBe('true');
    await page.getByRole('button', { name: text.jumpToLatest }).click();
    await message(history.ids.at(-1)!).waitFor({ timeout: 20_000 });
  });

  test("the other member's reaction arrives over the socket, and one's own replaces nothing of it", async () => {
    const target = history.ids.at(-2)!;
    await open(ids.long);
    await message(target).waitFor();
    service.chat.store.react(target, peer().id, '🎉');
    await message(target).locator('[data-emoji="🎉"]').waitFor();
    await message(target).click({ button: 'right' });
    await page.locator('[data-slot="reaction-strip"] [data-emoji="🔥"]').click();
    await expect.poll(() => service.chat.store.messageLog(ids.long).find((entry) => entry.id === target)?.reactions, SLOW).toEqual(
      expect.arrayContaining([{ userId: peer().id, emoji: '🎉' }, { userId: me().id, emoji: '🔥' }]),
    );
    await message(target).locator('[data-emoji="🔥"][data-reacted="true"]').waitFor();
  });

  test('an own message is edited and then deleted from its menu', async () => {
    const store = service.chat.store;
    const sent = store.send(ids.other, me().id, { content: '<p>نسخه اول</p>' });
    await open(ids.other);
    await message(sent.id).waitFor();
    await message(sent.id).click({ button: 'right' });
    await page.getByRole('menuitem', { name: text.edit }).click();
    const editor = page.locator('[data-slot="composer-editor"]');
    await editor.click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('نسخه دوم');
    await page.keyboard.press('Enter');
    await expect.poll(() => store.messageLog(ids.other).find((entry) => entry.id === sent.id)?.content, SLOW).toContain('نسخه دوم');
    await message(sent.id).getByText(text.edited).waitFor();
    await message(sent.id).click({ button: 'right' });
    await page.getByRole('menuitem', { name: text.delete }).click();
    await message(sent.id).waitFor({ state: 'detached' });
    await expect.poll(() => store.messageLog(ids.other).some((entry) => entry.id === sent.id), SLOW).toBe(false);
  });

  test('a second edit made while the first is on its way stays on screen, marked waiting, until it lands', async ({ onTestFinished }) => {
    const store = service.chat.store;
    const sent = store.send(ids.other, me().id, { content: '<p>نسخه صفر</p>' });
    const edits = await holdRequests(page, 'PATCH', `/v1/chat/messages/${sent.id}`);
    onTestFinished(async () => {
      edits.open();
      await page.unrouteAll({ behavior: 'wait' });
    });
    await open(ids.other);
    await message(sent.id).waitFor();
    // Every text and mark the message shows, in the order shown.
    await page.evaluate((id) => {
      const seen: string[][] = [];
      const record = () => {
        const row = document.querySelector(`[data-slot="conversation-view"] [data-message-id="${id}"]`);
        const now = [row?.querySelector('[data-slot="message-text"]')?.textContent ?? '', row?.getAttribute('data-status') ?? ''];
        if (row && now.join() !== seen.at(-1)?.join()) seen.push(now);
      };
      new MutationObserver(record).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
      record();
      (window as { shownVersions?: string[][] }).shownVersions = seen;
    }, sent.id);
    const shown = () => page.evaluate(() => (window as { shownVersions?: string[][] }).shownVersions ?? []);
    const storedText = () => store.messageLog(ids.other).find((entry) => entry.id === sent.id)?.content.replace(/<[^>]+>/g, '');

    await editMessageTo(view(), sent.id, 'نسخه صفر', 'نسخه یک');
    await expect.poll(() => edits.held.length, SLOW).toBe(1);
    await editMessageTo(view(), sent.id, 'نسخه یک', 'نسخه دو');
    await expect.poll(() => message(sent.id).getAttribute('data-status')).toBe('pending');
    edits.held[0]!.pass();
    await expect.poll(() => edits.held.length, SLOW).toBe(2);
    expect(storedText()).toBe('نسخه یک');
    // Frames come in order: once this reaction shows, the announcement of the first edit came first.
    store.react(sent.id, peer().id, '🎉');
    await message(sent.id).locator('[data-emoji="🎉"]').waitFor(SLOW);
    edits.held[1]!.pass();
    await expect.poll(storedText, SLOW).toBe('نسخه دو');
    await expect.poll(async () => (await shown()).at(-1), SLOW).toEqual(['نسخه دو', 'sent']);
    const versions = await shown();
    const typed = versions.findIndex(([words]) => words === 'نسخه دو');
    expect(versions.slice(typed)).toEqual([
      ['نسخه دو', 'pending'],
      ['نسخه دو', 'sent'],
    ]);
  });

  test('two selected messages are forwarded into another conversation after the note', async () => {
    const [first, second] = history.ids.slice(-4, -2);
    await open(ids.long);
    await message(first!).waitFor();
    await message(first!).click({ button: 'right' });
    await page.getByRole('menuitem', { name: text.select }).click();
    await view().locator('[data-slot="selectable-message"]', { has: page.locator(`[data-message-id="${second}"]`) }).click();
    await page.getByText(pageText.selectedCount('2')).waitFor();
    await page.locator('[data-slot="selection-bar"]').getByRole('button', { name: pageText.forward }).click();
    const dialog = page.locator('[data-slot="forward-dialog"]');
    await dialog.locator(`[data-forward-target="${ids.other}"]`).click();
    await dialog.getByRole('textbox', { name: pageText.noteField }).fill('این دو را ببین');
    await dialog.getByRole('button', { name: pageText.send }).click();
    await page.getByText(pageText.forwardedOne).waitFor();
    const log = service.chat.store.messageLog(ids.other).slice(-3);
    expect(log.map((entry) => entry.content)).toEqual(['<p>این دو را ببین</p>', '<p>پیام شماره 9996</p>', '<p>پیام شماره 9997</p>']);
    expect(log[1]!.forwardedFrom).toMatchObject({ messageId: first });
  });

  test('switching away and back keeps the view mounted where it was read: nothing is fetched again', async () => {
    await open(ids.long);
    await message(history.ids.at(-1)!).waitFor({ timeout: 60_000 });
    await scroller().hover();
    for (let step = 0; step < 10; step += 1) {
      await page.mouse.wheel(0, -450);
      await page.waitForTimeout(150);
    }
    // The first row the reader sees and how far its top lies above the list's top.
    const readingPlace = () =>
      scroller().evaluate((element) => {
        const top = element.getBoundingClientRect().top;
        const row = [...element.querySelectorAll<HTMLElement>('[data-message-id]')].find((candidate) => candidate.getBoundingClientRect().bottom > top);
        return row ? `${row.dataset.messageId} ${Math.round(top - row.getBoundingClientRect().top)}` : null;
      });
    // The wheel's scrolling, the older pages it asked for and the rows measured under them settle
    // first: the same place and no new page asked for over three readings in a row.
    const pagesAsked = () => service.requests.filter((request) => request.path === `/v1/chat/conversations/${ids.long}/messages`).length;
    let place = await readingPlace();
    let asked = pagesAsked();
    for (let tries = 0, same = 0; tries < 100 && same < 3; tries += 1) {
      await page.waitForTimeout(300);
      const [now, nowAsked] = [await readingPlace(), pagesAsked()];
      same = now === place && nowAsked === asked ? same + 1 : 0;
      [place, asked] = [now, nowAsked];
    }
    expect(place).not.toBeNull();
    expect(place!.startsWith(history.ids.at(-1)!)).toBe(false);

    const list = page.locator('[data-slot="conversation-list"]');
    await list.locator(`[data-conversation-id="${ids.other}"]`).click();
    await page.locator(`[data-slot="conversation-view"][data-conversation-id="${ids.other}"]:visible`).waitFor();
    expect(await page.locator(`[data-slot="conversation-view"][data-conversation-id="${ids.long}"]`).count()).toBe(1);
    const fetched = service.requests.filter((request) => request.path === `/v1/chat/conversations/${ids.long}/messages`).length;
    await list.locator(`[data-conversation-id="${ids.long}"]`).click();
    await view().waitFor();
    await expect.poll(readingPlace, SLOW).toBe(place);
    for (let reading = 0; reading < 10; reading += 1) {
      await page.waitForTimeout(200);
      expect(await readingPlace()).toBe(place);
    }
    expect(service.requests.filter((request) => request.path === `/v1/chat/conversations/${ids.long}/messages`)).toHaveLength(fetched);
  });

  test('a thread link jumps to the thread root, not the message, and leaves the address', async () => {
    const root = history.ids[4_000]!;
    const reply = history.ids[4_003]!;
    await open(ids.long, `?msg=${reply}&thread=${root}`);
    await expect.poll(() => message(root).getAttribute('data-highlighted'), { timeout: 20_000 }).toBe('true');
    await expect.poll(() => new URL(page.url()).search, SLOW).toBe('');
  });

  test('hostile markup is drawn inert: no script, handler, javascript link, page class or unchecked id', async () => {
    await open(ids.hostile);
    const body = view().locator('[data-slot="message-text"]').first();
    await body.getByText('پوشش').waitFor();
    expect(await page.evaluate(() => (window as { __pwned?: number }).__pwned)).toBeUndefined();
    expect(await body.locator('script, [onerror], a[href^="javascript"]').count()).toBe(0);
    expect(await body.locator('.fixed, [data-slot="overlay"]').count()).toBe(0);
    await body.getByText('پیوند').click();
    await body.getByText('@نفوذی').click();
    await page.locator('[data-slot="mention-card"]').getByText(text.userNotFound).waitFor();
    expect(await page.evaluate(() => (window as { __pwned?: number }).__pwned)).toBeUndefined();
    expect(service.requests.some((request) => request.path.startsWith('/v1/users/') || request.path.includes('admin'))).toBe(false);
  });

  test('only the highlighted row carries the fading tint: it fades in and out, the rows around it do not animate', async () => {
    const target = history.ids[6_000]!;
    await open(ids.long, `?msg=${target}`);
    await expect.poll(() => message(target).getAttribute('data-highlighted'), { timeout: 20_000 }).toBe('true');
    // The list may draw a row anew between finding it and reading it: a row read off the page
    // is read again.
    const transition = (id: string) => message(id).evaluate((row) => (row.isConnected ? getComputedStyle(row).transitionDuration : 'redrawn'));
    await expect.poll(() => transition(target), SLOW).toBe('0.7s');
    const neighbours = (await rendered()).filter((id) => id && id !== target) as string[];
    expect(neighbours.length).toBeGreaterThan(3);
    for (const id of neighbours.slice(0, 4)) await expect.poll(() => transition(id), { ...SLOW, message: id }).toBe('0s');
    // The tint goes, fading, and the row stops animating once it has faded.
    await expect.poll(() => message(target).getAttribute('data-highlighted'), SLOW).toBeNull();
    await expect.poll(() => message(target).evaluate((row) => getComputedStyle(row).backgroundColor), SLOW).toBe('rgba(0, 0, 0, 0)');
    await expect.poll(() => transition(target), SLOW).toBe('0s');
  });

  test('the reactors list is built on a right click of a pill, shows who reacted, and goes with Escape', async () => {
    // Every seventh seeded message carries reactions; this one is among the newest.
    const target = history.ids[9_996]!;
    const reacted = service.chat.store.messageLog(ids.long).find((entry) => entry.id === target)!.reactions;
    await open(ids.long);
    const pills = message(target).locator('[data-slot="message-reactions"]');
    await pills.waitFor({ timeout: 60_000 });
    // Closed, nothing of the list is on the page, not even a closed popover around the pills.
    expect(await view().locator('[data-slot="message-reactions"][data-state], [data-slot="message-reactions"][aria-haspopup]').count()).toBe(0);
    expect(await page.locator('[data-slot="popover-content"]').count()).toBe(0);
    const popover = page.locator('[data-slot="popover-content"]');
    // Older pages still arriving can move the row under the pointer: right-click again until the
    // list is open.
    await expect
      .poll(
        async () => {
          if (!(await popover.getByText(text.reactors).isVisible())) await pills.locator('[data-emoji]').first().click({ button: 'right' });
          return popover.getByText(text.reactors).isVisible();
        },
        { timeout: 60_000, interval: 500 },
      )
      .toBe(true);
    expect(await popover.locator('li').count()).toBe(reacted.length);
    for (const reaction of reacted) await popover.locator('li', { hasText: reaction.emoji }).first().waitFor();
    await page.keyboard.press('Escape');
    await expect.poll(() => popover.count()).toBe(0);
  });

  test('a hostile body stays inert when its row scrolls away and is drawn again', async () => {
    const store = service.chat.store;
    const group = store.createGroup(me().id, { type: 'group', name: 'گروه ناامن بلند', memberIds: [peer().id] }).id;
    const hostile = store.send(group, peer().id, { content: '<p>آغاز<img src="x" onerror="window.__pwned = 4"><script>window.__pwned = 5</script></p>' });
    for (let index = 0; index < 120; index += 1) store.send(group, peer().id, { content: `<p>پیام پر کننده ${index}</p>` });
    await open(group);
    const row = message(hostile.id);
    // Older pages may arrive as the list reaches its top and move the row: scroll up until its
    // body is drawn.
    const toTop = async () => {
      await expect
        .poll(async () => {
          await scroller().evaluate((element) => (element.scrollTop = 0));
          return row.getByText('آغاز').isVisible();
        }, { timeout: 60_000 })
        .toBe(true);
    };
    const inert = async () => {
      expect(await row.locator('script, [onerror]').count()).toBe(0);
      expect(await page.evaluate(() => (window as { __pwned?: number }).__pwned)).toBeUndefined();
    };
    await toTop();
    await inert();
    await expect
      .poll(async () => {
        await scroller().evaluate((element) => (element.scrollTop = element.scrollHeight));
        return row.count();
      }, SLOW)
      .toBe(0);
    await toTop();
    await inert();
  });

  test('301 messages into a group not in view, while the reader scrolls another: no update loop, and the open one still sends', async ({ onTestFinished }) => {
    const sender = service.users.find((user) => user.email === 'leila@demo.qiro.test')!;
    const group = service.chat.store.createGroup(me().id, { type: 'group', name: 'گروه پرپیام', memberIds: [sender.id] }).id;
    const pageErrors: string[] = [];
    const consoleErrors: string[] = [];
    const onPageError = (error: Error) => pageErrors.push(error.message);
    const onConsole = (entry: ConsoleMessage) => {
      if (entry.type() === 'error') consoleErrors.push(entry.text());
    };
    page.on('pageerror', onPageError);
    page.on('console', onConsole);
    // A slow machine draws less often than messages arrive, which is when drawings pile up.
    const devtools = await page.context().newCDPSession(page);
    await devtools.send('Emulation.setCPUThrottlingRate', { rate: 6 });
    onTestFinished(async () => {
      page.off('pageerror', onPageError);
      page.off('console', onConsole);
      await devtools.send('Emulation.setCPUThrottlingRate', { rate: 1 });
      await devtools.detach();
    });
    await open(ids.long);
    await message(history.ids.at(-1)!).waitFor({ timeout: 60_000 });

    // The sender's client posts in parallel batches; the last one goes alone, after the rest.
    const token = (await signInEveryone(service))[sender.email]!;
    const say = async (content: string) => {
      const answer = await bearerCall(service.origin, 'POST', `/v1/chat/conversations/${group}/messages`, token, { content: `<p>${content}</p>` });
      if (answer.status !== 201) throw new Error(`a message was answered ${answer.status}`);
    };
    const burst = (async () => {
      for (let start = 0; start < 300; start += 30) await Promise.all(Array.from({ length: 30 }, (_, index) => say(`پیام انبوه ${start + index}`)));
      await say('پیام پایانی انبوه');
    })();

    // The reader keeps scrolling, up and back down, until the group's row shows the last message
    // and the count (above 99 it reads ۹۹+).
    const groupRow = page.locator(`[data-slot="conversation-list"] [data-conversation-id="${group}"]`);
    await scroller().hover();
    let step = 0;
    const arrived = expect
      .poll(
        async () => {
          step += 1;
          await page.mouse.wheel(0, step % 4 < 2 ? -700 : 700);
          return (await groupRow.count()) > 0 ? groupRow.innerText() : '';
        },
        { timeout: 150_000 },
      )
      .toMatch(/پیام پایانی انبوه[\s\S]*۹۹\+/);
    await Promise.all([burst, arrived]);
    expect(service.chat.store.messageLog(group)).toHaveLength(301);

    expect(pageErrors).toEqual([]);
    expect(consoleErrors.filter((entry) => /Maximum update depth|#185/.test(entry))).toEqual([]);
    await expect.poll(async () => (await rendered()).length).toBeGreaterThan(0);
    const editor = view().locator('[data-slot="composer-editor"]');
    await editor.click();
    await page.keyboard.type('هنوز کار می‌کند');
    await page.keyboard.press('Enter');
    await view().getByText('هنوز کار می‌کند').waitFor(SLOW);
    await expect.poll(() => service.chat.store.messageLog(ids.long).at(-1)?.content, SLOW).toContain('هنوز کار می‌کند');
  }, 240_000);

  test('no page error was thrown and nothing left the machine', () => {
    expect(errors).toEqual([]);
    expect(guard.refused).toEqual([]);
  });
});
