// The composer's emoji picker: the bundled catalogue in an eight-column grid by category, with
// search and a footer naming the emoji under the pointer.
import { SmileIcon } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { Button } from '../../kit/button';
import { Input } from '../../kit/input';
import { Popover, PopoverContent, PopoverTrigger } from '../../kit/popover';
import { composerMessages as text } from '../messages';
import { EMOJI_GROUP_KEYS, loadEmojiCatalogue, searchEmoji, type EmojiEntry } from './emoji-catalogue';

function useCatalogue(enabled: boolean): EmojiEntry[] | null {
  const [catalogue, setCatalogue] = useState<EmojiEntry[] | null>(null);
  useEffect(() => {
    if (!enabled || catalogue) return;
    let live = true;
    void loadEmojiCatalogue().then((loaded) => live && setCatalogue(loaded));
    return () => {
      live = false;
    };
  }, [enabled, catalogue]);
  return catalogue;
}

export function EmojiGrid({ onPick }: { onPick: (emoji: string) => void }) {
  const catalogue = useCatalogue(true);
  const [query, setQuery] = useState('');
  const [hovered, setHovered] = useState<EmojiEntry | null>(null);
  const groups = useMemo(() => {
    const found = searchEmoji(catalogue ?? [], query);
    return EMOJI_GROUP_KEYS.map((key, group) => ({ key, entries: found.filter((entry) => entry.group === group) })).filter((group) => group.entries.length);
  }, [catalogue, query]);

  return (
    <div dir="rtl" className="flex h-[342px] w-[320px] flex-col">
      <div className="p-2">
        <Input autoFocus value={query} placeholder={text.emojiSearch} aria-label={text.emojiSearch} onChange={(event) => setQuery(event.target.value)} />
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto px-2">
        {catalogue && groups.length === 0 && <p className="py-6 text-center text-sm text-muted-foreground">{text.emojiNone}</p>}
        {groups.map((group) => (
          <section key={group.key}>
            <h3 className="sticky top-0 bg-popover py-1 text-xs text-muted-foreground">{text.categories[group.key] ?? group.key}</h3>
            <div className="grid grid-cols-8">
              {group.entries.map((entry) => (
                <button
                  key={entry.unicode}
                  type="button"
                  aria-label={entry.label}
                  className="flex size-9 items-center justify-center rounded text-xl hover:bg-accent"
                  onMouseEnter={() => setHovered(entry)}
                  onClick={() => onPick(entry.unicode)}
                >
                  {entry.unicode}
                </button>
              ))}
            </div>
          </section>
        ))}
      </div>
      <div className="flex h-10 items-center gap-2 border-t px-3 text-sm">
        {hovered ? (
          <>
            <span className="text-xl">{hovered.unicode}</span>
            <span className="truncate">{hovered.label}</span>
          </>
        ) : (
          <span className="text-muted-foreground">{text.emojiFooter}</span>
        )}
      </div>
    </div>
  );
}

export function EmojiPickerPopover({ onPick, disabled }: { onPick: (emoji: string) => void; disabled?: boolean }) {
  const [open, setOpen] = useState(false);
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button type="button" variant="ghost" size="icon" aria-label={text.emoji} disabled={disabled}>
          <SmileIcon />
        </Button>
      </PopoverTrigger>
      <PopoverContent side="top" align="end" sideOffset={8} className="w-auto p-0">
        {open && <EmojiGrid onPick={onPick} />}
      </PopoverContent>
    </Popover>
  );
}
