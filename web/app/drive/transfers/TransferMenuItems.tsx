// Menu entries of a transfer: blocked entries stay in the menu with their reason beneath.
import { useId, type ReactNode } from 'react';
import { Loader2Icon, MailIcon, MessageSquareIcon } from 'lucide-react';
import { cn } from '../../kit/cn';
import type { DriveNode } from '../contracts';
import { driveMessages } from '../messages';
import { mimeTypeOf } from '../categories';
import { MENU_PARTS, type MenuKind } from '../menu-parts';
import { destinationCompatibility } from './compatibility';
import { transferMessages as text } from './messages';

export interface TransferActionMenuItemProps {
  menu: MenuKind;
  label: string;
  icon: ReactNode;
  reason?: string;
  disabled?: boolean;
  loading?: boolean;
  className?: string;
  onSelect: () => void;
}

export function TransferActionMenuItem({ menu, label, icon, reason, disabled, loading, className, onSelect }: TransferActionMenuItemProps) {
  const { Item } = MENU_PARTS[menu];
  const reasonId = useId();
  const blocked = Boolean(disabled || reason || loading);
  return (
    <Item
      className={cn(blocked && 'opacity-50', className)}
      aria-disabled={blocked || undefined}
      aria-describedby={reason ? reasonId : undefined}
      onSelect={(event) => {
        if (blocked) {
          event.preventDefault();
          return;
        }
        onSelect();
      }}
    >
      {loading ? <Loader2Icon className="size-4 animate-spin" aria-hidden="true" /> : icon}
      <span className="flex flex-col">
        <span>{label}</span>
        {reason && (
          <span id={reasonId} className="text-xs text-muted-foreground">
            {reason}
          </span>
        )}
      </span>
    </Item>
  );
}

export interface DriveTransferMenuItemsProps {
  menu: MenuKind;
  node: DriveNode;
  online: boolean;
  onSendToChat: (node: DriveNode) => void;
  onSendToMail?: (node: DriveNode) => void;
  mailImporting?: boolean;
}

function reasonFor(node: DriveNode, destination: 'chat' | 'mail', online: boolean): string | undefined {
  const compatibility = destinationCompatibility({ sizeBytes: node.sizeBytes, mimeType: mimeTypeOf(node) }, destination);
  if (!compatibility.enabled) return compatibility.reason;
  return online ? undefined : text.offline;
}

export function DriveTransferMenuItems({ menu, node, online, onSendToChat, onSendToMail, mailImporting = false }: DriveTransferMenuItemsProps) {
  return (
    <>
      <TransferActionMenuItem
        menu={menu}
        label={driveMessages.sendToChat}
        icon={<MessageSquareIcon className="size-4" aria-hidden="true" />}
        reason={reasonFor(node, 'chat', online)}
        onSelect={() => onSendToChat(node)}
      />
      {onSendToMail && (
        <TransferActionMenuItem
          menu={menu}
          label={driveMessages.sendToMail}
          icon={<MailIcon className="size-4" aria-hidden="true" />}
          reason={reasonFor(node, 'mail', online)}
          loading={mailImporting}
          onSelect={() => onSendToMail(node)}
        />
      )}
    </>
  );
}
