import { EllipsisVerticalIcon, SearchIcon } from 'lucide-react';
import {
  Children,
  createContext,
  isValidElement,
  useContext,
  type ComponentProps,
  type ReactElement,
  type ReactNode,
  type SyntheticEvent,
} from 'react';
import { Button } from '../button';
import { cn } from '../cn';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuSeparator, DropdownMenuTrigger } from '../dropdown-menu';
import { BusyIcon } from '../icons/local-icons';
import { Input } from '../input';
import { kitMessages } from '../messages';
import {
  Pagination,
  PaginationContent,
  PaginationEllipsis,
  PaginationItem,
  PaginationLink,
  PaginationNext,
  PaginationPrevious,
} from '../pagination';
import { Skeleton } from '../skeleton';
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from '../table';
import { pageList } from './paginate';

type DataTableContextValue = { columnCount: number };

const DataTableContext = createContext<DataTableContextValue | null>(null);

function useDataTable(): DataTableContextValue {
  const context = useContext(DataTableContext);
  if (!context) throw new Error('DataTable compound parts must be rendered inside DataTable');
  return context;
}

// A header holds one row of heads.
function Header({ className, children, ...props }: ComponentProps<typeof TableHeader>) {
  useDataTable();
  return (
    <TableHeader className={className} {...props}>
      <TableRow className="hover:bg-transparent">{children}</TableRow>
    </TableHeader>
  );
}

function Head({ className, ...props }: ComponentProps<typeof TableHead>) {
  useDataTable();
  return <TableHead className={cn('text-muted-foreground', className)} {...props} />;
}

function Body(props: ComponentProps<typeof TableBody>) {
  useDataTable();
  return <TableBody {...props} />;
}

function Row(props: ComponentProps<typeof TableRow>) {
  useDataTable();
  return <TableRow {...props} />;
}

function Cell(props: ComponentProps<typeof TableCell>) {
  useDataTable();
  return <TableCell {...props} />;
}

function LoadingRows({ rows = 5 }: { rows?: number }) {
  const { columnCount } = useDataTable();
  return (
    <>
      {Array.from({ length: rows }, (_, row) => (
        <TableRow key={row} data-skeleton-row="" className="hover:bg-transparent">
          {Array.from({ length: columnCount }, (_, column) => (
            <TableCell key={column}>
              <Skeleton className="h-4 w-full" />
            </TableCell>
          ))}
        </TableRow>
      ))}
    </>
  );
}

function Empty({ icon, colSpan, children }: { icon?: ReactNode; colSpan?: number; children?: ReactNode }) {
  const { columnCount } = useDataTable();
  return (
    <TableRow className="hover:bg-transparent">
      <TableCell colSpan={colSpan ?? columnCount} className="h-32 text-center">
        <div className="flex flex-col items-center justify-center gap-2">
          {icon}
          {typeof children === 'string' ? <span className="text-muted-foreground">{children}</span> : children}
        </div>
      </TableCell>
    </TableRow>
  );
}

type SearchProps = {
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  loading?: boolean;
  className?: string;
};

function Search({ value, onChange, placeholder = kitMessages.tableSearchPlaceholder, loading = false, className }: SearchProps) {
  useDataTable();
  return (
    <div className={cn('relative w-full max-w-sm', className)}>
      <span className="pointer-events-none absolute inset-y-0 start-3 flex items-center text-muted-foreground">
        {loading ? <BusyIcon className="size-4" data-testid="data-table-search-busy" /> : <SearchIcon className="size-4" aria-hidden="true" />}
      </span>
      <Input
        type="search"
        value={value}
        onChange={(event) => onChange(event.currentTarget.value)}
        placeholder={placeholder}
        aria-busy={loading || undefined}
        className="ps-9"
      />
    </div>
  );
}

type PaginationProps = {
  page: number;
  totalPages: number;
  total: number;
  itemLabel: string;
  onPageChange: (page: number) => void;
  className?: string;
  // In place of the page caption.
  caption?: ReactNode;
};

function PagerBar({ page, totalPages, total, itemLabel, onPageChange, className, caption }: PaginationProps) {
  useDataTable();
  if (total === 0 || totalPages <= 1) return null;
  const isFirst = page <= 1;
  const isLast = page >= totalPages;
  // The links are for their look and keyboard focus only: a click never follows them.
  const go = (target: number, inert: boolean) => (event: SyntheticEvent) => {
    event.preventDefault();
    if (!inert && target !== page) onPageChange(target);
  };
  const inertProps = { 'aria-disabled': true, tabIndex: -1, className: 'pointer-events-none opacity-50' } as const;
  return (
    <div className={cn('flex flex-col items-center justify-between gap-2 sm:flex-row', className)}>
      <p className="text-sm text-muted-foreground">{caption ?? kitMessages.pageCaption(total, itemLabel, page, totalPages)}</p>
      <Pagination className="mx-0 w-auto">
        <PaginationContent>
          <PaginationItem>
            <PaginationPrevious href="#" onClick={go(page - 1, isFirst)} {...(isFirst ? inertProps : {})} />
          </PaginationItem>
          {pageList(page, totalPages).map((entry) =>
            entry.kind === 'ellipsis' ? (
              <PaginationItem key={`ellipsis-${entry.key}`}>
                <PaginationEllipsis />
              </PaginationItem>
            ) : (
              <PaginationItem key={entry.page}>
                <PaginationLink href="#" isActive={entry.page === page} onClick={go(entry.page, false)}>
                  {entry.page}
                </PaginationLink>
              </PaginationItem>
            ),
          )}
          <PaginationItem>
            <PaginationNext href="#" onClick={go(page + 1, isLast)} {...(isLast ? inertProps : {})} />
          </PaginationItem>
        </PaginationContent>
      </Pagination>
    </div>
  );
}

const stopAtRow = (event: SyntheticEvent) => event.stopPropagation();

function Actions({ children, triggerClassName }: { children: ReactNode; triggerClassName?: string }) {
  useDataTable();
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild onClick={stopAtRow}>
        <Button variant="ghost" size="icon-sm" className={triggerClassName}>
          <EllipsisVerticalIcon aria-hidden="true" />
          <span className="sr-only">{kitMessages.openMenu}</span>
        </Button>
      </DropdownMenuTrigger>
      {/* The menu is portalled, but React still bubbles its events to the row. */}
      <DropdownMenuContent align="end" onClick={stopAtRow}>
        {children}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

function Action(props: ComponentProps<typeof DropdownMenuItem>) {
  useDataTable();
  return <DropdownMenuItem {...props} />;
}

function ActionSeparator(props: ComponentProps<typeof DropdownMenuSeparator>) {
  useDataTable();
  return <DropdownMenuSeparator {...props} />;
}

/** The number of heads in the first header part (at least 1). */
function countColumns(children: ReactNode): number {
  for (const child of Children.toArray(children)) {
    if (isValidElement(child) && child.type === Header) {
      const headerChildren = (child as ReactElement<{ children?: ReactNode }>).props.children;
      return Math.max(1, Children.count(headerChildren));
    }
  }
  return 1;
}

type Placement = 'above' | 'table' | 'below';

function placementOf(child: ReactNode): Placement {
  if (!isValidElement(child)) return 'table';
  if (child.type === Search) return 'above';
  if (child.type === PagerBar) return 'below';
  return 'table';
}

function DataTableRoot({ children, className, tableClassName }: { children: ReactNode; className?: string; tableClassName?: string }) {
  const parts = Children.toArray(children);
  const pick = (placement: Placement) => parts.filter((child) => placementOf(child) === placement);
  return (
    <DataTableContext.Provider value={{ columnCount: countColumns(children) }}>
      <div data-slot="data-table" className={cn('flex flex-col gap-4', className)}>
        {pick('above')}
        <div className="overflow-hidden rounded-md border">
          <Table className={tableClassName}>{pick('table')}</Table>
        </div>
        {pick('below')}
      </div>
    </DataTableContext.Provider>
  );
}

/**
 * A table with client paging. The parts are properties of it; `Search` is drawn above the
 * table and `Pagination` below it wherever they stand among the children.
 */
export const DataTable = Object.assign(DataTableRoot, {
  Header,
  Head,
  Body,
  Row,
  Cell,
  Skeleton: LoadingRows,
  Empty,
  Search,
  Pagination: PagerBar,
  Actions,
  Action,
  ActionSeparator,
});
