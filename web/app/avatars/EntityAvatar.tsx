// The avatar of a person, conversation or organisation: the picture over a generated one (which
// stays visible until the picture has loaded, and when it fails), with the presence dot.
import Avatar from 'boring-avatars';
import { useAtomValue } from 'jotai';
import { memo, useContext, useLayoutEffect, useRef, useState } from 'react';
import { cn } from '../kit/cn';
import { AuthContext } from '../session/auth-context';
import { stripUnsignedPresignCacheBust } from './avatar-address';
import { presenceByUserIdAtom } from '../chat/atoms';
import { avatarPresence, inCallPersonIdsAtom, mayShowPresence } from './presence';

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

// The generated picture depends on the seed alone. Drawn once as a vector tree, it is kept as an
// image address and shown as one image from then on: lists draw many of the same few (a sender's
// rows, the faces on reactions), and a tree with a mask each costs a scroll dearly.
const GENERATED_PICTURES_KEPT = 500;
const generatedPictures = new Map<string, string>();

const GeneratedAvatar = memo(function GeneratedAvatar({ seed, variant }: { seed: string; variant: AvatarVariant }) {
  const key = `${variant}:${seed}`;
  const picture = generatedPictures.get(key);
  const drawn = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    const svg = drawn.current?.querySelector('svg');
    if (picture || !svg) return;
    if (generatedPictures.size >= GENERATED_PICTURES_KEPT) generatedPictures.delete(generatedPictures.keys().next().value!);
    generatedPictures.set(key, `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg.outerHTML)}`);
  }, [picture, key]);
  if (picture) return <img data-slot="generated-avatar" src={picture} alt="" aria-hidden className="absolute inset-0 size-full" />;
  return (
    <span ref={drawn} data-slot="generated-avatar" className="absolute inset-0 size-full">
      <Avatar name={seed} variant={variant} colors={AVATAR_PALETTE} square size="100%" className="size-full" aria-hidden />
    </span>
  );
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
      {mayShowPresence({ variant, presenceMode }) && <PresenceDot seed={seed} variant={variant} />}
    </span>
  );
}
