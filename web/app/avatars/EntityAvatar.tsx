// The avatar of a person, conversation or organisation: the picture over a generated one (which
// stays visible until the picture has loaded, and when it fails), with the presence dot.
import Avatar from 'boring-avatars';
import { useAtomValue } from 'jotai';
import { memo, useContext, useState } from 'react';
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

// Only an avatar that can show a dot reads presence: lists of avatars without one (message rows,
// reactions) skip the subscriptions.
function PresenceDot({ seed, variant }: { seed: string; variant: AvatarVariant }) {
  const selfId = useContext(AuthContext)?.profile?.id ?? null;
  const presence = useAtomValue(presenceByUserIdAtom)[seed];
  const inCall = useAtomValue(inCallPersonIdsAtom).has(seed);
  const dot = avatarPresence({ variant, presenceMode: 'default', seed, selfId, presence, inCall });
  if (!dot) return null;
  return (
    <span
      data-avatar-presence={dot}
      className={cn('absolute end-0 bottom-0 size-[30%] min-h-2 min-w-2 rounded-full ring-2 ring-background', dot === 'busy' ? 'bg-rose-500' : 'bg-emerald-500')}
    />
  );
}

// The generated picture depends on the seed alone: drawn again only when it changes.
const GeneratedAvatar = memo(function GeneratedAvatar({ seed, variant }: { seed: string; variant: AvatarVariant }) {
  return <Avatar name={seed} variant={variant} colors={AVATAR_PALETTE} square size="100%" className="absolute inset-0 size-full" aria-hidden />;
});

export function EntityAvatar({ seed, variant = 'beam', src, alt = '', className, presenceMode = 'default' }: EntityAvatarProps) {
  const address = stripUnsignedPresignCacheBust(src);
  const [loadedAddress, setLoadedAddress] = useState<string | null>(null);
  const loaded = address !== undefined && loadedAddress === address;

  return (
    <span data-slot="entity-avatar" className={cn('relative inline-flex size-8 shrink-0', className)}>
      <span className="relative size-full overflow-hidden rounded-full">
        {!loaded && <GeneratedAvatar seed={seed} variant={variant} />}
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
      {presenceMode === 'default' && variant === 'beam' && <PresenceDot seed={seed} variant={variant} />}
    </span>
  );
}
