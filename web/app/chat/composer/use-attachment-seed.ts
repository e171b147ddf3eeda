// The hand-off token another feature put in the navigation state (`chatAttachmentSeed`), and its
// removal once the composer has taken it, so a reload or a step back does not offer it again.
import { useLocation, useNavigate } from 'react-router';

export function useAttachmentSeed(): { seed: string | null; consumed(): void } {
  const location = useLocation();
  const navigate = useNavigate();
  const state: unknown = location.state;
  const seed = state && typeof state === 'object' && 'chatAttachmentSeed' in state && typeof state.chatAttachmentSeed === 'string' ? state.chatAttachmentSeed : null;
  return { seed, consumed: () => void navigate(`${location.pathname}${location.search}`, { replace: true, state: null }) };
}
