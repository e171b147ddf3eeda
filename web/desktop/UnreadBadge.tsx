// Shows the chat's unread total in the page title and, in the desktop host, on the taskbar.
import { useEffect } from 'react';
import { useChatUnreadTotal } from '../app/chat/queries';
import { applyTaskbarBadge, baseTitle, titleWithUnread } from './unread-badge';

export function UnreadBadge() {
  const total = useChatUnreadTotal();
  // The base is taken from the title each time, so a title the app set meanwhile is kept.
  useEffect(() => {
    document.title = titleWithUnread(baseTitle(document.title), total);
    void applyTaskbarBadge(total);
  }, [total]);
  useEffect(
    () => () => {
      document.title = baseTitle(document.title);
      void applyTaskbarBadge(0);
    },
    [],
  );
  return null;
}
