// Sending a board's picture into a conversation or a new mail. One share runs at a time per
// board; every step checks that the person who started it is still the one signed in, so a
// picture never lands in another person's composer.
import type { ChatAttachmentRecord } from '../../contracts/chat';
import type { MailAttachmentRecord } from '../../contracts/mail-attachment';
import { whiteboardMessages as text } from '../messages';

export type SharePhase = 'exporting' | 'uploading' | 'processing';
export interface ShareActivity {
  phase: SharePhase;
  progress: number;
}
export interface ShareOwner {
  userId: string;
  scope: string;
}

export const MAIL_SNAPSHOT_MAX_BYTES = 10 * 1024 * 1024;

export interface SharePorts {
  owner(): ShareOwner | null;
  chatLimitError(file: File): Error | null;
  imageSize(file: File): Promise<{ width: number; height: number } | null>;
  uploadChat(file: File, size: { width: number; height: number } | null, onProgress: (ratio: number, phase: 'uploading' | 'processing') => void, signal: AbortSignal): Promise<ChatAttachmentRecord>;
  uploadMail(file: File, onProgress: (ratio: number) => void, signal: AbortSignal): Promise<MailAttachmentRecord>;
  stashChat(attachment: ChatAttachmentRecord, conversationId: string): string;
  openChat(conversationId: string, seed: string): void;
  openCompose(seed: { kind: 'mail-compose-seed'; version: 1; attachment: MailAttachmentRecord; owner: ShareOwner }): void;
}

export interface ShareState {
  // The picture waiting for a conversation to be chosen.
  waiting: { file: File; owner: ShareOwner } | null;
  activity: ShareActivity | null;
}

export class ShareAborted extends Error {
  override readonly name = 'ShareAborted';
}

const sameOwner = (a: ShareOwner, b: ShareOwner | null) => b !== null && a.userId === b.userId && a.scope === b.scope;

export class WhiteboardSharing {
  #state: ShareState = { waiting: null, activity: null };
  #controller: AbortController | null = null;
  readonly #listeners = new Set<() => void>();

  constructor(private readonly ports: SharePorts) {}

  get state(): ShareState {
    return this.#state;
  }

  get busy(): boolean {
    return this.#controller !== null;
  }

  subscribe(listener: () => void): () => void {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  #set(next: Partial<ShareState>): void {
    this.#state = { ...this.#state, ...next };
    for (const listener of this.#listeners) listener();
  }

  #check(owner: ShareOwner, signal: AbortSignal): void {
    if (signal.aborted) throw new ShareAborted();
    if (!sameOwner(owner, this.ports.owner())) throw new Error(text.shareOwnerChanged);
  }

  // Runs one step of a share; a second request while one runs is ignored (resolves false).
  async #run(work: (signal: AbortSignal) => Promise<void>): Promise<boolean> {
    if (this.#controller) return false;
    const controller = new AbortController();
    this.#controller = controller;
    try {
      await work(controller.signal);
      return true;
    } catch (error) {
      throw controller.signal.aborted ? new ShareAborted() : error;
    } finally {
      if (this.#controller === controller) this.#controller = null;
      this.#set({ activity: null });
    }
  }

  async #export(exportPicture: () => Promise<File>, signal: AbortSignal): Promise<{ file: File; owner: ShareOwner }> {
    const owner = this.ports.owner();
    if (!owner) throw new Error(text.shareSessionEnded);
    this.#set({ activity: { phase: 'exporting', progress: 0 } });
    const file = await exportPicture();
    this.#check(owner, signal);
    return { file, owner };
  }

  toMail(exportPicture: () => Promise<File>): Promise<boolean> {
    return this.#run(async (signal) => {
      const { file, owner } = await this.#export(exportPicture, signal);
      if (file.size > MAIL_SNAPSHOT_MAX_BYTES) throw new Error(text.mailSnapshotTooLarge);
      this.#set({ activity: { phase: 'uploading', progress: 0 } });
      const attachment = await this.ports.uploadMail(file, (ratio) => this.#set({ activity: { phase: 'uploading', progress: Math.round(ratio * 100) } }), signal);
      this.#check(owner, signal);
      this.ports.openCompose({ kind: 'mail-compose-seed', version: 1, attachment, owner });
    });
  }

  // The picture is made first; it waits for the person to choose a conversation.
  prepareChat(exportPicture: () => Promise<File>): Promise<boolean> {
    return this.#run(async (signal) => {
      const waiting = await this.#export(exportPicture, signal);
      this.#set({ waiting });
    });
  }

  sendToChat(conversationId: string): Promise<boolean> {
    const waiting = this.#state.waiting;
    if (!waiting) return Promise.resolve(false);
    return this.#run(async (signal) => {
      const { file, owner } = waiting;
      this.#check(owner, signal);
      const refusal = this.ports.chatLimitError(file);
      if (refusal) throw refusal;
      const size = await this.ports.imageSize(file);
      this.#set({ activity: { phase: 'uploading', progress: 0 } });
      const attachment = await this.ports.uploadChat(file, size, (ratio, phase) => this.#set({ activity: { phase, progress: Math.round(ratio * 100) } }), signal);
      this.#check(owner, signal);
      const seed = this.ports.stashChat(attachment, conversationId);
      this.#set({ waiting: null });
      this.ports.openChat(conversationId, seed);
    });
  }

  // Closing the dialog drops the waiting picture, but never while a step runs.
  dismiss(): boolean {
    if (this.#controller) return false;
    this.#set({ waiting: null });
    return true;
  }

  abort(): void {
    this.#controller?.abort();
    this.#set({ waiting: null });
  }
}
