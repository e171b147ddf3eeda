// The assistant's side panel: a new session and the sessions by last update.
import { useAtomValue } from 'jotai';
import { Plus } from 'lucide-react';
import { useLocation, useNavigate } from 'react-router';
import { Button } from '../kit/button';
import { SidebarGroupLabel } from '../kit/sidebar/sidebar';
import { SidebarMenu, SidebarMenuButton, SidebarMenuItem } from '../kit/sidebar/sidebar-menu';
import { AreaSidebarFrame } from '../shell/AreaSidebarFrame';
import { createAssistantSession, selectAssistantSession, sortedAssistantSessionsAtom } from './assistant-store';
import { assistantMessages as text } from './messages';

export default function AssistantSidebar() {
  const navigate = useNavigate();
  // The side panel stands outside the routed page, so the session comes from the address.
  const sessionId = /^\/panel\/assistant\/([^/]+)/.exec(useLocation().pathname)?.[1];
  const sessions = useAtomValue(sortedAssistantSessionsAtom);
  return (
    <AreaSidebarFrame
      stickyHeader={
        <div className="p-2">
          <Button data-close-sheet className="w-full" onClick={() => void navigate(`/panel/assistant/${createAssistantSession()}`)}>
            <Plus aria-hidden="true" />
            {text.newSession}
          </Button>
        </div>
      }
    >
      <SidebarGroupLabel className="px-4">{text.sessionsLabel}</SidebarGroupLabel>
      <SidebarMenu className="p-2">
        {sessions.length === 0 ? (
          <SidebarMenuItem>
            <SidebarMenuButton disabled>{text.noSessions}</SidebarMenuButton>
          </SidebarMenuItem>
        ) : (
          sessions.map((session) => (
            <SidebarMenuItem key={session.id}>
              <SidebarMenuButton
                data-close-sheet
                isActive={session.id === sessionId}
                onClick={() => {
                  selectAssistantSession(session.id);
                  void navigate(`/panel/assistant/${session.id}`);
                }}
              >
                <span className="truncate">{session.title}</span>
              </SidebarMenuButton>
            </SidebarMenuItem>
          ))
        )}
      </SidebarMenu>
    </AreaSidebarFrame>
  );
}
