// The board's share entries at the end of the editor's context menu, in the menu's own markup.
import type { AppState } from '@excalidraw/excalidraw/types';
import type { SnapshotScope } from '../sharing/snapshot-rules';
import type { ShareRoad } from '../sharing/use-whiteboard-sharing';
import { whiteboardMessages as text } from '../messages';

const ENTRIES: { road: ShareRoad; scope: SnapshotScope; label: string }[] = [
  { road: 'chat', scope: 'entire', label: text.shareEntireToChat },
  { road: 'mail', scope: 'entire', label: text.shareEntireToMail },
  { road: 'chat', scope: 'selection', label: text.shareSelectionToChat },
  { road: 'mail', scope: 'selection', label: text.shareSelectionToMail },
];

interface Props {
  appState: AppState;
  busy: boolean;
  close: (then?: () => void) => void;
  onShare: (road: ShareRoad, scope: SnapshotScope) => void;
}

export function BoardShareEntries({ appState, busy, close, onShare }: Props) {
  const hasSelection = Object.values(appState.selectedElementIds).some(Boolean);
  return (
    <>
      <hr className="context-menu-item-separator" />
      {ENTRIES.filter((entry) => entry.scope === 'entire' || hasSelection).map((entry) => (
        <li key={`${entry.road}-${entry.scope}`}>
          <button type="button" className="context-menu-item" disabled={busy} onClick={() => close(() => onShare(entry.road, entry.scope))}>
            <div className="context-menu-item__label">{entry.label}</div>
            <kbd className="context-menu-item__shortcut" />
          </button>
        </li>
      ))}
    </>
  );
}
