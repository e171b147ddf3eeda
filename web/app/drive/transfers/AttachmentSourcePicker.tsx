// The composers' attach button: files from the computer, or copies of files from my space.
import { useRef, useState, type ReactNode } from 'react';
import { PaperclipIcon } from 'lucide-react';
import { Button } from '../../kit/button';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../../kit/dropdown-menu';
import type { DriveNode, TransferDestination } from '../contracts';
import { transferMessages as text } from './messages';
import { MySpacePickerDialog } from './MySpacePickerDialog';

export interface AttachmentSourcePickerProps {
  destination: TransferDestination;
  onUploadFiles: (files: File[]) => void;
  onMySpaceFiles: (nodes: DriveNode[]) => Promise<void>;
  maxSelection: number;
  accept?: string;
  disabled?: boolean;
  compact?: boolean;
  trigger?: ReactNode;
}

export function AttachmentSourcePicker({ destination, onUploadFiles, onMySpaceFiles, maxSelection, accept = '*/*', disabled = false, compact = false, trigger }: AttachmentSourcePickerProps) {
  const input = useRef<HTMLInputElement>(null);
  const [picking, setPicking] = useState(false);
  const blocked = disabled || maxSelection <= 0;
  const button = trigger ?? (
    <Button type="button" variant="outline" size={compact ? 'icon' : 'default'} className={compact ? 'rounded-full' : undefined} aria-label={text.addAttachment} disabled={blocked}>
      <PaperclipIcon aria-hidden="true" />
      {!compact && text.addAttachment}
    </Button>
  );
  return (
    <>
      <DropdownMenu dir="rtl">
        <DropdownMenuTrigger asChild disabled={blocked}>
          {button}
        </DropdownMenuTrigger>
        <DropdownMenuContent side="top" align="start">
          <DropdownMenuItem onSelect={() => setPicking(true)}>{text.fromMySpace}</DropdownMenuItem>
          <DropdownMenuItem onSelect={() => input.current?.click()}>{text.fromComputer}</DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
      <input
        ref={input}
        type="file"
        multiple
        hidden
        accept={accept}
        aria-label={text.chooseFromComputer}
        onChange={(event) => {
          const files = Array.from(event.target.files ?? []).slice(0, Math.max(0, maxSelection));
          event.target.value = '';
          if (files.length > 0) onUploadFiles(files);
        }}
      />
      <MySpacePickerDialog open={picking} onOpenChange={setPicking} destination={destination} maxSelection={maxSelection} onConfirm={onMySpaceFiles} />
    </>
  );
}
