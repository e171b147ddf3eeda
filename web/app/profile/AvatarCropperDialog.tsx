// The circular crop of a chosen picture; open while both its address and its file are given.
import { Slider } from 'radix-ui';
import { useState } from 'react';
import Cropper, { type Area } from 'react-easy-crop';
import { Button } from '../kit/button';
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from '../kit/dialog';
import { toast } from '../kit/toast/toaster';
import { cropAvatar } from './crop-image';
import { profileMessages as text } from './messages';

export interface AvatarCropperDialogProps {
  src: string | null;
  file: File | null;
  onCancel: () => void;
  onCropped: (file: File) => void;
}

export function AvatarCropperDialog({ src, file, onCancel, onCropped }: AvatarCropperDialogProps) {
  const [crop, setCrop] = useState({ x: 0, y: 0 });
  const [zoom, setZoom] = useState(1);
  const [area, setArea] = useState<Area | null>(null);
  const [working, setWorking] = useState(false);
  const open = Boolean(src && file);

  async function confirm() {
    if (!file || !area) return;
    setWorking(true);
    try {
      onCropped(await cropAvatar(file, area));
    } catch (error) {
      console.error('Crop error:', error);
      toast.error(text.cropFailed);
    } finally {
      setWorking(false);
    }
  }

  return (
    <Dialog open={open} onOpenChange={(next) => !next && !working && onCancel()}>
      <DialogContent dir="rtl" className="sm:max-w-md">
        <DialogHeader>
          <DialogTitle>{text.cropTitle}</DialogTitle>
        </DialogHeader>
        <div className="relative h-64 w-full overflow-hidden rounded-md bg-muted" data-slot="avatar-crop-area">
          {src && (
            <Cropper
              image={src}
              crop={crop}
              zoom={zoom}
              aspect={1}
              cropShape="round"
              showGrid={false}
              onCropChange={setCrop}
              onZoomChange={setZoom}
              onCropComplete={(_area, pixels) => setArea(pixels)}
            />
          )}
        </div>
        <label className="flex items-center gap-3 text-sm">
          <span id="avatar-zoom-label">{text.cropZoom}</span>
          <Slider.Root
            className="relative flex h-5 flex-1 touch-none items-center select-none"
            min={1}
            max={3}
            step={0.01}
            value={[zoom]}
            onValueChange={([value]) => setZoom(value ?? 1)}
            dir="rtl"
          >
            <Slider.Track className="relative h-1.5 grow rounded-full bg-secondary">
              <Slider.Range className="absolute h-full rounded-full bg-primary" />
            </Slider.Track>
            <Slider.Thumb aria-labelledby="avatar-zoom-label" className="block size-4 rounded-full border border-primary bg-background shadow" />
          </Slider.Root>
        </label>
        <DialogFooter>
          <Button variant="outline" onClick={onCancel} disabled={working}>
            {text.cropCancel}
          </Button>
          <Button onClick={() => void confirm()} disabled={!area || working}>
            {working ? text.cropWorking : text.cropConfirm}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
