// The encryption-key page (/account/encryption-keys): the explanation, the key's state, and the
// dialogs that make and delete it.
import { IconCheck, IconCopy, IconEye, IconEyeOff, IconLoader2, IconLock, IconLockOpen, IconShieldLock } from '@tabler/icons-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { toast } from 'sonner';
import { Button } from '../kit/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../kit/dialog';
import { Tooltip, TooltipContent, TooltipTrigger } from '../kit/tooltip';
import { AccountPageLayout } from '../profile/AccountPageLayout';
import { useDeleteEncryptionKey, useEncryptionKey } from './encryption-key-queries';
import { EncryptionExplainer } from './EncryptionExplainer';
import { KeyDialog } from './KeyDialog';
import { maskKey } from './key-mask';
import { keyPageMessages as text } from './messages';

const COPIED_SHOWN_MS = 2000;

function Card({ title, children, tone = 'default' }: { title: string; children: ReactNode; tone?: 'default' | 'danger' }) {
  return (
    <section className={tone === 'danger' ? 'rounded-lg border border-destructive/50 p-4' : 'rounded-lg border p-4'} aria-label={title}>
      <h3 className={tone === 'danger' ? 'mb-2 font-bold text-destructive' : 'mb-2 font-bold'}>{title}</h3>
      <div className="flex flex-col gap-2 text-sm">{children}</div>
    </section>
  );
}

function PublicKeyCard({ keyText, revealed, onReveal }: { keyText: string; revealed: boolean; onReveal: () => void }) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);
  const copy = async () => {
    await navigator.clipboard.writeText(keyText);
    toast.success(text.publicCopied);
    setCopied(true);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_SHOWN_MS);
  };
  return (
    <Card title={text.publicKey}>
      <div className="flex items-center gap-1">
        <code dir="ltr" className="flex-1 rounded bg-muted p-2 text-xs break-all" data-testid="stored-public-key">
          {revealed ? keyText : maskKey(keyText)}
        </code>
        <Tooltip>
          <TooltipTrigger asChild>
            <Button type="button" variant="ghost" size="icon-sm" aria-label={revealed ? text.hidePublic : text.revealPublic} onClick={onReveal}>
              {revealed ? <IconEyeOff aria-hidden="true" /> : <IconEye aria-hidden="true" />}
            </Button>
          </TooltipTrigger>
          <TooltipContent>{revealed ? text.hideTip : text.revealTip}</TooltipContent>
        </Tooltip>
        <Tooltip>
          <TooltipTrigger asChild>
            <Button type="button" variant="ghost" size="icon-sm" aria-label={text.copyPublic} onClick={() => void copy()}>
              {copied ? <IconCheck aria-hidden="true" /> : <IconCopy aria-hidden="true" />}
            </Button>
          </TooltipTrigger>
          <TooltipContent>{text.copyTip}</TooltipContent>
        </Tooltip>
      </div>
      <p className="text-muted-foreground">{text.shareText}</p>
    </Card>
  );
}

function DeleteDialog({ open, onOpenChange, onDeleted }: { open: boolean; onOpenChange: (open: boolean) => void; onDeleted: () => void }) {
  const remove = useDeleteEncryptionKey();
  const confirm = async () => {
    try {
      await remove.mutateAsync({});
      onOpenChange(false);
      onDeleted();
      toast.success(text.deleted);
    } catch {
      toast.error(text.deleteFailed);
    }
  };
  return (
    <Dialog open={open} onOpenChange={(next) => !remove.isPending && onOpenChange(next)}>
      <DialogContent dir="rtl">
        <DialogHeader>
          <DialogTitle>{text.deleteTitle}</DialogTitle>
          <DialogDescription>{text.deleteLine1}</DialogDescription>
        </DialogHeader>
        <p className="text-sm">{text.deleteLine2}</p>
        <DialogFooter>
          <Button type="button" variant="outline" disabled={remove.isPending} onClick={() => onOpenChange(false)}>
            {text.cancel}
          </Button>
          <Button type="button" variant="destructive" loading={remove.isPending} onClick={() => void confirm()}>
            {text.deleteKeys}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

export default function EncryptionKeysPage() {
  const stored = useEncryptionKey();
  const keyText = stored.data?.encryptionPublicKey ?? null;
  const [revealed, setRevealed] = useState(false);
  // Whether the dialog replaces a key is fixed when it opens: storing the new key must not retitle it.
  const [keyDialog, setKeyDialog] = useState<{ open: boolean; regenerating: boolean }>({ open: false, regenerating: false });
  const openKeyDialog = () => setKeyDialog({ open: true, regenerating: keyText !== null });
  const [deleteOpen, setDeleteOpen] = useState(false);
  return (
    <AccountPageLayout>
      <div className="grid gap-4 p-4 md:grid-cols-2 md:p-6">
        <EncryptionExplainer active={keyText !== null} />
        <section className="flex flex-col gap-4" aria-label={text.settings}>
          <h2 className="text-lg font-bold">{text.settings}</h2>
          {stored.isLoading ? (
            <p className="flex items-center gap-2 text-sm" role="status">
              <IconLoader2 className="size-4 animate-spin" aria-hidden="true" />
              {text.loading}
            </p>
          ) : (
            <>
              <div className="flex items-center gap-3 rounded-lg border p-4" data-testid="encryption-status">
                {keyText ? <IconLock className="size-6 text-green-600" aria-hidden="true" /> : <IconLockOpen className="size-6 text-muted-foreground" aria-hidden="true" />}
                <div>
                  <p className="font-bold">{keyText ? text.activeTitle : text.inactiveTitle}</p>
                  <p className="text-sm text-muted-foreground">{keyText ? text.activeText : text.inactiveText}</p>
                </div>
              </div>
              {keyText === null && (
                <Button type="button" onClick={openKeyDialog}>
                  <IconShieldLock aria-hidden="true" />
                  {text.activate}
                </Button>
              )}
              {keyText !== null && (
                <>
                  <PublicKeyCard keyText={keyText} revealed={revealed} onReveal={() => setRevealed(!revealed)} />
                  <Card title={text.privateKey}>
                    <p>{text.privateUse}</p>
                    <p>{text.privateStored}</p>
                    <p>{text.privateCompose}</p>
                  </Card>
                </>
              )}
              {keyText === null && (
                <Card title={text.aboutPrivate}>
                  <p>{text.aboutPrivateText}</p>
                </Card>
              )}
              <Card title={text.keepSafe}>
                <p>{text.keepSafeText}</p>
              </Card>
              {keyText !== null && (
                <Card title={text.dangerZone} tone="danger">
                  <p>{text.dangerText}</p>
                  <div className="flex gap-2">
                    <Button type="button" variant="outline" onClick={openKeyDialog}>
                      {text.regenerate}
                    </Button>
                    <Button type="button" variant="destructive" onClick={() => setDeleteOpen(true)}>
                      {text.deleteKeys}
                    </Button>
                  </div>
                </Card>
              )}
            </>
          )}
        </section>
      </div>
      <KeyDialog open={keyDialog.open} onOpenChange={(open) => setKeyDialog((current) => ({ ...current, open }))} regenerating={keyDialog.regenerating} />
      <DeleteDialog open={deleteOpen} onOpenChange={setDeleteOpen} onDeleted={() => setRevealed(false)} />
    </AccountPageLayout>
  );
}
