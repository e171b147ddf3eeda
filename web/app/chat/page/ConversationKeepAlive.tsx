// The last ten opened conversations stay mounted, the hidden ones inside an Activity boundary,
// so that switching back is instant and keeps the reading position.
import { Activity, useState, type ReactNode } from 'react';
import { promoteConversation } from './page-rules';

export function ConversationKeepAlive({ activeId, render }: { activeId: string; render: (conversationId: string, active: boolean) => ReactNode }) {
  const [kept, setKept] = useState<string[]>([activeId]);
  // Adjusted during render, so the new view mounts in the same pass.
  if (kept[0] !== activeId) setKept(promoteConversation(kept, activeId));
  const shown = kept[0] === activeId ? kept : promoteConversation(kept, activeId);
  return shown.map((id) => (
    <Activity key={id} name={`conversation:${id}`} mode={id === activeId ? 'visible' : 'hidden'}>
      {render(id, id === activeId)}
    </Activity>
  ));
}
