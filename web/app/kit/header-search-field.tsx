import { SearchIcon } from 'lucide-react';
import { BusyIcon } from './icons/local-icons';
import { Input } from './input';

// The search field of an administration page's header; busy while its table fetches.
export function HeaderSearchField({ value, onChange, placeholder, busy }: { value: string; onChange: (value: string) => void; placeholder: string; busy: boolean }) {
  return (
    <div className="relative w-full sm:max-w-sm">
      <span className="pointer-events-none absolute inset-y-0 start-3 flex items-center text-muted-foreground">
        {busy ? <BusyIcon className="size-4" data-testid="admin-search-busy" /> : <SearchIcon className="size-4" aria-hidden="true" />}
      </span>
      <Input type="search" value={value} onChange={(event) => onChange(event.currentTarget.value)} placeholder={placeholder} aria-label={placeholder} aria-busy={busy || undefined} className="ps-9" />
    </div>
  );
}
