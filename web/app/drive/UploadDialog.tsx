// Adding files to the current folder: from the device (chooser or drop) or from a web address.
import { useRef, useState, type FormEvent } from 'react';
import { useDropzone } from 'react-dropzone';
import { GlobeIcon, MonitorIcon, UploadCloudIcon } from 'lucide-react';
import { Button } from '../kit/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../kit/dialog';
import { Input } from '../kit/input';
import { toast } from '../kit/toast/toaster';
import { fetchAddressAsFile, readImportAddress } from './import-address';
import { driveMessages as text } from './messages';
import { enqueueUploads } from './upload-queue';

export function queuedToast(count: number) {
  toast.success(count === 1 ? text.queuedOne : text.queuedMany(count));
}

export function UploadDialog({ open, onOpenChange, folderId }: { open: boolean; onOpenChange: (open: boolean) => void; folderId: string | null }) {
  const [address, setAddress] = useState('');
  const [fetching, setFetching] = useState(false);
  const addressField = useRef<HTMLInputElement>(null);
  const enqueue = (files: File[]) => {
    if (files.length === 0) return;
    enqueueUploads(files, folderId);
    queuedToast(files.length);
    onOpenChange(false);
  };
  const { getRootProps, getInputProps, open: choose } = useDropzone({ onDrop: enqueue, multiple: true, noClick: false, noKeyboard: false });

  const importAddress = async (event?: FormEvent) => {
    event?.preventDefault();
    if (fetching) return;
    const checked = readImportAddress(address);
    if (!checked.ok) {
      toast.error(checked.message);
      return;
    }
    setFetching(true);
    try {
      const file = await fetchAddressAsFile(checked.url);
      enqueueUploads([file], folderId);
      toast.success(text.queuedOne);
      setAddress('');
      onOpenChange(false);
    } catch (error) {
      console.error('Import from an address failed:', error instanceof Error ? error.name : 'unknown');
      toast.error(text.importFailed);
    } finally {
      setFetching(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="sm:max-w-lg">
        <DialogHeader>
          <DialogTitle>{text.uploadTitle}</DialogTitle>
          <DialogDescription>{text.uploadDescription}</DialogDescription>
        </DialogHeader>
        <div {...getRootProps({ className: 'flex cursor-pointer flex-col items-center gap-1 rounded-lg border-2 border-dashed p-6 text-center' })}>
          <input {...getInputProps()} data-testid="drive-upload-input" />
          <UploadCloudIcon className="size-8 text-muted-foreground" aria-hidden="true" />
          <p className="font-medium">{text.dropTitle}</p>
          <p className="text-xs text-muted-foreground">{text.dropNote}</p>
        </div>
        <div className="flex justify-center gap-8">
          <div className="flex flex-col items-center gap-1">
            <Button variant="outline" size="icon-lg" className="rounded-full" aria-label={text.chooseFromDevice} onClick={choose}>
              <MonitorIcon aria-hidden="true" />
            </Button>
            <span className="text-xs">{text.deviceCaption}</span>
          </div>
          <div className="flex flex-col items-center gap-1">
            <Button variant="outline" size="icon-lg" className="rounded-full" aria-label={text.importFromAddress} onClick={() => addressField.current?.focus()}>
              <GlobeIcon aria-hidden="true" />
            </Button>
            <span className="text-xs">{text.addressCaption}</span>
          </div>
        </div>
        <form onSubmit={importAddress} className="flex flex-col gap-2">
          <Input ref={addressField} dir="ltr" className="font-mono" aria-label={text.addressLabel} value={address} onChange={(event) => setAddress(event.target.value)} />
          <p className="text-xs text-muted-foreground">
            {text.corsNoteStart} <span dir="ltr">{text.corsNoteCode}</span> {text.corsNoteEnd}
          </p>
        </form>
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            {text.cancel}
          </Button>
          <Button variant="secondary" onClick={choose}>
            {text.chooseFiles}
          </Button>
          <Button disabled={address.trim() === '' || fetching} loading={fetching} onClick={() => void importAddress()}>
            {text.fetchAndUpload}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
