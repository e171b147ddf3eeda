// The picture on a notification card: the sender's, or the organisation's generated one when
// the preview names no sender.
import BoringAvatar from 'boring-avatars';
import type { SanitizedDisplayModel } from '../../app/contracts/notifications/display-models';
import { Avatar, AvatarFallback, AvatarImage } from '../../app/kit/avatar';

const PALETTE = ['#0ea5e9', '#6366f1', '#f43f5e', '#f59e0b', '#10b981'];

function seedFallback(model: SanitizedDisplayModel): string {
  const { target } = model.target;
  if (
    (target.type === 'chat-conversation' || target.type === 'chat-message' || target.type === 'chat-thread' || target.type === 'call-room') &&
    target.conversationId !== undefined
  ) {
    return target.conversationId;
  }
  return model.organizationId;
}

export function ToastAvatar({ model }: { model: SanitizedDisplayModel }) {
  const { preview } = model;
  const sender = preview.level !== 'organization-only' ? preview : null;
  return (
    <Avatar className="size-9 shrink-0 rounded-lg">
      {sender?.avatarUrl && <AvatarImage src={sender.avatarUrl} alt={sender.senderName} className="rounded-lg" />}
      <AvatarFallback className="rounded-lg bg-transparent" aria-label={sender ? sender.senderName : preview.organizationName}>
        <BoringAvatar
          name={sender?.senderId ?? seedFallback(model)}
          variant={sender ? 'beam' : 'bauhaus'}
          colors={PALETTE}
          size={36}
          square
          className="size-full rounded-lg"
        />
      </AvatarFallback>
    </Avatar>
  );
}
