// The person's API keys: a searched list with creation (the full key shown exactly once) and
// revocation.
import { failedRead, ReadFailed } from '../api/read-failed';
import { IconCopy, IconEye, IconPlus } from '@tabler/icons-react';
import { useContext, useState } from 'react';
import type { ApiKey, ApiKeyPermission } from '../contracts/account-security';
import { formatFaDate } from '../format/dates';
import { Alert, AlertDescription, AlertTitle } from '../kit/alert';
import { Badge } from '../kit/badge';
import { Button } from '../kit/button';
import { Checkbox } from '../kit/checkbox';
import { ConfirmDialog } from '../kit/confirm-dialog';
import { DataTable } from '../kit/data-table/data-table';
import { paginate } from '../kit/data-table/paginate';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../kit/dialog';
import { Input } from '../kit/input';
import { Label } from '../kit/label';
import { Textarea } from '../kit/textarea';
import { toast } from '../kit/toast/toaster';
import { HeaderSearchField } from '../kit/header-search-field';
import { AccountPageLayout } from '../profile/AccountPageLayout';
import { AuthContext } from '../session/auth-context';
import { useApiKeys, useCreateApiKey, useRevokeApiKey } from './account-security-queries';
import { grantablePermissions, keysMatching } from './api-key-search';
import { accountSecurityMessages as text } from './messages';

const KEYS_PAGE_SIZE = 10;
const dateOrDash = (value: string | null) => (value ? formatFaDate(value) : '-');

async function copy(value: string, done: string) {
  try {
    await navigator.clipboard.writeText(value);
    toast.success(done);
  } catch {
    // A refused clipboard leaves nothing to report beyond the unchanged clipboard.
  }
}

function StatusBadge({ status }: { status: string }) {
  if (status === 'active') return <Badge className="bg-green-600 text-white">{text.statusActive}</Badge>;
  if (status === 'expired') return <Badge variant="secondary">{text.statusExpired}</Badge>;
  return <Badge variant="outline">{text.statusRevoked}</Badge>;
}

function KeyCell({ apiKey }: { apiKey: ApiKey }) {
  const [prefixShown, setPrefixShown] = useState(false);
  return (
    <span className="flex items-center gap-1">
      <code dir="ltr" className="rounded bg-muted px-2 py-1 font-mono text-xs">
        {prefixShown ? `${apiKey.keyPrefix}${text.prefixOnly}` : apiKey.maskedKey}
      </code>
      <Button variant="ghost" size="icon-sm" aria-label={text.togglePrefix} aria-pressed={prefixShown} onClick={() => setPrefixShown((shown) => !shown)}>
        <IconEye aria-hidden />
      </Button>
      <Button variant="ghost" size="icon-sm" aria-label={text.copyPrefix} onClick={() => void copy(apiKey.keyPrefix, text.prefixCopied)}>
        <IconCopy aria-hidden />
      </Button>
    </span>
  );
}

function CreateKeyDialog({ open, onOpenChange, onCreated }: { open: boolean; onOpenChange: (open: boolean) => void; onCreated: (plainKey: string) => void }) {
  const isAdministrator = useContext(AuthContext)?.profile?.role === 'admin';
  const create = useCreateApiKey();
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [permissions, setPermissions] = useState<ApiKeyPermission[]>(['read']);
  const reset = () => {
    setName('');
    setDescription('');
    setPermissions(['read']);
  };
  const toggle = (permission: ApiKeyPermission, on: boolean) =>
    setPermissions((current) => (on ? [...current.filter((entry) => entry !== permission), permission] : current.filter((entry) => entry !== permission)));

  const submit = async () => {
    if (!name.trim()) return void toast.error(text.nameRequired);
    if (permissions.length === 0) return void toast.error(text.permissionRequired);
    try {
      const created = await create.mutateAsync({ data: { name: name.trim(), description: description.trim() || null, permissions } });
      // The full key lives on only in the page's state, not in the mutation's.
      create.reset();
      onOpenChange(false);
      reset();
      toast.success(text.keyCreated);
      onCreated(created.plainKey);
    } catch {
      // Reported by the mutation; the dialog stays for another try.
    }
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !create.isPending && onOpenChange(next)}>
      <DialogContent dir="rtl">
        <DialogHeader>
          <DialogTitle>{text.createTitle}</DialogTitle>
          <DialogDescription>{text.createDescription}</DialogDescription>
        </DialogHeader>
        <form
          className="flex flex-col gap-4"
          noValidate
          onSubmit={(event) => {
            event.preventDefault();
            void submit();
          }}
        >
          <div className="flex flex-col gap-2">
            <Label htmlFor="api-key-name">{text.fieldName}</Label>
            <Input id="api-key-name" dir="auto" value={name} placeholder={text.namePlaceholder} onChange={(event) => setName(event.currentTarget.value)} />
          </div>
          <div className="flex flex-col gap-2">
            <Label htmlFor="api-key-description">{text.fieldDescription}</Label>
            <Textarea id="api-key-description" dir="auto" value={description} placeholder={text.descriptionPlaceholder} onChange={(event) => setDescription(event.currentTarget.value)} />
          </div>
          <fieldset className="flex flex-col gap-2">
            <legend className="mb-2 text-sm font-medium">{text.fieldPermissions}</legend>
            {grantablePermissions(isAdministrator).map((permission) => (
              <label key={permission} className="flex items-center gap-2 text-sm">
                <Checkbox checked={permissions.includes(permission)} onCheckedChange={(checked) => toggle(permission, checked === true)} />
                {text.permissions[permission]}
              </label>
            ))}
          </fieldset>
          <DialogFooter>
            <Button type="button" variant="outline" disabled={create.isPending} onClick={() => onOpenChange(false)}>
              {text.cancel}
            </Button>
            <Button type="submit" disabled={create.isPending} aria-busy={create.isPending || undefined}>
              {text.createConfirm}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}

function CreatedKeyDialog({ plainKey, onClose }: { plainKey: string | null; onClose: () => void }) {
  return (
    <Dialog open={plainKey !== null} onOpenChange={(open) => !open && onClose()}>
      <DialogContent dir="rtl">
        <DialogHeader>
          <DialogTitle>{text.createdTitle}</DialogTitle>
          <DialogDescription>{text.createdLine}</DialogDescription>
        </DialogHeader>
        <code dir="ltr" data-testid="created-api-key" className="break-all rounded bg-muted p-3 font-mono text-sm">
          {plainKey}
        </code>
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>
            {text.close}
          </Button>
          <Button onClick={() => plainKey && void copy(plainKey, text.keyCopied)}>{text.copyKey}</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

function RevokeKeyDialog({ apiKey, onClose }: { apiKey: ApiKey | null; onClose: () => void }) {
  const revoke = useRevokeApiKey();
  const confirm = async () => {
    if (!apiKey) return;
    try {
      await revoke.mutateAsync({ keyId: apiKey.id });
      toast.success(text.keyRevoked);
      onClose();
    } catch {
      // Reported by the mutation.
    }
  };
  return (
    <ConfirmDialog
      open={apiKey !== null}
      title={text.revokeTitle}
      description={text.revokeQuestion}
      confirmLabel={text.revokeKey}
      cancelLabel={text.cancel}
      busy={revoke.isPending}
      onConfirm={() => void confirm()}
      onClose={onClose}
    >
      {apiKey && (
        <div className="flex flex-col gap-1 rounded-md border p-3 text-sm">
          <span className="font-medium">{apiKey.name}</span>
          {apiKey.description && <span className="text-muted-foreground">{apiKey.description}</span>}
        </div>
      )}
    </ConfirmDialog>
  );
}

export function ApiKeysPage() {
  const keys = useApiKeys();
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [creating, setCreating] = useState(false);
  const [plainKey, setPlainKey] = useState<string | null>(null);
  const [revoking, setRevoking] = useState<ApiKey | null>(null);
  const slice = paginate(keysMatching(keys.data?.items ?? [], search), page, KEYS_PAGE_SIZE);

  return (
    <AccountPageLayout
      headerActions={
        <>
          <HeaderSearchField
            value={search}
            onChange={(value) => {
              setSearch(value);
              setPage(1);
            }}
            placeholder={text.keysSearch}
            busy={keys.isFetching}
          />
          <Button onClick={() => setCreating(true)}>
            <IconPlus aria-hidden />
            {text.createKey}
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-4 p-4 md:p-6">
        <Alert variant="destructive">
          <AlertTitle>{text.securityNoteTitle}</AlertTitle>
          <AlertDescription>{text.securityNote}</AlertDescription>
        </Alert>
        <DataTable>
          <DataTable.Header>
            <DataTable.Head>{text.columnName}</DataTable.Head>
            <DataTable.Head>{text.columnKey}</DataTable.Head>
            <DataTable.Head>{text.columnPermissions}</DataTable.Head>
            <DataTable.Head>{text.columnStatus}</DataTable.Head>
            <DataTable.Head>{text.columnCreated}</DataTable.Head>
            <DataTable.Head>{text.columnLastUsed}</DataTable.Head>
            <DataTable.Head>{text.columnExpires}</DataTable.Head>
            <DataTable.Head>{text.columnActions}</DataTable.Head>
          </DataTable.Header>
          <DataTable.Body>
            {keys.isPending ? (
              <DataTable.Skeleton rows={4} />
            ) : failedRead(keys) ? (
              <DataTable.Empty>
                <ReadFailed read={keys} title={text.keysLoadFailed} className="w-full text-start" />
              </DataTable.Empty>
            ) : slice.items.length === 0 ? (
              <DataTable.Empty>{search.trim() ? text.noMatchingKey : text.noKeys}</DataTable.Empty>
            ) : (
              slice.items.map((apiKey) => (
                <DataTable.Row key={apiKey.id} data-key-name={apiKey.name}>
                  <DataTable.Cell>
                    <span className="flex flex-col">
                      <span className="font-medium">{apiKey.name}</span>
                      <span className="text-xs text-muted-foreground">{apiKey.description || '-'}</span>
                    </span>
                  </DataTable.Cell>
                  <DataTable.Cell>
                    <KeyCell apiKey={apiKey} />
                  </DataTable.Cell>
                  <DataTable.Cell>
                    <span className="flex flex-wrap gap-1">
                      {apiKey.permissions.map((permission) => (
                        <Badge key={permission} variant="secondary">
                          {text.permissions[permission]}
                        </Badge>
                      ))}
                    </span>
                  </DataTable.Cell>
                  <DataTable.Cell>
                    <StatusBadge status={apiKey.status} />
                  </DataTable.Cell>
                  <DataTable.Cell>{dateOrDash(apiKey.createdAt)}</DataTable.Cell>
                  <DataTable.Cell>{dateOrDash(apiKey.lastUsedAt)}</DataTable.Cell>
                  <DataTable.Cell>{dateOrDash(apiKey.expiresAt)}</DataTable.Cell>
                  <DataTable.Cell>
                    <Button variant="ghost" size="sm" disabled={apiKey.status !== 'active'} onClick={() => setRevoking(apiKey)}>
                      {text.revokeKey}
                    </Button>
                  </DataTable.Cell>
                </DataTable.Row>
              ))
            )}
          </DataTable.Body>
          <DataTable.Pagination page={slice.page} totalPages={slice.totalPages} total={slice.total} itemLabel={text.keyItemWord} onPageChange={setPage} />
        </DataTable>
      </div>
      <CreateKeyDialog open={creating} onOpenChange={setCreating} onCreated={setPlainKey} />
      <CreatedKeyDialog plainKey={plainKey} onClose={() => setPlainKey(null)} />
      <RevokeKeyDialog apiKey={revoking} onClose={() => setRevoking(null)} />
    </AccountPageLayout>
  );
}
