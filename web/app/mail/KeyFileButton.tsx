// A button that loads a key from a .key or .txt file; the chooser is emptied after each pick so
// the same file can be picked again.
import { IconUpload } from '@tabler/icons-react';
import { useRef } from 'react';
import { Button } from '../kit/button';
import { isValidMailKey, readKeyFile } from './mail-crypto';
import { decryptMessages as text } from './messages';

export function KeyFileButton({ onKey, onError, disabled }: { onKey: (key: string) => void; onError: (message: string) => void; disabled?: boolean }) {
  const chooser = useRef<HTMLInputElement | null>(null);
  return (
    <>
      <Button type="button" variant="ghost" size="icon-sm" title={text.load} aria-label={text.load} disabled={disabled} onClick={() => chooser.current?.click()}>
        <IconUpload aria-hidden="true" />
      </Button>
      <input
        ref={chooser}
        type="file"
        accept=".key,.txt"
        hidden
        data-testid="key-file"
        onChange={async (event) => {
          const file = event.target.files?.[0];
          event.target.value = '';
          if (!file) return;
          try {
            const key = await readKeyFile(file);
            if (isValidMailKey(key)) onKey(key);
            else onError(text.invalidKeyFile);
          } catch {
            onError(text.keyFileFailed);
          }
        }}
      />
    </>
  );
}
