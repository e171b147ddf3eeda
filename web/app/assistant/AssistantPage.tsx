// The assistant's route element: picks the session from the address, or sends the person to the
// current or most recent one.
import { useAtomValue } from 'jotai';
import { useEffect } from 'react';
import { Navigate, useParams } from 'react-router';
import { assistantSessionsAtom, currentAssistantSessionIdAtom, selectAssistantSession, sortedAssistantSessionsAtom } from './assistant-store';
import { AssistantPanel } from './AssistantPanel';

export default function AssistantPage() {
  const { sessionId } = useParams();
  const sessions = useAtomValue(assistantSessionsAtom);
  const sorted = useAtomValue(sortedAssistantSessionsAtom);
  const currentId = useAtomValue(currentAssistantSessionIdAtom);
  const exists = sessionId !== undefined && sessions.some((session) => session.id === sessionId);

  useEffect(() => {
    if (exists && currentId !== sessionId) selectAssistantSession(sessionId!);
  }, [exists, sessionId, currentId]);

  if (sessionId === undefined) {
    const target = (currentId && sessions.some((session) => session.id === currentId) ? currentId : null) ?? sorted[0]?.id;
    if (target) return <Navigate to={`/panel/assistant/${target}`} replace />;
    return <AssistantPanel sessionId={null} />;
  }
  if (!exists) return <Navigate to="/panel/assistant" replace />;
  return <AssistantPanel key={sessionId} sessionId={sessionId} />;
}
