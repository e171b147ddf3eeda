// A node's actions, the same in its dropdown menu and its context menu.
import { DownloadIcon, Link2Icon, PencilIcon, SendIcon, Trash2Icon } from 'lucide-react';
import type { DriveNode } from './contracts';
import { MENU_PARTS, type MenuKind } from './menu-parts';
import { driveMessages as text } from './messages';
import { DriveTransferMenuItems } from './transfers/TransferMenuItems';

export interface NodeActions {
  online: boolean;
  mailImporting: boolean;
  onDownload: (node: DriveNode) => void;
  onShare: (node: DriveNode) => void;
  onSendToChat: (node: DriveNode) => void;
  onSendToMail: (node: DriveNode) => void;
  onRename: (node: DriveNode) => void;
  onDelete: (node: DriveNode) => void;
}

export function NodeMenuEntries({ menu, node, actions }: { menu: MenuKind; node: DriveNode; actions: NodeActions }) {
  const { Item, Sub, SubTrigger, SubContent, Separator } = MENU_PARTS[menu];
  return (
    <>
      {node.kind === 'file' && (
        <>
          <Item onSelect={() => actions.onDownload(node)}>
            <DownloadIcon aria-hidden="true" />
            {text.download}
          </Item>
          <Item onSelect={() => actions.onShare(node)}>
            <Link2Icon aria-hidden="true" />
            {text.oneTimeLink}
          </Item>
          <Sub>
            <SubTrigger>
              <SendIcon className="size-4" aria-hidden="true" />
              {text.sendTo}
            </SubTrigger>
            <SubContent>
              <DriveTransferMenuItems
                menu={menu}
                node={node}
                online={actions.online}
                onSendToChat={actions.onSendToChat}
                onSendToMail={actions.onSendToMail}
                mailImporting={actions.mailImporting}
              />
            </SubContent>
          </Sub>
          <Separator />
        </>
      )}
      <Item onSelect={() => actions.onRename(node)}>
        <PencilIcon aria-hidden="true" />
        {text.rename}
      </Item>
      <Item variant="destructive" onSelect={() => actions.onDelete(node)}>
        <Trash2Icon aria-hidden="true" />
        {text.delete}
      </Item>
    </>
  );
}
