// Making a key: generate, download the key file, then store it on the service.
import { IconCheck, IconLoader2 } from '@tabler/icons-react';
import { useState } from 'react';
import { toast } from 'sonner';
import { toPersianDigits } from '../format/digits';
import { Button } from '../kit/button';
import { cn } from '../kit/cn';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../kit/dialog';
import { useStoreEncryptionKey } from './encryption-key-queries';
import { maskKey } from './key-mask';
import { downloadKeyFile, generateMailKey, isValidMailKey, KEY_FILE_NAME, type MailKeyPair } from './mail-crypto';
import { keyPageMessages as text } from './messages';

type Step = 'idle' | 'generating' | 'download' | 'done';
const STEPS: Step[] = ['idle', 'generating', 'download', 'done'];
const STEP_LABELS = [text.stepStart, text.stepGenerate, text.stepDownload, text.stepStore];

function StepBar({ step }: { step: Step }) {
  const current = STEPS.indexOf(step);
  return (
    <ol className="flex justify-between gap-2" aria-label={text.dialogTitle}>
      {STEP_LABELS.map((label, index) => {
        const passed = index < current || step === 'done';
        const here = index === current && step !== 'done';
        return (
          <li key={label} className="flex flex-col items-center gap-1 text-xs" aria-current={here ? 'step' : undefined}>
            <span className={cn('flex size-6 items-center justify-center rounded-full border', here && 'border-primary bg-primary text-primary-foreground', passed && 'bg-green-600 text-white')}>
              {passed ? <IconCheck className="size-4" aria-hidden="true" /> : toPersianDigits(index + 1)}
            </span>
            <span className={cn(here && 'font-bold')}>{label}</span>
          </li>
        );
      })}
    </ol>
  );
}

export function KeyDialog({ open, onOpenChange, regenerating }: { open: boolean; onOpenChange: (open: boolean) => void; regenerating: boolean }) {
  const [step, setStep] = useState<Step>('idle');
  const [keys, setKeys] = useState<MailKeyPair | null>(null);
  const [downloaded, setDownloaded] = useState(false);
  const store = useStoreEncryptionKey();

  const close = () => {
    setStep('idle');
    setKeys(null);
    setDownloaded(false);
    onOpenChange(false);
  };
  const generate = async () => {
    setStep('generating');
    try {
      setKeys(await generateMailKey());
      setStep('download');
    } catch {
      toast.error(text.generateFailed);
      setStep('idle');
    }
  };
  const save = async () => {
    if (!keys || !isValidMailKey(keys.publicKey)) return void toast.error(text.generatedInvalid);
    try {
      await store.mutateAsync({ data: { encryptionPublicKey: keys.publicKey } });
      setStep('done');
      toast.success(text.stored);
    } catch {
      toast.error(text.storeFailed);
    }
  };

  return (
    <Dialog open={open} onOpenChange={(next) => (next ? onOpenChange(true) : step !== 'generating' && close())}>
      <DialogContent dir="rtl">
        <DialogHeader>
          <DialogTitle>{regenerating ? text.dialogTitleRegenerate : text.dialogTitle}</DialogTitle>
          <DialogDescription>{text.dialogDescription}</DialogDescription>
        </DialogHeader>
        <StepBar step={step} />
        {step === 'idle' && (
          <>
            <p className="text-sm">{text.idleText}</p>
            <DialogFooter>
              <Button type="button" variant="outline" onClick={close}>
                {text.cancel}
              </Button>
              <Button type="button" onClick={() => void generate()}>
                {text.startGenerating}
              </Button>
            </DialogFooter>
          </>
        )}
        {step === 'generating' && (
          <p className="flex items-center gap-2 text-sm" role="status">
            <IconLoader2 className="size-4 animate-spin" aria-hidden="true" />
            {text.generating}
          </p>
        )}
        {step === 'download' && keys && (
          <>
            <p className="font-bold">{text.downloadTitle}</p>
            <p className="text-sm">{text.downloadText}</p>
            <code dir="ltr" className="block rounded bg-muted p-2 text-xs break-all" data-testid="generated-private-key">
              {maskKey(keys.privateKey)}
            </code>
            <p className="text-sm font-medium">{text.publicStoredLabel}</p>
            <code dir="ltr" className="block rounded bg-muted p-2 text-xs break-all">
              {keys.publicKey}
            </code>
            <Button
              type="button"
              variant="outline"
              onClick={() => {
                downloadKeyFile(keys.privateKey, KEY_FILE_NAME);
                setDownloaded(true);
              }}
            >
              {downloaded ? text.downloadAgain : text.download}
            </Button>
            {!downloaded && <p className="text-xs text-muted-foreground">{text.storeLineFirst}</p>}
            <DialogFooter>
              <Button type="button" variant="outline" onClick={close}>
                {text.cancel}
              </Button>
              <Button type="button" disabled={!downloaded || store.isPending} loading={store.isPending} title={downloaded ? undefined : text.storeTitleFirst} onClick={() => void save()}>
                {text.store}
              </Button>
            </DialogFooter>
          </>
        )}
        {step === 'done' && (
          <>
            <p className="font-bold">{text.doneTitle}</p>
            <p className="text-sm">{text.doneText}</p>
            <DialogFooter>
              <Button type="button" onClick={close}>
                {text.close}
              </Button>
            </DialogFooter>
          </>
        )}
      </DialogContent>
    </Dialog>
  );
}
