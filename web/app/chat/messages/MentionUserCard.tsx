// The card a click on a mention opens: the person, and a button to a direct conversation.
import { atom, useAtom, useSetAtom } from 'jotai';
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { EntityAvatar } from '../../avatars/EntityAvatar';
import { Button } from '../../kit/button';
import { mentionUserCache } from '../composer/mention-source';
import type { DirectoryPerson } from '../list/conversation-rules';
import { messageListMessages as text } from '../messages';
import { useCreateDm } from '../mutations';
import { lookUpUser } from './user-lookup';

interface MentionCardState {
  id: string;
  label: string;
  anchor: { top: number; bottom: number; left: number; width: number };
  // A later click wins over a late answer.
  ticket: number;
}

const mentionCardAtom = atom<MentionCardState | null>(null);
let tickets = 0;

export function useMentionCard() {
  const setCard = useSetAtom(mentionCardAtom);
  return useCallback(
    (element: HTMLElement) => {
      const id = element.dataset.id ?? '';
      const label = element.dataset.label || (element.textContent ?? '').replace(/^@/, '');
      const box = element.getBoundingClientRect();
      tickets += 1;
      setCard({ id, label, anchor: { top: box.top, bottom: box.bottom, left: box.left, width: box.width }, ticket: tickets });
    },
    [setCard],
  );
}

export const CARD_WIDTH = 220;
const GAP = 8;

// Under the mention, above it when only that fits, always 8 px inside the window.
export function placeCard(anchor: MentionCardState['anchor'], height: number, viewport: { width: number; height: number }) {
  const below = anchor.bottom + GAP;
  const above = anchor.top - GAP - height;
  const top = below + height > viewport.height - GAP && above >= GAP ? above : below;
  const left = anchor.left + anchor.width / 2 - CARD_WIDTH / 2;
  return {
    top: Math.min(Math.max(GAP, top), Math.max(GAP, viewport.height - GAP - height)),
    left: Math.min(Math.max(GAP, left), Math.max(GAP, viewport.width - GAP - CARD_WIDTH)),
  };
}

export function MentionCardHost() {
  const [card, setCard] = useAtom(mentionCardAtom);
  const [person, setPerson] = useState<DirectoryPerson | null | 'loading'>(null);
  const ref = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState<{ top: number; left: number } | null>(null);
  const navigate = useNavigate();
  const createDm = useCreateDm();

  useEffect(() => {
    if (!card) return;
    const known = mentionUserCache.get(card.id);
    if (known) {
      setPerson(known);
      return;
    }
    setPerson('loading');
    let current = true;
    void lookUpUser(card.id).then((found) => {
      if (current) setPerson(found);
    });
    return () => {
      current = false;
    };
  }, [card]);

  useLayoutEffect(() => {
    if (!card || !ref.current) return;
    setPosition(placeCard(card.anchor, ref.current.offsetHeight, { width: window.innerWidth, height: window.innerHeight }));
  }, [card, person]);

  useEffect(() => {
    if (!card) return;
    const close = () => setCard(null);
    const onPointer = (event: PointerEvent) => {
      if (!ref.current?.contains(event.target as Node)) close();
    };
    const onKey = (event: KeyboardEvent) => event.key === 'Escape' && close();
    document.addEventListener('pointerdown', onPointer, true);
    document.addEventListener('keydown', onKey);
    window.addEventListener('scroll', close, true);
    window.addEventListener('resize', close);
    return () => {
      document.removeEventListener('pointerdown', onPointer, true);
      document.removeEventListener('keydown', onKey);
      window.removeEventListener('scroll', close, true);
      window.removeEventListener('resize', close);
    };
  }, [card, setCard]);

  if (!card) return null;
  const known = person !== 'loading' ? person : null;
  return (
    <div
      ref={ref}
      role="dialog"
      aria-label={known?.fullName ?? card.label}
      data-slot="mention-card"
      style={{ position: 'fixed', width: CARD_WIDTH, top: position?.top ?? -9999, left: position?.left ?? -9999 }}
      className="z-50 flex flex-col items-center gap-2 rounded-lg border bg-popover p-3 text-popover-foreground shadow-lg"
    >
      <EntityAvatar seed={card.id} src={known?.avatarUrl ?? null} className="size-12" />
      <div className="font-medium">{known?.fullName?.trim() || card.label}</div>
      {person === 'loading' && <div className="text-xs text-muted-foreground">{text.loadingUser}</div>}
      {person === null && <div className="text-xs text-muted-foreground">{text.userNotFound}</div>}
      {known && (
        <Button
          size="sm"
          disabled={createDm.isPending}
          onClick={() => {
            setCard(null);
            createDm.mutate(known.id, { onSuccess: (conversation) => navigate(`/panel/chat/${conversation.id}`) });
          }}
        >
          {text.directMessage}
        </Button>
      )}
    </div>
  );
}
