// The person's picture, or the avatar generated from their id.
import BoringAvatar from 'boring-avatars';
import { Avatar, AvatarFallback, AvatarImage } from '../kit/avatar';
import { cn } from '../kit/cn';
import type { MenuPerson } from './person';

const PALETTE = ['#0ea5e9', '#6366f1', '#f43f5e', '#f59e0b', '#10b981'];

export function PersonAvatar({ person, className }: { person: MenuPerson; className?: string }) {
  return (
    <Avatar className={cn('size-8', className)}>
      {person.avatarUrl && <AvatarImage src={person.avatarUrl} alt="" />}
      <AvatarFallback className="bg-transparent">
        <BoringAvatar name={person.id} variant="beam" colors={PALETTE} size={40} className="size-full" />
      </AvatarFallback>
    </Avatar>
  );
}
