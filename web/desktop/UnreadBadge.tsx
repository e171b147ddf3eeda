// Shows the chat's unread total in the page title and, in the desktop host, on the taskbar.
import { useEffect } from 'react';
import { useChatUnreadTotal } from '../app/chat/queries';
import { showUnreadOnTaskbar, titleWithUnread } from './unread-badge';

export function UnreadBadge() {
  const total = useChatUnreadTotal();
  useEffect(() => {
    document.title = titleWithUnread(document.title, total);
    void showUnreadOnTaskbar(total);
  }, [total]);
  useEffect(
    () => () => {
      document.title = titleWithUnread(document.title, 0);
      void showUnreadOnTaskbar(0);
    },
    [],
  );
  return null;
}
