// Answers that arrive broken — cut off, a portal's HTML page, nothing, null, another shape, a 500,
// far too large — or never arrive, made by the test service's fault controls, and the reason a
// screen gives for each (a lost connection only when nothing answered).
import { ERROR_CODE_MESSAGES, NETWORK_ERROR_MESSAGE, UNEXPECTED_ERROR_MESSAGE } from '../../../web/app/contracts/messages.ts';
import type { Page } from 'playwright-core';
import type { FaultPlan } from '../../service/faults.ts';
import { clearOfflineRows } from './offline-store.ts';

// An empty page that a list would take as it is, padded past the bound on an answer's size: only
// the bound tells it from an empty list.
const oversized = (mebibytes: number) =>
  `{"items":[],"pageInfo":{"nextCursor":null,"hasMore":false,"total":0},"padding":"${'x'.repeat(mebibytes * 1024 * 1024)}"}`;

export type BrokenAnswer = 'cut off' | 'an HTML page' | 'empty' | 'null' | 'another shape' | 'a 500' | '9 MiB' | '64 MiB' | 'no answer';

export const WHY_IT_FAILED: Record<BrokenAnswer, string> = {
  'cut off': UNEXPECTED_ERROR_MESSAGE,
  'an HTML page': UNEXPECTED_ERROR_MESSAGE,
  empty: UNEXPECTED_ERROR_MESSAGE,
  null: UNEXPECTED_ERROR_MESSAGE,
  'another shape': UNEXPECTED_ERROR_MESSAGE,
  'a 500': ERROR_CODE_MESSAGES.INTERNAL_ERROR,
  '9 MiB': UNEXPECTED_ERROR_MESSAGE,
  '64 MiB': UNEXPECTED_ERROR_MESSAGE,
  'no answer': NETWORK_ERROR_MESSAGE,
};

const BODIES: Record<Exclude<BrokenAnswer, 'a 500' | 'no answer'>, () => [string, string]> = {
  'cut off': () => ['{"items":[{"id":"', 'application/json'],
  'an HTML page': () => ['<!doctype html><html><body>ورود به شبکه</body></html>', 'text/html'],
  empty: () => ['', 'application/json'],
  null: () => ['null', 'application/json'],
  'another shape': () => ['{"items":"none","pageInfo":7}', 'application/json'],
  '9 MiB': () => [oversized(9), 'application/json'],
  '64 MiB': () => [oversized(64), 'application/json'],
};

// Broken until the test heals it (`faults.clear()`): the page may ask more than once.
export function breakReads(faults: FaultPlan, kind: BrokenAnswer, path: string): void {
  const match = { path, method: 'GET', times: 1_000 };
  if (kind === 'a 500') return faults.failNext({ ...match, code: 'INTERNAL_ERROR' });
  if (kind === 'no answer') return faults.dropNext(match);
  const [body, contentType] = BODIES[kind]();
  faults.answerNext({ ...match, body, contentType });
}

// Saved answers of the query cache would stand in for the broken one: a case starts without
// them, once the last case's page (which saves a second after each change) is gone.
export async function forgetSavedAnswers(page: Page, origin: string): Promise<void> {
  await page.goto('about:blank');
  await page.goto(`${origin}/about`);
  await clearOfflineRows(page, 'rqCache');
}
