// A composer's attachments: uploading rows, image thumbnails that zoom, other files with a
// download link when their address is known.
import { IconLoader2, IconX } from '@tabler/icons-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import Zoom from 'react-medium-image-zoom';
import 'react-medium-image-zoom/dist/styles.css';
import { FileTypeIcon, isImageFile } from '../../drive/transfers/file-type-icon';
import { Badge } from '../../kit/badge';
import { Button } from '../../kit/button';
import { FileSizeText } from '../../kit/file-size-text';
import { readAttachmentAddress } from '../mail-endpoints';
import type { AttachmentItem } from './attachment-items';
import { composeMessages as text } from './messages';

const IMAGE_NAME = /\.(png|jpe?g|gif|webp|bmp|tiff?)$/i;
const isImage = (item: AttachmentItem) => isImageFile({ type: item.mimeType }) || IMAGE_NAME.test(item.name);

// Object addresses live as long as their row keeps its file and has no address of its own.
function useObjectAddresses(items: readonly AttachmentItem[]) {
  const made = useRef(new Map<string, { file: File; address: string }>());
  const addresses = useMemo(() => {
    const next = new Map<string, string>();
    for (const item of items) {
      if (item.url || !item.localFile || !isImage(item)) continue;
      const known = made.current.get(item.id);
      if (known?.file === item.localFile) next.set(item.id, known.address);
      else {
        if (known) URL.revokeObjectURL(known.address);
        const address = URL.createObjectURL(item.localFile);
        made.current.set(item.id, { file: item.localFile, address });
        next.set(item.id, address);
      }
    }
    for (const [id, { address }] of made.current) {
      if (next.has(id)) continue;
      URL.revokeObjectURL(address);
      made.current.delete(id);
    }
    return next;
  }, [items]);
  useEffect(() => {
    const all = made.current;
    return () => {
      for (const { address } of all.values()) URL.revokeObjectURL(address);
      all.clear();
    };
  }, []);
  return addresses;
}

// An uploaded file's address expires (a row restored from the local copy keeps an old one), so a
// fresh one is asked for when the row is used; the stored one is the fallback.
async function freshAddress(item: AttachmentItem): Promise<string | undefined> {
  if (item.uploading || (item.localFile && !item.url)) return item.url;
  try {
    return (await readAttachmentAddress.request(item.id)).url;
  } catch {
    return item.url;
  }
}

async function download(item: AttachmentItem) {
  const url = await freshAddress(item);
  if (!url) return;
  const link = document.createElement('a');
  link.href = url;
  link.download = item.name;
  link.target = '_blank';
  link.rel = 'noopener noreferrer';
  document.body.append(link);
  link.click();
  link.remove();
}

// A picture whose address failed asks once for a fresh one.
function Thumbnail({ item, address }: { item: AttachmentItem; address: string }) {
  const [renewed, setRenewed] = useState<{ from: string; to: string } | null>(null);
  const asked = useRef<string | null>(null);
  const shown = renewed?.from === address ? renewed.to : address;
  const failed = () => {
    if (!item.url || asked.current === address) return;
    asked.current = address;
    void freshAddress(item).then((to) => to && to !== address && setRenewed({ from: address, to }));
  };
  return <img src={shown} alt={item.name} onError={failed} className="size-16 rounded object-cover" />;
}

export function MailAttachmentList({ attachments, onRemove, showRemove = true }: { attachments: readonly AttachmentItem[]; onRemove: (id: string) => void; showRemove?: boolean }) {
  const addresses = useObjectAddresses(attachments);
  if (attachments.length === 0) return null;
  return (
    <ul className="flex flex-col gap-2" aria-label={text.attachments}>
      {attachments.map((item) => {
        const address = item.url ?? addresses.get(item.id);
        return (
          <li key={item.id} className="group flex items-center gap-2 rounded-md border p-2" data-testid="mail-attachment" data-uploading={item.uploading}>
            {item.uploading ? (
              <IconLoader2 className="size-5 animate-spin" aria-hidden="true" />
            ) : isImage(item) && address ? (
              <Zoom>
                <Thumbnail item={item} address={address} />
              </Zoom>
            ) : (
              <FileTypeIcon file={{ type: item.mimeType, name: item.name }} className="size-5" />
            )}
            <span className="flex min-w-0 flex-1 flex-col">
              {/* A name takes its own direction, so it is cut at its end (a Latin one at the right), and
                  stays on the right edge of the row like the rest of the page. */}
              <span dir="auto" className="truncate text-right text-sm">
                {item.name}
              </span>
              {item.uploading ? (
                <span className="text-xs text-muted-foreground">{text.uploading}</span>
              ) : (
                <span className="flex items-center gap-2 text-xs text-muted-foreground">
                  <Badge variant="secondary">
                    <FileSizeText bytes={item.sizeBytes} />
                  </Badge>
                  {isImage(item) && address ? text.clickToZoom : item.url && (
                    <button type="button" className="underline" onClick={() => void download(item)}>
                      {text.download}
                    </button>
                  )}
                </span>
              )}
            </span>
            {showRemove && (
              <Button
                type="button"
                variant="ghost"
                size="icon-sm"
                className="opacity-0 group-hover:opacity-100 focus-visible:opacity-100"
                aria-label={text.removeAttachment(item.name)}
                disabled={item.uploading}
                onClick={() => onRemove(item.id)}
              >
                <IconX aria-hidden="true" />
              </Button>
            )}
          </li>
        );
      })}
    </ul>
  );
}
