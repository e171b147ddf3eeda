// The question before leaving a call and the reply field of a toast's reply, as the kit's
// dialogs: the browser's own blocking dialogs would stop the page's timers, the refresh lease's
// renewal among them.
import { useState, useSyncExternalStore, type FormEvent } from 'react';
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from '../../app/kit/alert-dialog';
import { Button } from '../../app/kit/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../../app/kit/dialog';
import { Textarea } from '../../app/kit/textarea';
import { desktopBridgeMessages as texts } from './messages';

export type DialogRequest =
  | { id: number; kind: 'confirm'; resolve(answer: boolean): void }
  | { id: number; kind: 'prompt'; resolve(answer: string | null): void };

// One question at a time, in the order they were asked.
export class ActionDialogQueue {
  readonly #queue: DialogRequest[] = [];
  #nextId = 1;
  readonly #listeners = new Set<() => void>();

  current = (): DialogRequest | null => this.#queue[0] ?? null;

  subscribe = (listener: () => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  confirmLeaveCall(): Promise<boolean> {
    return new Promise((resolve) => this.#push({ id: this.#nextId++, kind: 'confirm', resolve }));
  }

  askReplyText(): Promise<string | null> {
    return new Promise((resolve) => this.#push({ id: this.#nextId++, kind: 'prompt', resolve }));
  }

  // An answer counts once: a button and the dialog's own closing may both report one.
  answer(request: DialogRequest, value: boolean | string | null): void {
    if (this.#queue[0] !== request) return;
    this.#queue.shift();
    if (request.kind === 'confirm') request.resolve(value === true);
    else request.resolve(typeof value === 'string' ? value : null);
    this.#changed();
  }

  #push(request: DialogRequest): void {
    this.#queue.push(request);
    this.#changed();
  }

  #changed(): void {
    for (const listener of [...this.#listeners]) listener();
  }
}

function ReplyDialog({ onAnswer }: { onAnswer(text: string | null): void }) {
  const [text, setText] = useState('');
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onAnswer(text);
  };
  return (
    <Dialog open onOpenChange={(open) => !open && onAnswer(null)}>
      <DialogContent dir="rtl">
        <form onSubmit={submit} className="flex flex-col gap-4">
          <DialogHeader>
            <DialogTitle>{texts.replyPrompt}</DialogTitle>
            <DialogDescription className="sr-only">{texts.replyPrompt}</DialogDescription>
          </DialogHeader>
          <Textarea aria-label={texts.replyField} autoFocus value={text} onChange={(event) => setText(event.target.value)} />
          <DialogFooter>
            <Button type="button" variant="outline" onClick={() => onAnswer(null)}>
              {texts.cancel}
            </Button>
            <Button type="submit">{texts.send}</Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}

export function ActionDialogs({ queue }: { queue: ActionDialogQueue }) {
  const request = useSyncExternalStore(queue.subscribe, queue.current, queue.current);
  if (!request) return null;
  const answer = (value: boolean | string | null) => queue.answer(request, value);
  if (request.kind === 'prompt') return <ReplyDialog key={request.id} onAnswer={answer} />;
  return (
    <AlertDialog key={request.id} open onOpenChange={(open) => !open && answer(false)}>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>{texts.callConflictTitle}</AlertDialogTitle>
          <AlertDialogDescription>{texts.callConflictQuestion}</AlertDialogDescription>
        </AlertDialogHeader>
        <AlertDialogFooter>
          <AlertDialogCancel onClick={() => answer(false)}>{texts.cancel}</AlertDialogCancel>
          <AlertDialogAction onClick={() => answer(true)}>{texts.continue}</AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
