import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { prepareBrowser } from '../test-environment';
import { DataTable } from './data-table';

beforeEach(() => prepareBrowser());

function Keys({ children }: { children: React.ReactNode }) {
  return (
    <DataTable>
      <DataTable.Header>
        <DataTable.Head>نام</DataTable.Head>
        <DataTable.Head>کلید</DataTable.Head>
        <DataTable.Head>وضعیت</DataTable.Head>
      </DataTable.Header>
      <DataTable.Body>{children}</DataTable.Body>
    </DataTable>
  );
}

describe('DataTable parts', () => {
  it('refuses a part outside the table', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<DataTable.Head>نام</DataTable.Head>)).toThrow('DataTable compound parts must be rendered inside DataTable');
    expect(() => render(<DataTable.Search value="" onChange={() => {}} />)).toThrow(
      'DataTable compound parts must be rendered inside DataTable',
    );
  });

  it('draws skeleton rows with one bar per column', () => {
    render(
      <Keys>
        <DataTable.Skeleton rows={2} />
      </Keys>,
    );
    const rows = document.querySelectorAll('[data-skeleton-row]');
    expect(rows).toHaveLength(2);
    for (const row of rows) expect(row.querySelectorAll('[data-slot="skeleton"]')).toHaveLength(3);
  });

  it('defaults to five skeleton rows', () => {
    render(
      <Keys>
        <DataTable.Skeleton />
      </Keys>,
    );
    expect(document.querySelectorAll('[data-skeleton-row]')).toHaveLength(5);
  });

  it('spans the empty state over every column unless told otherwise', () => {
    const { rerender } = render(
      <Keys>
        <DataTable.Empty icon={<svg data-testid="icon" />}>کلیدی نیست</DataTable.Empty>
      </Keys>,
    );
    const cell = screen.getByText('کلیدی نیست').closest('td');
    expect(cell).toHaveAttribute('colspan', '3');
    expect(screen.getByText('کلیدی نیست')).toHaveClass('text-muted-foreground');
    expect(screen.getByTestId('icon')).toBeInTheDocument();
    rerender(
      <Keys>
        <DataTable.Empty colSpan={2}>کلیدی نیست</DataTable.Empty>
      </Keys>,
    );
    expect(screen.getByText('کلیدی نیست').closest('td')).toHaveAttribute('colspan', '2');
  });

  it('keeps clicks on the row menu away from the row', async () => {
    const onRowClick = vi.fn();
    const onRevoke = vi.fn();
    render(
      <Keys>
        <DataTable.Row onClick={onRowClick}>
          <DataTable.Cell>کلید اول</DataTable.Cell>
          <DataTable.Cell>abc</DataTable.Cell>
          <DataTable.Cell>
            <DataTable.Actions>
              <DataTable.Action onSelect={onRevoke}>لغو</DataTable.Action>
              <DataTable.ActionSeparator />
              <DataTable.Action>ویرایش</DataTable.Action>
            </DataTable.Actions>
          </DataTable.Cell>
        </DataTable.Row>
      </Keys>,
    );
    await userEvent.click(screen.getByRole('button', { name: 'باز کردن منو' }));
    await userEvent.click(screen.getByRole('menuitem', { name: 'لغو' }));
    expect(onRevoke).toHaveBeenCalledOnce();
    expect(onRowClick).not.toHaveBeenCalled();
    await userEvent.click(screen.getByText('کلید اول'));
    expect(onRowClick).toHaveBeenCalledOnce();
  });

  it('puts the search above the table and the pager below it, reporting typed text', async () => {
    const onChange = vi.fn();
    render(
      <DataTable>
        <DataTable.Pagination page={1} totalPages={2} total={12} itemLabel="کلید" onPageChange={() => {}} />
        <DataTable.Header>
          <DataTable.Head>نام</DataTable.Head>
        </DataTable.Header>
        <DataTable.Search value="" onChange={onChange} loading />
      </DataTable>,
    );
    const search = screen.getByPlaceholderText('جستجو...');
    const table = screen.getByRole('table');
    const pager = screen.getByRole('navigation', { name: 'pagination' });
    expect(search.compareDocumentPosition(table) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(table.compareDocumentPosition(pager) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(screen.getByTestId('data-table-search-busy')).toBeInTheDocument();
    await userEvent.type(search, 'a');
    expect(onChange).toHaveBeenCalledWith('a');
  });
});

function Pager(props: { page: number; totalPages: number; total: number; onPageChange?: (page: number) => void }) {
  return (
    <DataTable>
      <DataTable.Pagination itemLabel="کلید" onPageChange={props.onPageChange ?? (() => {})} {...props} />
    </DataTable>
  );
}

const listed = () =>
  within(screen.getByRole('navigation', { name: 'pagination' }))
    .getAllByRole('listitem')
    .slice(1, -1)
    .map((item) => (item.querySelector('[data-slot="pagination-ellipsis"]') ? '…' : item.textContent));

describe('DataTable.Pagination', () => {
  it('lists the pages around the current one with a caption', () => {
    render(<Pager page={5} totalPages={10} total={97} />);
    expect(listed()).toEqual(['1', '…', '4', '5', '6', '…', '10']);
    expect(screen.getByText('97 کلید · صفحه 5 از 10')).toBeInTheDocument();
    expect(screen.getByRole('link', { name: '5' })).toHaveAttribute('aria-current', 'page');
    expect(screen.getByRole('link', { name: '4' })).not.toHaveAttribute('aria-current');
    expect(screen.getAllByText('بیشتر')).toHaveLength(2);
  });

  it.each([
    ['no items', 0, 1],
    ['one page', 8, 1],
  ])('is hidden with %s', (_case, total, totalPages) => {
    render(<Pager page={1} totalPages={totalPages} total={total} />);
    expect(screen.queryByRole('navigation')).toBeNull();
  });

  it('moves between pages without following the links', async () => {
    const onPageChange = vi.fn();
    render(<Pager page={5} totalPages={10} total={97} onPageChange={onPageChange} />);
    await userEvent.click(screen.getByRole('link', { name: 'صفحه بعد' }));
    await userEvent.click(screen.getByRole('link', { name: 'صفحه قبل' }));
    await userEvent.click(screen.getByRole('link', { name: '10' }));
    await userEvent.click(screen.getByRole('link', { name: '5' }));
    expect(onPageChange.mock.calls).toEqual([[6], [4], [10]]);
    expect(window.location.hash).toBe('');
  });

  it('makes "previous" inert on the first page and "next" on the last', async () => {
    const onPageChange = vi.fn();
    const { rerender } = render(<Pager page={1} totalPages={3} total={25} onPageChange={onPageChange} />);
    const previous = screen.getByRole('link', { name: 'صفحه قبل' });
    expect(previous).toHaveAttribute('aria-disabled', 'true');
    previous.click();
    rerender(<Pager page={3} totalPages={3} total={25} onPageChange={onPageChange} />);
    const next = screen.getByRole('link', { name: 'صفحه بعد' });
    expect(next).toHaveAttribute('aria-disabled', 'true');
    next.click();
    expect(onPageChange).not.toHaveBeenCalled();
    expect(window.location.hash).toBe('');
  });
});
