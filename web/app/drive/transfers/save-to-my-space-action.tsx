// The save-to-my-space action that chat and mail views put in their attachment menus.
import { onlineManager } from '@tanstack/react-query';
import { useSetAtom } from 'jotai';
import { useSyncExternalStore } from 'react';
import { FolderDownIcon } from 'lucide-react';
import type { MenuKind } from '../menu-parts';
import type { SaveableFile } from './file-transfer-service';
import { transferMessages as text } from './messages';
import { saveToMySpaceRequestAtom } from './save-request';
import { TransferActionMenuItem } from './TransferMenuItems';

const subscribe = onlineManager.subscribe.bind(onlineManager);

export function useSaveToMySpaceAction(files: readonly SaveableFile[]) {
  const online = useSyncExternalStore(subscribe, () => onlineManager.isOnline());
  const request = useSetAtom(saveToMySpaceRequestAtom);
  return {
    label: files.length > 1 ? text.saveAll : text.saveOne,
    disabled: !online,
    reason: online ? undefined : text.offline,
    onSelect: () => {
      if (onlineManager.isOnline() && files.length > 0) request([...files]);
    },
  };
}

export function SaveToMySpaceMenuItem({ menu, files }: { menu: MenuKind; files: readonly SaveableFile[] }) {
  const action = useSaveToMySpaceAction(files);
  return <TransferActionMenuItem menu={menu} label={action.label} icon={<FolderDownIcon className="size-4" aria-hidden="true" />} reason={action.reason} disabled={action.disabled} onSelect={action.onSelect} />;
}
