// An encrypted body: locked until the reader enters the sender's key, which is used in this page
// only and forgotten on "lock again" or when another message is chosen.
import { IconCopy, IconEye, IconEyeOff, IconLoader2, IconLock, IconLockOpen } from '@tabler/icons-react';
import { useState, type ClipboardEvent } from 'react';
import { toast } from 'sonner';
import { Button } from '../kit/button';
import { cn } from '../kit/cn';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../kit/dialog';
import { Textarea } from '../kit/textarea';
import { decryptMailBody, isValidMailKey } from './mail-crypto';
import { KeyFileButton } from './KeyFileButton';
import { MailBodyHtml } from './MailBodyHtml';
import { decryptMessages as text } from './messages';

const MASK_LIMIT = 60;

export const maskedDecryptKey = (key: string) => '•'.repeat(Math.min(key.length, MASK_LIMIT));

function keyMessage(key: string): string | null {
  return key && !isValidMailKey(key) ? text.invalidKey : null;
}

interface DecryptDialogProps {
  keyText: string;
  setKeyText: (key: string) => void;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  envelope: () => string;
  onDecrypted: (plain: string) => void;
}

function DecryptDialog({ keyText: key, setKeyText: setKey, open, onOpenChange, envelope, onDecrypted }: DecryptDialogProps) {
  const [message, setMessage] = useState<string | null>(() => keyMessage(key));
  const [revealed, setRevealed] = useState(false);
  const [running, setRunning] = useState(false);
  const enter = (value: string) => {
    setKey(value);
    setMessage(keyMessage(value));
  };
  const onPaste = (event: ClipboardEvent) => {
    event.preventDefault();
    enter(event.clipboardData.getData('text').trim());
  };
  const decrypt = async () => {
    const trimmed = key.trim();
    if (!trimmed) return setMessage(text.keyRequired);
    if (!isValidMailKey(trimmed)) return setMessage(text.invalidKey);
    setRunning(true);
    try {
      onDecrypted(await decryptMailBody(envelope(), trimmed));
      toast.success(text.decrypted);
      onOpenChange(false);
    } catch (error) {
      setMessage(error instanceof Error && error.message ? error.message : text.decryptFailed);
    } finally {
      setRunning(false);
    }
  };
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        if (running) return;
        if (!next) setMessage(null);
        onOpenChange(next);
      }}
    >
      <DialogContent dir="rtl">
        <DialogHeader>
          <DialogTitle>{text.dialogTitle}</DialogTitle>
          <DialogDescription>{text.dialogDescription}</DialogDescription>
        </DialogHeader>
        <p className="rounded-md bg-muted p-2 text-xs">{text.dialogNote}</p>
        <label className="text-sm font-medium" htmlFor="decrypt-key">
          {text.keyLabel}
        </label>
        <div className="flex items-start gap-1">
          <Textarea
            id="decrypt-key"
            dir="ltr"
            className={cn('min-h-20 font-mono text-xs', message ? 'border-destructive' : key && 'border-green-600')}
            placeholder={text.keyPlaceholder}
            readOnly={!revealed}
            value={revealed ? key : maskedDecryptKey(key)}
            onChange={(event) => revealed && enter(event.target.value)}
            onPaste={onPaste}
          />
          <div className="flex flex-col">
            <Button type="button" variant="ghost" size="icon-sm" title={revealed ? text.hide : text.reveal} aria-label={revealed ? text.hide : text.reveal} onClick={() => setRevealed(!revealed)}>
              {revealed ? <IconEyeOff aria-hidden="true" /> : <IconEye aria-hidden="true" />}
            </Button>
            <KeyFileButton onKey={enter} onError={setMessage} />
            {key && (
              <Button
                type="button"
                variant="ghost"
                size="icon-sm"
                title={text.copy}
                aria-label={text.copy}
                onClick={() => void navigator.clipboard.writeText(key).then(() => toast.success(text.copied))}
              >
                <IconCopy aria-hidden="true" />
              </Button>
            )}
          </div>
        </div>
        <p role="status" className={cn('text-xs', message ? 'text-destructive' : 'text-green-700')}>
          {message ?? (key ? text.validKey : '')}
        </p>
        <DialogFooter>
          <Button type="button" variant="outline" disabled={running} onClick={() => (setMessage(null), onOpenChange(false))}>
            {text.cancel}
          </Button>
          <Button type="button" disabled={!key || message !== null || running} onClick={() => void decrypt()}>
            {running ? (
              <>
                <IconLoader2 className="animate-spin" aria-hidden="true" />
                {text.decrypting}
              </>
            ) : (
              text.decrypt
            )}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

// The envelope is the display record's text (its body, else its excerpt), else the detail's body.
export function EncryptedBody({ envelope }: { envelope: () => string }) {
  const [plain, setPlain] = useState<string | null>(null);
  const [key, setKey] = useState('');
  const [dialogOpen, setDialogOpen] = useState(false);
  if (plain !== null) {
    return (
      <div className="flex flex-col gap-3">
        <div className="flex items-center justify-between rounded-md bg-green-50 p-2 text-sm text-green-800 dark:bg-green-950 dark:text-green-200">
          <span className="inline-flex items-center gap-1">
            <IconLockOpen className="size-4" aria-hidden="true" />
            {text.decryptedBand}
          </span>
          <Button type="button" size="sm" variant="outline" onClick={() => (setPlain(null), setKey(''))}>
            {text.lockAgain}
          </Button>
        </div>
        <MailBodyHtml html={plain} />
      </div>
    );
  }
  return (
    <div className="flex flex-col items-center gap-2 rounded-lg border p-6 text-center">
      <IconLock className="size-8 text-amber-600" aria-hidden="true" />
      <p className="font-bold">{text.lockedTitle}</p>
      <p className="text-sm">{text.lockedText}</p>
      <p className="text-xs text-muted-foreground">{text.lockedNote}</p>
      <Button type="button" onClick={() => setDialogOpen(true)}>
        {text.open}
      </Button>
      {dialogOpen && <DecryptDialog keyText={key} setKeyText={setKey} open onOpenChange={setDialogOpen} envelope={envelope} onDecrypted={setPlain} />}
    </div>
  );
}
