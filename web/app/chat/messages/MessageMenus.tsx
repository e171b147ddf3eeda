// The actions on a message: a hover menu beside the bubble and a context menu on right click.
import { CopyIcon, CornerUpLeftIcon, DownloadIcon, ForwardIcon, MoreHorizontalIcon, PencilIcon, PinIcon, PinOffIcon, BookmarkIcon, SquareCheckIcon, Trash2Icon } from 'lucide-react';
import { useCallback, useState, type ReactNode } from 'react';
import type { ChatAttachment, ChatMessage } from '../../contracts/chat';
import { SaveToMySpaceMenuItem } from '../../drive/transfers/save-to-my-space-action';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../../kit/dropdown-menu';
import { toast } from '../../kit/toast/toaster';
import { htmlFragmentText } from '../../rich-text/text';
import { downloadAttachment } from '../attachments/AttachmentDownloadButton';
import { reactionOf } from '../message-rules';
import { messageListMessages as text } from '../messages';
import type { MessageActions } from './message-actions';
import { copyToClipboard } from './MessageBody';
import { contextMenuActions, downloadTargets, hoverMenuActions, saveableAttachments, type MenuAction } from './menu-items';
import { HorizontalReactionStrip, VerticalReactionStrip } from './ReactionStrip';

export interface MenuProps {
  message: ChatMessage;
  own: boolean;
  userId: string;
  actions: MessageActions;
  // Set when the menu was opened on one attachment of a bubble-less message.
  attachment?: ChatAttachment;
}

type PlainAction = Exclude<MenuAction, 'saveToMySpace'>;

const LABELS: Record<PlainAction, string> = {
  reply: text.reply,
  forward: text.forward,
  select: text.select,
  copy: text.copyText,
  download: text.download,
  pin: text.pin,
  unpin: text.unpin,
  save: text.save,
  edit: text.edit,
  delete: text.delete,
};

const ICONS: Record<PlainAction, ReactNode> = {
  reply: <CornerUpLeftIcon />,
  forward: <ForwardIcon />,
  select: <SquareCheckIcon />,
  copy: <CopyIcon />,
  download: <DownloadIcon />,
  pin: <PinIcon />,
  unpin: <PinOffIcon />,
  save: <BookmarkIcon />,
  edit: <PencilIcon />,
  delete: <Trash2Icon />,
};

function run(action: PlainAction, { message, actions, attachment }: MenuProps): void {
  switch (action) {
    case 'reply':
      return actions.reply(message);
    case 'forward':
      return actions.forward(message.id);
    case 'select':
      return actions.toggleSelect(message.id);
    case 'copy':
      void copyToClipboard(htmlFragmentText(message.content)).then((ok) => ok && toast.success(text.textCopied));
      return;
    case 'download':
      for (const target of downloadTargets(message, attachment)) void downloadAttachment(target);
      return;
    case 'pin':
    case 'unpin':
      return actions.pin?.(message.id, message.isPinned);
    case 'save':
      return actions.save(message.id);
    case 'edit':
      return actions.edit(message);
    case 'delete':
      return actions.remove(message);
  }
}

// Both menus are dropdowns (the context menu opens one at the pointer).
function MenuEntry({ action, props }: { action: MenuAction; props: MenuProps }) {
  if (action === 'saveToMySpace') return <SaveToMySpaceMenuItem menu="dropdown" files={saveableAttachments(props.message, props.attachment)} />;
  return (
    <DropdownMenuItem variant={action === 'delete' ? 'destructive' : 'default'} onSelect={() => run(action, props)}>
      {ICONS[action]}
      {LABELS[action]}
    </DropdownMenuItem>
  );
}

// One menu for the whole list, opened at the pointer: a menu per message would cost every row
// its own menu tree while scrolling.
interface OpenMenu extends MenuProps {
  x: number;
  y: number;
}

export function useMessageContextMenu() {
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const open = useCallback((props: MenuProps, x: number, y: number) => setMenu({ ...props, x, y }), []);
  const close = useCallback(() => setMenu(null), []);
  return { menu, open, close };
}

export function MessageContextMenu({ menu, onClose }: { menu: OpenMenu | null; onClose: () => void }) {
  if (!menu) return null;
  const context = { own: menu.own, canPin: Boolean(menu.actions.pin) };
  return (
    <DropdownMenu open onOpenChange={(open) => !open && onClose()}>
      <DropdownMenuTrigger asChild>
        <span aria-hidden style={{ position: 'fixed', left: menu.x, top: menu.y, width: 0, height: 0 }} />
      </DropdownMenuTrigger>
      <DropdownMenuContent align="start" side="bottom" collisionPadding={16} className="w-48 overflow-visible border-0 bg-transparent p-0 shadow-none" data-slot="message-context-menu">
        <div className="mb-1">
          <HorizontalReactionStrip
            messageId={menu.message.id}
            current={reactionOf(menu.message.reactions, menu.userId)}
            onPick={(emoji) => {
              menu.actions.react(menu.message.id, emoji);
              onClose();
            }}
          />
        </div>
        <div className="rounded-md border bg-popover p-1 shadow-md">
          {contextMenuActions(menu.message, context, menu.attachment).map((action) => (
            <MenuEntry key={action} action={action} props={menu} />
          ))}
        </div>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

export function MessageHoverMenu(props: MenuProps & { onStickyChange: (sticky: boolean) => void }) {
  const context = { own: props.own, canPin: Boolean(props.actions.pin) };
  const { message, actions } = props;
  return (
    <div data-slot="message-hover-menu" className="sticky bottom-2 flex items-center gap-0.5 self-end rounded-full border bg-popover p-0.5 shadow-sm">
      <VerticalReactionStrip messageId={message.id} current={reactionOf(message.reactions, props.userId)} onPick={(emoji) => actions.react(message.id, emoji)} onExpandedChange={props.onStickyChange} />
      <button type="button" aria-label={text.reply} className="grid size-7 place-items-center rounded-full hover:bg-accent [&_svg]:size-4" onClick={() => actions.reply(message)}>
        <CornerUpLeftIcon />
      </button>
      <button type="button" aria-label={text.forward} className="grid size-7 place-items-center rounded-full hover:bg-accent [&_svg]:size-4" onClick={() => actions.forward(message.id)}>
        <ForwardIcon />
      </button>
      <DropdownMenu onOpenChange={props.onStickyChange}>
        <DropdownMenuTrigger asChild>
          <button type="button" aria-label={text.more} className="grid size-7 place-items-center rounded-full hover:bg-accent [&_svg]:size-4">
            <MoreHorizontalIcon />
          </button>
        </DropdownMenuTrigger>
        <DropdownMenuContent className="w-44" collisionPadding={16}>
          {hoverMenuActions(message, context).map((action) => (
            <MenuEntry key={action} action={action} props={props} />
          ))}
        </DropdownMenuContent>
      </DropdownMenu>
    </div>
  );
}
