// The frame both highlight lists share: search and add in the header, a table whose rows are
// dragged into order, a first-item invitation when the list is empty, and paging.
import { Plus } from 'lucide-react';
import type { ReactNode } from 'react';
import { ReadFailed, type ReadState } from '../../api/read-failed';
import { Button } from '../../kit/button';
import { DataTable } from '../../kit/data-table/data-table';
import type { PageSlice } from '../../kit/data-table/paginate';
import { Input } from '../../kit/input';
import { useIsMobile } from '../../kit/use-is-mobile';
import { highlightsMessages as text } from '../messages';
import { SortableTable } from './sortable-rows';

export function SearchAndAdd({ search, onSearch, placeholder, addLabel, onAdd }: { search: string; onSearch(value: string): void; placeholder: string; addLabel: string; onAdd(): void }) {
  const isMobile = useIsMobile();
  return (
    <>
      <Input type="search" className="sm:max-w-sm" value={search} onChange={(event) => onSearch(event.target.value)} placeholder={placeholder} />
      <Button onClick={onAdd}>
        <Plus aria-hidden="true" />
        {isMobile ? text.add : addLabel}
      </Button>
    </>
  );
}

interface OrderedAdminTableProps<T extends { id: string }> {
  heads: string[];
  slice: PageSlice<T>;
  loading: boolean;
  // The list's read failed with nothing to show.
  failed: ReadState | null;
  failedTitle: string;
  skeletonRows: number;
  // Nothing at all yet, as opposed to nothing that matches the search.
  isEmpty: boolean;
  empty: { title: string; hint: string; addLabel: string; onAdd(): void };
  itemLabel: string;
  onPageChange(page: number): void;
  onMove(activeId: string, overId: string | null): void;
  row(item: T): ReactNode;
}

export function OrderedAdminTable<T extends { id: string }>({ heads, slice, loading, failed, failedTitle, skeletonRows, isEmpty, empty, itemLabel, onPageChange, onMove, row }: OrderedAdminTableProps<T>) {
  return (
    <div className="p-4 md:p-6">
      <SortableTable ids={slice.items.map((item) => item.id)} onMove={onMove}>
        <DataTable>
          <DataTable.Header>
            {heads.map((head) => (
              <DataTable.Head key={head}>{head}</DataTable.Head>
            ))}
            <DataTable.Head />
          </DataTable.Header>
          <DataTable.Body>
            {loading ? (
              <DataTable.Skeleton rows={skeletonRows} />
            ) : failed ? (
              <DataTable.Empty>
                <ReadFailed read={failed} title={failedTitle} className="w-full text-start" />
              </DataTable.Empty>
            ) : isEmpty ? (
              <DataTable.Empty>
                <span className="font-bold">{empty.title}</span>
                <span className="text-sm text-muted-foreground">{empty.hint}</span>
                <Button size="sm" onClick={empty.onAdd}>
                  {empty.addLabel}
                </Button>
              </DataTable.Empty>
            ) : slice.items.length === 0 ? (
              <DataTable.Empty>{text.noMatch}</DataTable.Empty>
            ) : (
              slice.items.map(row)
            )}
          </DataTable.Body>
          <DataTable.Pagination page={slice.page} totalPages={slice.totalPages} total={slice.total} itemLabel={itemLabel} onPageChange={onPageChange} />
        </DataTable>
      </SortableTable>
    </div>
  );
}
