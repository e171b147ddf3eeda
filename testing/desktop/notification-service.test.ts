// The desktop notification road end to end: the real client under the virtual display, signed
// in to both demo organisations, the test service pushing frames to each. Toasts appear for both,
// the tray lists both, a click opens the target, a reply arrives once, a locked screen holds
// toasts until the unlock, and a service restarted mid-burst loses and repeats nothing.
import { By, type WebElement } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { IPC_EVENTS } from '../../web/app/contracts/notifications/window-messages';
import { DEMO_ORGANIZATION, SECOND_ORGANIZATION } from '../service/demo.ts';
import { personOf } from './webdriver/organization-flow.ts';
import { chatDelivery, READ_CARDS, startNotificationDesktop, type NotificationDesktop } from './webdriver/notification-desktop.ts';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 180_000 });

interface Card {
  id: string;
  title: string;
  text: string;
}

let desktop: NotificationDesktop;

beforeAll(async () => {
  desktop = await startNotificationDesktop();
});

afterAll(async () => {
  await desktop?.close();
});

const cards = () => desktop.inToastWindow(async (client) => (await client.executeScript(READ_CARDS)) as Card[]).catch((): Card[] => []);
const titles = async () => (await cards()).map((card) => card.title).sort();
const senderOf = (organization: typeof DEMO_ORGANIZATION) => `${organization.title} sender`;

describe('desktop notifications', () => {
  test('a frame for each organisation becomes a toast card for each', async () => {
    await desktop.push(DEMO_ORGANIZATION, [chatDelivery(DEMO_ORGANIZATION, 1)]);
    await desktop.push(SECOND_ORGANIZATION, [chatDelivery(SECOND_ORGANIZATION, 2)]);
    await expect.poll(titles, { timeout: 20_000 }).toEqual([senderOf(DEMO_ORGANIZATION), senderOf(SECOND_ORGANIZATION)].sort());
  });

  test('the tray menu lists both organisations', async () => {
    await expect
      .poll(() => desktop.tray.labels(), { timeout: 20_000 })
      .toEqual(expect.arrayContaining([expect.stringContaining(DEMO_ORGANIZATION.title), expect.stringContaining(SECOND_ORGANIZATION.title)]));
  });

  test('a click on a card opens the main window on the target conversation', async () => {
    const conversationId = crypto.randomUUID();
    await desktop.push(DEMO_ORGANIZATION, [chatDelivery(DEMO_ORGANIZATION, 3, { conversationId, excerpt: 'open me' })]);
    await desktop.inToastWindow(async (client) => {
      const card = await client.wait(async () => {
        const found = await client.findElements(By.xpath(`//article[contains(., 'open me')]//button[not(@aria-label)]`));
        return found[0] ?? false;
      }, 20_000);
      // The window never takes focus, so the driver's own click is refused; the card gets a
      // person's click event all the same.
      await client.executeScript('arguments[0].click();', card as WebElement);
    });
    await desktop.page.waitForPath(`/panel/chat/${conversationId}`);
  });

  test('a reply from a card arrives at the service once, written as the browser writes it', async () => {
    const person = personOf(desktop.service, DEMO_ORGANIZATION);
    const conversation = desktop.service.chat.store.openSaved(person.id);
    await desktop.push(DEMO_ORGANIZATION, [chatDelivery(DEMO_ORGANIZATION, 4, { conversationId: conversation.id, excerpt: 'reply to me', reply: true })]);
    // The card's reply control sends this message to the service window.
    await desktop.inToastWindow(async (client) => {
      const id = await client.wait(async () => {
        const found = ((await client.executeScript(READ_CARDS)) as Card[]).find((card) => card.text.includes('reply to me'));
        return found?.id ?? false;
      }, 20_000);
      await client.executeScript(
        `window.__QIRO_HOST__.emitTo('notification-service', arguments[0], { version: 1, type: 'action', presentationId: arguments[1], action: 'reply' });`,
        IPC_EVENTS.rendererToService,
        id,
      );
    });
    await desktop.page.fill('متن پاسخ', 'پاسخ <از> کارت');
    await desktop.page.press('ارسال', 'button[type="submit"]');
    await expect.poll(() => desktop.service.chat.store.messageLog(conversation.id).map((message) => message.content), { timeout: 20_000 }).toEqual([
      '<p>پاسخ &lt;از&gt; کارت</p>',
    ]);
    await new Promise((done) => setTimeout(done, 1500));
    expect(desktop.service.chat.store.messageLog(conversation.id)).toHaveLength(1);
  });

  test('a locked screen holds toasts; the unlock shows the summary', async () => {
    await desktop.locker.set('locked');
    // The shell probes the lock once a second; the page hears the answer at once.
    await desktop.locker.answered('locked');
    const before = (await cards()).map((card) => card.id);
    const cursors = await desktop.push(SECOND_ORGANIZATION, [chatDelivery(SECOND_ORGANIZATION, 5, { excerpt: 'while locked' }), chatDelivery(SECOND_ORGANIZATION, 6, { excerpt: 'also locked' })]);
    // Taken in and stored by the service window, and still no card.
    const person = personOf(desktop.service, SECOND_ORGANIZATION);
    await expect.poll(() => desktop.service.notifications.acks(person.id), { timeout: 20_000 }).toContain(cursors.at(-1));
    expect((await cards()).filter((card) => !before.includes(card.id))).toEqual([]);
    await desktop.locker.set('unlocked');
    await expect.poll(async () => (await cards()).filter((card) => card.title === SECOND_ORGANIZATION.title).length, { timeout: 20_000 }).toBe(1);
  });

  test('a service stopped and started again mid-burst delivers every frame once', async () => {
    const person = personOf(desktop.service, DEMO_ORGANIZATION);
    const conversationId = crypto.randomUUID();
    const stream = () => desktop.service.notifications;
    const first = await desktop.push(DEMO_ORGANIZATION, Array.from({ length: 20 }, (_, i) => chatDelivery(DEMO_ORGANIZATION, 100 + i, { conversationId })));
    await desktop.restartService();
    const second = await desktop.push(DEMO_ORGANIZATION, Array.from({ length: 20 }, (_, i) => chatDelivery(DEMO_ORGANIZATION, 200 + i, { conversationId })));
    const pushed = [...first, ...second];
    // Taken: acknowledged, or below a resume (an acknowledgement lost with the old service).
    const taken = (cursor: string) =>
      stream().acks(person.id).includes(cursor) || stream().resumes(person.id).some((resumed) => BigInt(resumed) >= BigInt(cursor));
    await expect.poll(() => pushed.filter((cursor) => !taken(cursor)), { timeout: 60_000 }).toEqual([]);
    const acked = stream().acks(person.id).filter((cursor) => pushed.includes(cursor));
    expect(acked.length).toBeGreaterThan(0);
    expect(new Set(acked).size).toBe(acked.length);
  });
});
