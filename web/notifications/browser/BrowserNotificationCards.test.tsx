import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../../app/kit/test-environment';
import type { SanitizedDisplayModel } from '../../app/contracts/notifications/display-models';
import { TEST_ORGANIZATION_ID as ORG, testDisplayModel, testUuid } from '../../app/contracts/notifications/notification-fixtures';
import { BrowserNotificationPresenter } from './browser-notification-presenter';
import { BrowserNotificationCards } from './BrowserNotificationCards';

function setUp() {
  const presenter = new BrowserNotificationPresenter({ allTabsHidden: () => false, onAction: vi.fn() });
  const actions = { perform: vi.fn(), dismiss: vi.fn() };
  render(<BrowserNotificationCards source={presenter} actions={actions} />);
  return { presenter, actions };
}

function ring(actions: ('answer-ring' | 'decline-ring')[]): SanitizedDisplayModel {
  const target = { organizationId: ORG, target: { type: 'call-room' as const, roomId: testUuid(50), conversationId: testUuid(1) } };
  return testDisplayModel({
    kind: 'ring',
    target,
    groupKey: 'ring',
    actions: actions.map((type) => ({ type, target })),
    expiresAt: new Date(Date.now() + 12_300).toISOString(),
  });
}

describe('browser notification cards', () => {
  // Time stands still, so the countdown reads the same however long drawing takes.
  beforeEach(() => vi.useFakeTimers({ toFake: ['Date'] }));
  afterEach(() => vi.useRealTimers());

  it('shows a ring with its countdown and only the offered buttons, which do not open the card', async () => {
    const { presenter, actions } = setUp();
    const handle = presenter.present(ring(['answer-ring']));
    const card = await screen.findByRole('article', { name: 'تماس ورودی — Sara' });
    expect(within(card).getByText('۱۳ ثانیه باقی‌مانده')).toBeTruthy();
    expect(within(card).queryByRole('button', { name: 'رد تماس' })).toBeNull();
    await userEvent.click(within(card).getByRole('button', { name: 'پاسخ به تماس' }));
    expect(actions.perform.mock.calls).toEqual([[handle, 'answer-ring']]);
  });

  it('opens, counts and closes ordinary cards, and hides them all from the pill', async () => {
    const { presenter, actions } = setUp();
    const first = presenter.present(testDisplayModel({ count: 3 }));
    presenter.present(ring([]));
    expect(screen.queryByRole('button', { name: 'پنهان کردن همه اعلان‌ها' })).toBeNull();
    const second = presenter.present(testDisplayModel({ preview: { level: 'organization-only', organizationName: 'Acme' }, actions: [] }));
    const cards = await screen.findAllByRole('article');
    expect(cards.map((card) => card.getAttribute('aria-label'))).toEqual(['Sara', 'تماس ورودی — Sara', 'Acme']);
    expect(within(cards[0]!).getByText('۳ اعلان جدید')).toBeTruthy();
    expect(within(cards[2]!).queryByText('Hello there')).toBeNull();
    await userEvent.click(within(cards[0]!).getByText('Hello there'));
    await userEvent.click(within(cards[2]!).getByRole('button', { name: 'بستن' }));
    await userEvent.click(screen.getByRole('button', { name: 'پنهان کردن همه اعلان‌ها' }));
    expect(actions.perform.mock.calls).toEqual([[first, 'open-target']]);
    expect(actions.dismiss.mock.calls).toEqual([[second], [first], [second]]);
  });
});
