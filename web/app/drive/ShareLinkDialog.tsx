// A one-time download link: requested when the dialog opens, shown with its expiry and copied on request.
import { useEffect, useState } from 'react';
import { Loader2Icon } from 'lucide-react';
import { apiErrorMessage } from '../api/api-errors';
import { Button } from '../kit/button';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '../kit/dialog';
import { Input } from '../kit/input';
import { toast } from '../kit/toast/toaster';
import { formatFaDateTime } from '../format/dates';
import type { DriveNode } from './contracts';
import { createDriveShareLink } from './endpoints';
import { driveMessages as text } from './messages';

export function ShareLinkDialog({ node, onOpenChange }: { node: DriveNode | null; onOpenChange: (open: boolean) => void }) {
  const [link, setLink] = useState<{ url: string; expiresAt: string } | null>(null);
  useEffect(() => {
    setLink(null);
    if (!node) return;
    let live = true;
    createDriveShareLink.request(node.id).then(
      (answer) => live && setLink(answer),
      (error: unknown) => {
        if (!live) return;
        toast.error(apiErrorMessage(error));
        onOpenChange(false);
      },
    );
    return () => {
      live = false;
    };
  }, [node, onOpenChange]);

  const copy = () => {
    if (!link) return;
    navigator.clipboard.writeText(link.url).then(() => toast.success(text.copied), () => undefined);
  };

  return (
    <Dialog open={node !== null} onOpenChange={onOpenChange}>
      <DialogContent className="sm:max-w-lg">
        <DialogHeader>
          <DialogTitle>{text.shareTitle}</DialogTitle>
          <DialogDescription className="sr-only">{node?.name}</DialogDescription>
        </DialogHeader>
        {link ? (
          <div className="flex flex-col gap-3">
            <p className="text-sm">
              {text.shareNote} {formatFaDateTime(link.expiresAt) || text.noValue}
            </p>
            <div className="flex gap-2">
              <Input readOnly dir="ltr" value={link.url} aria-label={text.shareTitle} className="font-mono" onFocus={(event) => event.target.select()} />
              <Button onClick={copy}>{text.copyLink}</Button>
            </div>
          </div>
        ) : (
          <div role="status" aria-label={text.shareLoading} className="flex justify-center p-6">
            <Loader2Icon className="size-6 animate-spin" aria-hidden="true" />
          </div>
        )}
      </DialogContent>
    </Dialog>
  );
}
