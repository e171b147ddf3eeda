// A message's text: the rendered HTML, the search marks, and clicks on snippets and mentions.
import { useEffect, useLayoutEffect, useMemo, useRef, type MouseEvent } from 'react';
import type { ChatMessage } from '../../contracts/chat';
import { useEmojiConfig } from '../../emoji/config';
import { cn } from '../../kit/cn';
import { toast } from '../../kit/toast/toaster';
import { messageListMessages as text } from '../messages';
import { markOccurrences, prepareBodies, renderedBody, unmark } from './message-html';
import { useMentionCard } from './MentionUserCard';
import './message-body.css';

export async function copyToClipboard(value: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(value);
    return true;
  } catch {
    return false;
  }
}

type Idle = (work: (deadline: { timeRemaining(): number }) => void) => () => void;
const IDLE_FALLBACK_BUDGET_MS = 4;
const whenIdle: Idle = (work) => {
  if (typeof globalThis.requestIdleCallback === 'function') {
    const handle = globalThis.requestIdleCallback(work);
    return () => globalThis.cancelIdleCallback(handle);
  }
  const handle = globalThis.setTimeout(() => {
    const end = performance.now() + IDLE_FALLBACK_BUDGET_MS;
    work({ timeRemaining: () => end - performance.now() });
  }, 50);
  return () => globalThis.clearTimeout(handle);
};

// Renders the bodies of the loaded messages ahead of their rows, between frames.
export function usePreparedBodies(messages: readonly ChatMessage[]): void {
  const config = useEmojiConfig();
  useEffect(() => prepareBodies(config, messages, whenIdle), [config, messages]);
}

const hasSelection = () => (globalThis.getSelection?.()?.toString() ?? '') !== '';

export function MessageBody({ message, highlight, big }: { message: ChatMessage; highlight: string | null; big: boolean }) {
  const config = useEmojiConfig();
  const rendered = useMemo(() => renderedBody(config, message), [config, message]);
  const ref = useRef<HTMLDivElement>(null);
  const openMention = useMentionCard();

  useLayoutEffect(() => {
    const root = ref.current;
    if (!root || !highlight) return;
    const marks = markOccurrences(root, highlight);
    return () => unmark(marks);
  }, [rendered, highlight]);

  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    const target = event.target instanceof Element ? event.target : null;
    const copyable = target?.closest<HTMLElement>('[data-type="copyable-item"][data-value]');
    if (copyable) {
      if (hasSelection()) return;
      void copyToClipboard(copyable.dataset.value ?? '').then((ok) => (ok ? toast.success(text.copied) : toast.error(text.copyFailed)));
      return;
    }
    const mention = target?.closest<HTMLElement>('[data-type="mention"][data-id]');
    if (mention) openMention(mention);
  };

  return (
    <div
      ref={ref}
      dir="auto"
      data-slot="message-text"
      className={cn('message-body break-words text-sm leading-relaxed', big && 'big-emoji')}
      onClick={onClick}
      dangerouslySetInnerHTML={{ __html: rendered }}
    />
  );
}
