// Choosing a destination folder: a search over all folders, or the tree when the search is
// empty, and the creation of a new folder inside the chosen one.
import { failedRead, ReadFailed } from '../api/read-failed';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useRef, useState, type FormEvent } from 'react';
import { apiErrorMessage } from '../api/api-errors';
import { Button } from '../kit/button';
import { Input } from '../kit/input';
import { Label } from '../kit/label';
import { RadioGroup, RadioGroupItem } from '../kit/radio-group';
import { toast } from '../kit/toast/toaster';
import { DriveFolderTree } from './DriveFolderTree';
import { createDriveFolder, searchDriveFolders } from './endpoints';
import { invalidateDrive } from './invalidate';
import { driveMessages as text } from './messages';

export const ROOT_RADIO_VALUE = '__my_space_root__';
const SEARCH_FRESH_MS = 30_000;

export interface DriveFolderPickerProps {
  value: string | null;
  onChange: (folderId: string | null) => void;
  onCreatePendingChange?: (pending: boolean) => void;
  disabled?: boolean;
}

export function DriveFolderPicker({ value, onChange, onCreatePendingChange, disabled = false }: DriveFolderPickerProps) {
  const client = useQueryClient();
  const [search, setSearch] = useState('');
  const [newName, setNewName] = useState('');
  const [creating, setCreating] = useState(false);
  const running = useRef(false);
  const q = search.trim();
  const results = useQuery({ ...searchDriveFolders.queryOptions({ q, limit: 100 }), enabled: q !== '', staleTime: SEARCH_FRESH_MS });

  const create = async (event?: FormEvent) => {
    event?.preventDefault();
    const name = newName.trim();
    if (name === '' || disabled || running.current) return;
    running.current = true;
    setCreating(true);
    onCreatePendingChange?.(true);
    try {
      const folder = await createDriveFolder.request({ parentId: value, name });
      setNewName('');
      setSearch('');
      onChange(folder.id);
      void invalidateDrive(client, { usage: false });
      toast.success(text.folderCreated);
    } catch (error) {
      toast.error(apiErrorMessage(error));
    } finally {
      running.current = false;
      setCreating(false);
      onCreatePendingChange?.(false);
    }
  };

  return (
    <div className="flex flex-col gap-3" data-slot="drive-folder-picker">
      <Input value={search} disabled={disabled} placeholder={text.pickerSearch} aria-label={text.pickerSearchLabel} onChange={(event) => setSearch(event.target.value)} />
      <div className="max-h-64 overflow-auto rounded border p-1">
        {q === '' ? (
          <DriveFolderTree includeRoot selectedFolderId={value} onSelect={onChange} disabled={disabled} />
        ) : results.isPending ? (
          <p className="p-2 text-sm text-muted-foreground">{text.searching}</p>
        ) : failedRead(results) ? (
          <ReadFailed read={results} title={text.listFailed} className="w-auto" />
        ) : (results.data?.items.length ?? 0) === 0 ? (
          <p className="p-2 text-sm text-muted-foreground">{text.noFolderFound}</p>
        ) : (
          <RadioGroup value={value ?? ROOT_RADIO_VALUE} onValueChange={(id) => onChange(id === ROOT_RADIO_VALUE ? null : id)} disabled={disabled}>
            {results.data!.items.map((item) => {
              const label = [text.mySpace, ...item.breadcrumb.map((crumb) => crumb.name)].join(' / ');
              return (
                <Label key={item.id} className="flex items-center gap-2 p-1 font-normal">
                  <RadioGroupItem value={item.id} aria-label={label} />
                  {label}
                </Label>
              );
            })}
          </RadioGroup>
        )}
      </div>
      <form onSubmit={create} className="flex flex-col gap-1">
        <span className="text-sm">{text.newFolderInTarget}</span>
        <div className="flex gap-2">
          <Input value={newName} disabled={disabled || creating} placeholder={text.folderNamePlaceholder} aria-label={text.newFolderNameLabel} onChange={(event) => setNewName(event.target.value)} />
          <Button type="submit" variant="outline" title={text.createFolderTitle} disabled={newName.trim() === '' || disabled || creating} loading={creating}>
            {text.create}
          </Button>
        </div>
      </form>
    </div>
  );
}
