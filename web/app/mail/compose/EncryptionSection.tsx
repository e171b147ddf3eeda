// The composer's switch for sending the body sealed with the writer's key, and the key field.
import { IconAlertCircle, IconEye, IconEyeOff, IconLock, IconLockOpen } from '@tabler/icons-react';
import { useState } from 'react';
import { Button } from '../../kit/button';
import { cn } from '../../kit/cn';
import { Label } from '../../kit/label';
import { Switch } from '../../kit/switch';
import { Textarea } from '../../kit/textarea';
import { KeyFileButton } from '../KeyFileButton';
import { isValidMailKey } from '../mail-crypto';
import { encryptionSectionMessages as text } from './messages';

export interface EncryptionState {
  enabled: boolean;
  key: string;
  message: string | null;
}

export const ENCRYPTION_OFF: EncryptionState = { enabled: false, key: '', message: null };

export const keyEntered = (key: string): EncryptionState => ({ enabled: true, key, message: key && !isValidMailKey(key) ? text.invalid : null });

// Null when the send may go on; otherwise the message that stops it.
export function keyCheck(state: EncryptionState): string | null {
  if (!state.enabled) return null;
  const trimmed = state.key.trim();
  if (!trimmed) return text.keyRequired;
  return isValidMailKey(trimmed) ? null : text.keyInvalid;
}

export function EncryptionSection({ wording, state, onChange }: { wording: 'compose' | 'reply'; state: EncryptionState; onChange: (state: EncryptionState) => void }) {
  const [revealed, setRevealed] = useState(false);
  const words = text[wording];
  const valid = state.enabled && !state.message && isValidMailKey(state.key);
  return (
    <div className="flex flex-col gap-2 rounded-md border p-3">
      <div className="flex items-center gap-2">
        {state.enabled ? <IconLock className="size-4 text-amber-600" aria-hidden="true" /> : <IconLockOpen className="size-4" aria-hidden="true" />}
        <Label htmlFor={`encrypt-${wording}`} className="flex-1">
          {words.label}
        </Label>
        <Switch id={`encrypt-${wording}`} checked={state.enabled} onCheckedChange={(on) => onChange(on ? { ...ENCRYPTION_OFF, enabled: true } : ENCRYPTION_OFF)} />
      </div>
      {state.enabled && (
        <>
          <p className="rounded-md bg-amber-50 p-2 text-xs text-amber-800 dark:bg-amber-950 dark:text-amber-200">{words.note}</p>
          <Label htmlFor={`encrypt-key-${wording}`}>{text.keyLabel}</Label>
          {/* Left to right like the key, so the buttons sit at the end its padding keeps free. */}
          <div className="relative" dir="ltr">
            <Textarea
              id={`encrypt-key-${wording}`}
              dir="ltr"
              className={cn('min-h-20 pe-16 font-mono text-xs', !revealed && '[-webkit-text-security:disc]', state.message ? 'border-destructive' : valid && 'border-green-600')}
              placeholder={text.placeholder}
              value={state.key}
              onChange={(event) => onChange(keyEntered(event.target.value))}
            />
            <div className="absolute end-1 top-1 flex">
              <Button type="button" variant="ghost" size="icon-sm" title={revealed ? text.hide : text.reveal} aria-label={revealed ? text.hide : text.reveal} onClick={() => setRevealed(!revealed)}>
                {revealed ? <IconEyeOff aria-hidden="true" /> : <IconEye aria-hidden="true" />}
              </Button>
              <KeyFileButton onKey={(key) => onChange(keyEntered(key))} onError={(message) => onChange({ ...state, message })} />
            </div>
          </div>
          {state.message ? (
            <p role="alert" className="flex items-center gap-1 text-xs text-destructive">
              <IconAlertCircle className="size-4" aria-hidden="true" />
              {state.message}
            </p>
          ) : (
            valid && <p className="text-xs text-green-700">{words.valid}</p>
          )}
        </>
      )}
    </div>
  );
}
