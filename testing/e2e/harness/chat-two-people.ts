// Two people in a group conversation, each in a browser of their own: the writer (the first demo
// person) and a colleague who reads, both signed in to one test service. And what a conversation
// view shows, read the way a person reads it.
import { randomUUID } from 'node:crypto';
import type { BrowserContext, Page } from 'playwright-core';
import { demoUsers } from '../../service/demo.ts';
import { startTestService, type TestService } from '../../service/server.ts';
import { launchBrowser, type TestBrowser } from './browser.ts';
import { guardLoopback } from './loopback-guard.ts';
import { setUpServerAndSignIn } from './sign-in.ts';
import { WEB_DIST } from './static-site.ts';

export interface TwoPeople {
  service: TestService;
  writer: TestBrowser;
  reader: TestBrowser;
  // The reader's page, signed in; the writer's sign-in page is closed again.
  readerPage: Page;
  close(): Promise<void>;
}

export const COLLEAGUE_EMAIL = 'colleague@demo.qiro.test';

// `newPage` opens a page in a context (the test follows its errors there).
export async function startTwoPeople(newPage: (context: BrowserContext) => Promise<Page>): Promise<TwoPeople> {
  const people = demoUsers();
  const colleague = { ...people[1]!, id: randomUUID(), email: COLLEAGUE_EMAIL, phone: '09120000009', fullName: 'سارا همکار', mustChangePassword: false };
  const [service, writer, reader] = await Promise.all([startTestService({ webRoot: WEB_DIST, users: [...people, colleague] }), launchBrowser(), launchBrowser()]);
  await Promise.all([guardLoopback(writer.context), guardLoopback(reader.context)]);
  const [first, second] = await Promise.all([newPage(writer.context), newPage(reader.context)]);
  await Promise.all([setUpServerAndSignIn(first, service.origin, service.users[0]!), setUpServerAndSignIn(second, service.origin, colleague)]);
  await first.close();
  return {
    service,
    writer,
    reader,
    readerPage: second,
    async close() {
      await writer.close();
      await reader.close();
      await service.close();
    },
  };
}

export const conversationView = (page: Page) => page.locator('[data-slot="conversation-view"]:visible');
export const messageBubble = (page: Page, id: string) => conversationView(page).locator(`[data-message-id="${id}"]`);
export const shownTexts = (page: Page) => conversationView(page).locator('[data-message-id] [data-slot="message-text"]').allInnerTexts();
// Each message's text with its delivery state ("sent" once the service has it).
export const shownStatuses = (page: Page) =>
  conversationView(page)
    .locator('[data-message-id][data-status]')
    .evaluateAll((rows) => rows.map((row) => [row.querySelector('[data-slot="message-text"]')?.textContent ?? '', row.getAttribute('data-status')]));
