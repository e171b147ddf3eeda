// The send dialog for files from the picker, a paste or a drop: each file as media or as a file,
// a caption, and the remembered choice.
import { EllipsisVerticalIcon, FileIcon, MusicIcon, VideoIcon, XIcon } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { FileSizeText } from '../../kit/file-size-text';
import { toPersianDigits } from '../../format/digits';
import { Button } from '../../kit/button';
import { Checkbox } from '../../kit/checkbox';
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from '../../kit/dialog';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../../kit/dropdown-menu';
import { composerMessages as text } from '../messages';
import { EmojiPickerPopover } from './EmojiPickerPopover';
import type { AttachIntent } from './prepare';
import { dialogTitleKey, hasMediaForm, mediaChoice, readSendAsDocument, rememberSendAsDocument, type SendChoice } from './send-dialog-rules';

interface DialogItem {
  id: number;
  file: File;
  choice: SendChoice;
  preview: string | null;
}

export interface AttachmentPasteModalProps {
  open: boolean;
  files: readonly File[];
  onClose: () => void;
  onConfirm: (items: { file: File; intent: AttachIntent }[], caption: string) => void;
}

let nextId = 1;

const makeItem = (file: File, asFile: boolean): DialogItem => ({
  id: nextId++,
  file,
  choice: asFile ? 'file' : mediaChoice(file),
  preview: file.type.startsWith('image/') || file.type.startsWith('video/') ? URL.createObjectURL(file) : null,
});

const isVisual = (item: DialogItem) => item.choice === 'photo' || item.choice === 'video';

export function AttachmentPasteModal({ open, files, onClose, onConfirm }: AttachmentPasteModalProps) {
  const [items, setItems] = useState<DialogItem[]>([]);
  const [caption, setCaption] = useState('');
  const [remember, setRemember] = useState(false);
  const addInput = useRef<HTMLInputElement>(null);
  const caret = useRef<HTMLTextAreaElement>(null);

  useEffect(() => {
    if (!open) return;
    const asFile = readSendAsDocument();
    setItems(files.map((file) => makeItem(file, asFile)));
    setCaption('');
    setRemember(asFile);
  }, [open, files]);

  const previews = useRef<string[]>([]);
  previews.current = items.flatMap((item) => (item.preview ? [item.preview] : []));
  useEffect(() => {
    if (!open) previews.current.forEach((address) => URL.revokeObjectURL(address));
  }, [open]);

  const anyMedia = items.some((item) => hasMediaForm(item.file));
  const allFiles = items.length > 0 && items.every((item) => item.choice === 'file');
  const titleKey = dialogTitleKey(items.map((item) => item.choice));
  const title = titleKey === 'many' ? text.dialogTitleMany(toPersianDigits(items.length)) : (text.dialogTitle[titleKey] ?? text.dialogTitle.none);

  const setAll = (asFile: boolean) => setItems((current) => current.map((item) => ({ ...item, choice: asFile ? 'file' : mediaChoice(item.file) })));
  const toggle = (id: number) =>
    setItems((current) => current.map((item) => (item.id === id ? { ...item, choice: item.choice === 'file' ? mediaChoice(item.file) : 'file' } : item)));
  const drop = (id: number) =>
    setItems((current) => {
      const gone = current.find((item) => item.id === id);
      if (gone?.preview) URL.revokeObjectURL(gone.preview);
      return current.filter((item) => item.id !== id);
    });

  const confirm = () => {
    if (!items.length) return;
    rememberSendAsDocument(remember, allFiles);
    onConfirm(
      items.map((item) => ({ file: item.file, intent: item.choice })),
      caption,
    );
  };

  const visual = items.filter(isVisual);
  const rows = items.filter((item) => !isVisual(item));

  const menu = (item: DialogItem) => (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <Button type="button" size="icon-sm" variant="ghost" aria-label={text.itemMenu}>
          <EllipsisVerticalIcon />
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent>
        {hasMediaForm(item.file) && <DropdownMenuItem onSelect={() => toggle(item.id)}>{item.choice === 'file' ? text.sendAsMedia : text.sendAsFile}</DropdownMenuItem>}
        <DropdownMenuItem variant="destructive" onSelect={() => drop(item.id)}>
          {text.remove}
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );

  const tileWidth = useMemo(() => (visual.length === 1 ? 'basis-full' : visual.length === 2 ? 'basis-1/2' : ''), [visual.length]);

  return (
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogContent dir="rtl" className="max-w-md" data-slot="attachment-send-dialog" onOpenAutoFocus={(event) => event.preventDefault()}>
        <DialogHeader className="flex-row items-center justify-between">
          <DialogTitle>{title}</DialogTitle>
          <DropdownMenu>
            <DropdownMenuTrigger asChild>
              <Button type="button" size="icon-sm" variant="ghost" aria-label={text.itemMenu}>
                <EllipsisVerticalIcon />
              </Button>
            </DropdownMenuTrigger>
            <DropdownMenuContent>
              {anyMedia && <DropdownMenuItem onSelect={() => setAll(!allFiles)}>{allFiles ? text.sendAsMedia : text.sendAsFile}</DropdownMenuItem>}
              <DropdownMenuItem onSelect={() => addInput.current?.click()}>{text.addFile}</DropdownMenuItem>
              <DropdownMenuItem variant="destructive" onSelect={onClose}>
                {text.removeAll}
              </DropdownMenuItem>
            </DropdownMenuContent>
          </DropdownMenu>
        </DialogHeader>
        <input
          ref={addInput}
          type="file"
          multiple
          hidden
          onChange={(event) => {
            const added = [...(event.target.files ?? [])];
            setItems((current) => [...current, ...added.map((file) => makeItem(file, current.length > 0 && current.every((item) => item.choice === 'file')))]);
            event.target.value = '';
          }}
        />
        <div className="flex max-h-[50vh] flex-col gap-2 overflow-y-auto">
          {visual.length > 0 && (
            <div className="flex flex-wrap gap-1">
              {visual.map((item, index) => (
                <div
                  key={item.id}
                  data-slot="send-tile"
                  className={`relative overflow-hidden rounded-md bg-muted ${tileWidth || (index === 0 ? 'basis-full' : 'basis-[calc(33.333%-0.25rem)]')}`}
                >
                  {item.choice === 'photo' && item.preview ? (
                    <img src={item.preview} alt={item.file.name} className="max-h-64 w-full object-cover" />
                  ) : (
                    <div className="flex h-32 items-center justify-center">
                      <VideoIcon />
                    </div>
                  )}
                  <div className="absolute top-1 left-1 flex gap-1 rounded bg-background/80">
                    {menu(item)}
                    <Button type="button" size="icon-sm" variant="ghost" aria-label={`${text.remove} ${item.file.name}`} onClick={() => drop(item.id)}>
                      <XIcon />
                    </Button>
                  </div>
                </div>
              ))}
            </div>
          )}
          {rows.map((item) => (
            <div key={item.id} data-slot="send-row" className="flex items-center gap-2 rounded-md border p-2">
              {item.preview && item.file.type.startsWith('image/') ? (
                <img src={item.preview} alt="" className="size-10 rounded object-cover" />
              ) : item.choice === 'audio' ? (
                <MusicIcon className="size-8" />
              ) : (
                <FileIcon className="size-8" />
              )}
              <div className="min-w-0 flex-1">
                <div className="truncate text-sm">{item.file.name}</div>
                <div className="text-xs text-muted-foreground">
                  <FileSizeText bytes={item.file.size} />
                  {item.choice === 'audio' ? text.music : ''}
                </div>
              </div>
              {menu(item)}
            </div>
          ))}
        </div>
        {anyMedia && (
          <div className="flex flex-col gap-2 text-sm">
            <label className="flex items-center gap-2">
              <Checkbox checked={allFiles} onCheckedChange={(checked) => setAll(checked === true)} />
              {text.sendAsFile}
            </label>
            <label className="flex items-center gap-2">
              <Checkbox checked={remember} onCheckedChange={(checked) => setRemember(checked === true)} />
              {text.rememberChoice}
            </label>
          </div>
        )}
        <div className="flex items-end gap-1">
          <textarea
            ref={caret}
            rows={1}
            value={caption}
            placeholder={text.caption}
            aria-label={text.caption}
            onChange={(event) => setCaption(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter' && !event.shiftKey) {
                event.preventDefault();
                confirm();
              }
            }}
            className="field-sizing-content max-h-28 min-h-9 flex-1 resize-none rounded-md border bg-transparent px-3 py-2 text-sm outline-none"
          />
          <EmojiPickerPopover
            onPick={(emoji) => {
              const field = caret.current;
              const at = field?.selectionStart ?? caption.length;
              setCaption(caption.slice(0, at) + emoji + caption.slice(field?.selectionEnd ?? at));
            }}
          />
        </div>
        <DialogFooter className="gap-2">
          <Button type="button" variant="outline" onClick={() => addInput.current?.click()}>
            {text.add}
          </Button>
          <Button type="button" variant="ghost" onClick={onClose}>
            {text.cancel}
          </Button>
          <Button type="button" autoFocus disabled={!items.length} onClick={confirm} data-slot="send-dialog-send">
            {text.send}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
