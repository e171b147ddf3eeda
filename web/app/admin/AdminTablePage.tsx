// The frame both administration tables share: the header's search and add button, the table's
// loading and empty states, and the footer's pager when there is more than one page.
import { IconPlus } from '@tabler/icons-react';
import type { ReactNode } from 'react';
import { ReadFailed, type ReadState } from '../api/read-failed';
import { Button } from '../kit/button';
import { DataTable } from '../kit/data-table/data-table';
import { HeaderSearchField } from '../kit/header-search-field';
import { useIsMobile } from '../kit/use-is-mobile';
import { AccountPageLayout } from '../profile/AccountPageLayout';
import type { SearchPageContextValue } from '../shell/account-page-contexts';
import { adminMessages as text } from './messages';
import { totalPages } from './table-search';

interface AdminTablePageProps {
  context: SearchPageContextValue;
  searchPlaceholder: string;
  addLabel: string;
  itemWord: string;
  columns: readonly string[];
  page: number;
  onPageChange: (page: number) => void;
  total: number;
  loading: boolean;
  // The list's read failed with nothing to show.
  failed: ReadState | null;
  failedTitle: string;
  emptyText: string;
  rows: ReactNode[];
  // The page's dialogs.
  children?: ReactNode;
}

export function AdminTablePage({ context, searchPlaceholder, addLabel, itemWord, columns, page, onPageChange, total, loading, failed, failedTitle, emptyText, rows, children }: AdminTablePageProps) {
  const isMobile = useIsMobile();
  const pages = totalPages(total);
  let body: ReactNode = rows;
  if (loading) body = <DataTable.Skeleton rows={5} />;
  else if (failed)
    body = (
      <DataTable.Empty>
        <ReadFailed read={failed} title={failedTitle} className="w-full text-start" />
      </DataTable.Empty>
    );
  else if (rows.length === 0) body = <DataTable.Empty>{emptyText}</DataTable.Empty>;
  return (
    <AccountPageLayout
      headerActions={
        <>
          <HeaderSearchField value={context.searchText} onChange={context.setSearchText} placeholder={searchPlaceholder} busy={context.searching} />
          <Button onClick={() => context.setAddDialogOpen(true)}>
            <IconPlus aria-hidden />
            {isMobile ? text.addShort : addLabel}
          </Button>
        </>
      }
      footer={
        pages > 1 ? (
          <DataTable>
            <DataTable.Pagination page={page} totalPages={pages} total={total} itemLabel={itemWord} onPageChange={onPageChange} />
          </DataTable>
        ) : undefined
      }
    >
      <div className="p-4 md:p-6">
        <DataTable>
          <DataTable.Header>
            {columns.map((column) => (
              <DataTable.Head key={column}>{column}</DataTable.Head>
            ))}
          </DataTable.Header>
          <DataTable.Body>{body}</DataTable.Body>
        </DataTable>
      </div>
      {children}
    </AccountPageLayout>
  );
}
