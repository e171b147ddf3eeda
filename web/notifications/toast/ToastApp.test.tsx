import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { prepareBrowser } from '../../app/kit/test-environment';
import type { ServiceToRendererMessage } from '../../app/contracts/notifications/window-messages';
import { testDisplayModel } from '../../app/contracts/notifications/notification-fixtures';
import type { ToastChannel } from './toast-channel';
import { ToastApp } from './ToastApp';

// jsdom lays nothing out: the stack is 80 px a card.
function stackHeight(this: HTMLElement): DOMRect {
  const cards = this.classList.contains('toast-stack') ? this.querySelectorAll('.toast-card').length : 0;
  return { height: cards * 80 } as DOMRect;
}

function setUp() {
  let deliver: (message: ServiceToRendererMessage) => void = () => undefined;
  const channel: ToastChannel = {
    send: vi.fn(),
    listen: async (onMessage) => {
      deliver = onMessage;
      return () => undefined;
    },
  };
  const fitter = { fit: vi.fn(), idle: () => Promise.resolve() };
  render(<ToastApp channel={channel} fitter={fitter} />);
  return { fitter, deliver: (message: ServiceToRendererMessage) => act(() => deliver(message)) };
}

describe('toast window sizing', () => {
  beforeEach(() => {
    prepareBrowser();
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(stackHeight);
  });
  afterEach(() => vi.restoreAllMocks());

  // A hidden window draws nothing, so its resize observer never reports: the stand-in never does.
  it('fits the still hidden window to its first card as the card is put in', async () => {
    const { fitter, deliver } = setUp();
    await act(() => Promise.resolve());
    expect(fitter.fit.mock.calls.at(-1)).toEqual([0]);
    await deliver({ version: 1, type: 'present', presentationId: 'p1', model: testDisplayModel() });
    expect(fitter.fit.mock.calls.at(-1)).toEqual([80]);
  });
});
