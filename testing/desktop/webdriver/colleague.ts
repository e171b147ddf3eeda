// A colleague of the desktop client's person, in Chromium: a direct conversation started through
// the service's HTTP API as the colleague's own client would, and messages written in the real
// chat page.
import type { Page } from 'playwright-core';
import { signInResponseSchema } from '../../../web/app/contracts/auth.ts';
import { chatConversationSchema } from '../../../web/app/contracts/chat.ts';
import type { TestBrowser } from '../../e2e/harness/browser.ts';
import { setUpServerAndSignIn } from '../../e2e/harness/sign-in.ts';
import { ownOrigin, type TestService } from '../../service/server.ts';

export const colleagueIn = (service: TestService) => service.users.find((user) => user.email === 'leila@demo.qiro.test')!;

// A sign-in of its own through the service's HTTP API, as another device of that person.
export async function accessTokenOf(service: TestService, person: { email: string; password: string }): Promise<string> {
  const login = await fetch(`${ownOrigin(service, person.email)}/v1/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: person.email, password: person.password }),
  });
  return signInResponseSchema.parse(await login.json()).accessToken;
}

export async function directConversationOfColleague(service: TestService, personId: string): Promise<string> {
  const accessToken = await accessTokenOf(service, colleagueIn(service));
  const created = await fetch(`${service.origin}/v1/chat/conversations`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${accessToken}` },
    body: JSON.stringify({ type: 'direct', userId: personId }),
  });
  return chatConversationSchema.parse(await created.json()).id;
}

// Signed in on a page of its own, the colleague opens the conversation and writes each text.
export async function colleagueWrites(browser: TestBrowser, service: TestService, conversationId: string, texts: string[]): Promise<Page> {
  const page = await browser.context.newPage();
  await setUpServerAndSignIn(page, service.origin, colleagueIn(service));
  await page.goto(`${service.origin}/panel/chat/${conversationId}`);
  for (const text of texts) {
    await page.locator('[data-slot="composer-editor"]').click();
    await page.keyboard.type(text);
    await page.keyboard.press('Enter');
    // Sent before the next is typed, so that each is a message of its own.
    await page.locator('[data-slot="conversation-view"]').getByText(text).first().waitFor({ timeout: 60_000 });
  }
  return page;
}
