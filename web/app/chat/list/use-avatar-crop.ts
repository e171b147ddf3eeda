// A picture chosen for a conversation's avatar waits in the round cropper; one that is no picture
// or too large is refused at once.
import { useState } from 'react';
import { toast } from '../../kit/toast/toaster';
import { chatListMessages as text } from '../messages';

const AVATAR_MAX_BYTES = 10 * 1024 * 1024;

function avatarRefusal(file: File): string | null {
  if (!file.type.startsWith('image/')) return text.avatarNotImage;
  if (file.size > AVATAR_MAX_BYTES) return text.avatarTooLarge;
  return null;
}

export function useAvatarCrop() {
  const [cropping, setCropping] = useState<{ file: File; src: string } | null>(null);
  const choose = (file: File | undefined) => {
    if (!file) return;
    const refusal = avatarRefusal(file);
    if (refusal) return void toast.error(refusal);
    setCropping({ file, src: URL.createObjectURL(file) });
  };
  const endCrop = () => {
    if (cropping) URL.revokeObjectURL(cropping.src);
    setCropping(null);
  };
  return { cropping, choose, endCrop };
}
