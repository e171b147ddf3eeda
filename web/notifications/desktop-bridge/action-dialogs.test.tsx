import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it } from 'vitest';
import { prepareBrowser } from '../../app/kit/test-environment';
import { ActionDialogQueue, ActionDialogs } from './action-dialogs';
import { desktopBridgeMessages as texts } from './messages';

beforeEach(() => prepareBrowser());

describe('ActionDialogs', () => {
  it('asks one question at a time and answers each once', async () => {
    const user = userEvent.setup();
    const queue = new ActionDialogQueue();
    render(<ActionDialogs queue={queue} />);
    const leave = queue.confirmLeaveCall();
    const stay = queue.confirmLeaveCall();
    await user.click(await screen.findByRole('button', { name: texts.continue }));
    await expect(leave).resolves.toBe(true);
    expect(await screen.findByText(texts.callConflictQuestion)).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: texts.cancel }));
    await expect(stay).resolves.toBe(false);
    expect(queue.current()).toBeNull();
  });

  it('gives the written reply, or nothing when cancelled', async () => {
    const user = userEvent.setup();
    const queue = new ActionDialogQueue();
    render(<ActionDialogs queue={queue} />);
    const written = queue.askReplyText();
    await user.type(await screen.findByRole('textbox', { name: texts.replyField }), 'باشه');
    await user.click(screen.getByRole('button', { name: texts.send }));
    await expect(written).resolves.toBe('باشه');
    const cancelled = queue.askReplyText();
    await user.keyboard('{Escape}');
    await expect(cancelled).resolves.toBeNull();
  });
});
