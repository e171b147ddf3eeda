// A member's own settings of one conversation: muting and archiving, each with its toast. The
// list's context menu and the information panel both offer them.
import { useEffect, useState } from 'react';
import { apiErrorMessage } from '../../api/api-errors';
import type { ChatConversation } from '../../contracts/chat';
import { toast } from '../../kit/toast/toaster';
import { chatListMessages as text } from '../messages';
import { useConversationArchive, useConversationMute } from '../mutations';
import { isConversationMuted } from './conversation-rules';

export const MUTE_DURATIONS = { oneHour: 3_600_000, eightHours: 28_800_000, oneDay: 86_400_000 } as const;
export type MuteChoice = keyof typeof MUTE_DURATIONS | 'forever';
export const MUTE_CHOICES: readonly MuteChoice[] = ['forever', 'oneHour', 'eightHours', 'oneDay'];

// Re-renders when a timed mute runs out, without asking the service.
export function useMuted(conversation: ChatConversation): boolean {
  const [now, setNow] = useState(() => Date.now());
  const muted = isConversationMuted(conversation.membership, now);
  const until = conversation.membership?.mutedUntil ? Date.parse(conversation.membership.mutedUntil) : Number.NaN;
  useEffect(() => {
    if (!muted || !Number.isFinite(until)) return;
    const timer = setTimeout(() => setNow(Date.now()), Math.min(2 ** 31 - 1, Math.max(0, until - Date.now() + 50)));
    return () => clearTimeout(timer);
  }, [muted, until]);
  return muted;
}

export function useConversationSettingsActions(conversation: ChatConversation) {
  const mute = useConversationMute(conversation);
  const archive = useConversationArchive(conversation);
  const membership = conversation.membership;
  const failed = (error: unknown) => toast.error(apiErrorMessage(error));
  const chooseMute = (choice: MuteChoice) => {
    const body = choice === 'forever' ? { mutedUntil: null, notificationLevel: 'none' as const } : { mutedUntil: new Date(Date.now() + MUTE_DURATIONS[choice]).toISOString() };
    mute.change(body).then(() => toast.success(text.muted), failed);
  };
  const unmute = () =>
    mute.change({ mutedUntil: null, ...(membership?.notificationLevel === 'none' ? { notificationLevel: 'all' as const } : {}) }).then(() => toast.success(text.unmuted), failed);
  const toggleArchive = () => {
    const next = !membership?.isArchived;
    archive.change(next).then(() => toast.success(next ? text.archived : text.unarchived), failed);
  };
  return { chooseMute, unmute, toggleArchive, pending: mute.isPending || archive.isPending };
}
