// The avatar of a person, conversation or organisation: the picture over a generated one (which
// stays visible until the picture has loaded, and when it fails), with the presence dot.
import Avatar from 'boring-avatars';
import { useAtomValue } from 'jotai';
import { useContext, useState } from 'react';
import { cn } from '../kit/cn';
import { AuthContext } from '../session/auth-context';
import { stripUnsignedPresignCacheBust } from './avatar-address';
import { presenceByUserIdAtom } from '../chat/atoms';
import { avatarPresence, inCallPersonIdsAtom } from './presence';

export const AVATAR_PALETTE = ['#ff516a', '#ffa85c', '#d669ed', '#54cb68', '#28c9b7', '#2a9ef1'];

export type AvatarVariant = 'beam' | 'bauhaus' | 'marble' | 'pixel' | 'ring' | 'sunset' | 'geometric' | 'abstract';

export interface EntityAvatarProps {
  seed: string;
  variant?: AvatarVariant;
  src?: string | null;
  alt?: string;
  className?: string;
  presenceMode?: 'default' | 'hidden';
}

export function EntityAvatar({ seed, variant = 'beam', src, alt = '', className, presenceMode = 'default' }: EntityAvatarProps) {
  const address = stripUnsignedPresignCacheBust(src);
  const [loadedAddress, setLoadedAddress] = useState<string | null>(null);
  const selfId = useContext(AuthContext)?.profile?.id ?? null;
  const presence = useAtomValue(presenceByUserIdAtom)[seed];
  const inCall = useAtomValue(inCallPersonIdsAtom).has(seed);
  const dot = avatarPresence({ variant, presenceMode, seed, selfId, presence, inCall });
  const loaded = address !== undefined && loadedAddress === address;

  return (
    <span data-slot="entity-avatar" className={cn('relative inline-flex size-8 shrink-0', className)}>
      <span className="relative size-full overflow-hidden rounded-full">
        {!loaded && (
          <Avatar name={seed} variant={variant} colors={AVATAR_PALETTE} square size="100%" className="absolute inset-0 size-full" aria-hidden />
        )}
        {address !== undefined && (
          <img
            key={address}
            src={address}
            alt={alt}
            className={cn('absolute inset-0 size-full object-cover', !loaded && 'opacity-0')}
            onLoad={() => setLoadedAddress(address)}
            onError={() => setLoadedAddress(null)}
          />
        )}
      </span>
      {dot && (
        <span
          data-avatar-presence={dot}
          className={cn(
            'absolute end-0 bottom-0 size-[30%] min-h-2 min-w-2 rounded-full ring-2 ring-background',
            dot === 'busy' ? 'bg-rose-500' : 'bg-emerald-500',
          )}
        />
      )}
    </span>
  );
}
