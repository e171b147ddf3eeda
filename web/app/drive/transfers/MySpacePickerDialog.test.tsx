import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, test, vi } from 'vitest';
import type { DriveNode } from '../contracts';
import { listDriveNodes } from '../endpoints';
import { transferMessages as text } from './messages';
import { MySpacePickerDialog, PICKER_PAGE_SIZE } from './MySpacePickerDialog';

const file = (name: string, extra: Partial<DriveNode> = {}): DriveNode => ({ id: name, kind: 'file', name, parentId: null, sizeBytes: 100, mimeType: 'text/plain', updatedAt: '', ...extra });
const nodes = [file('a.txt'), file('b.txt'), file('c.txt'), file('d.txt'), file('big.pdf', { sizeBytes: 11 * 1024 * 1024, mimeType: 'application/pdf' })];

function renderPicker(onConfirm: (picked: DriveNode[]) => Promise<void>) {
  const client = new QueryClient({ defaultOptions: { queries: { staleTime: Infinity, retry: false } } });
  client.setQueryData(listDriveNodes.queryKey({ page: 1, limit: PICKER_PAGE_SIZE }), { items: nodes, pageInfo: { total: nodes.length } });
  render(
    <QueryClientProvider client={client}>
      <MySpacePickerDialog open onOpenChange={() => undefined} destination="mail" maxSelection={3} onConfirm={onConfirm} />
    </QueryClientProvider>,
  );
}

describe('my-space picker', () => {
  test('a fourth file cannot be ticked until one is unticked; an unsuitable file shows its reason', async () => {
    const user = userEvent.setup();
    const onConfirm = vi.fn(async (_picked: DriveNode[]) => undefined);
    renderPicker(onConfirm);
    const box = (name: string) => screen.getByRole('checkbox', { name });
    for (const name of ['a.txt', 'b.txt', 'c.txt']) await user.click(box(name));
    expect(box('d.txt')).toBeDisabled();
    expect(box('big.pdf')).toBeDisabled();
    expect(screen.getByText(text.mailSize)).toBeInTheDocument();
    await user.click(box('b.txt'));
    expect(box('d.txt')).toBeEnabled();
    await user.click(box('d.txt'));
    await user.click(screen.getByRole('button', { name: text.addFiles('۳') }));
    expect(onConfirm.mock.calls[0]![0].map((node) => node.name)).toEqual(['a.txt', 'c.txt', 'd.txt']);
  }, 30_000);
});
