// The composer at the foot of a conversation: one rich-text message with mentions and emoji, its
// draft kept per conversation, reply and edit banners, attachment chips, voice notes and send.
import { EditorContent, useEditor, type Editor } from '@tiptap/react';
import { PaperclipIcon, SendIcon, XIcon } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { chatAttachmentRecordSchema, type ChatAttachment, type ChatMember, type ChatMessage } from '../../contracts/chat';
import type { DriveNode } from '../../drive/contracts';
import { AttachmentSourcePicker } from '../../drive/transfers/AttachmentSourcePicker';
import { stageDriveFilesForChat } from '../../drive/transfers/file-transfer-service';
import { transferMessages } from '../../drive/transfers/messages';
import { useEmojiConfig } from '../../emoji/config';
import { toPersianDigits } from '../../format/digits';
import { Button } from '../../kit/button';
import { toast } from '../../kit/toast/toaster';
import { displayName, type DirectoryPerson } from '../list/conversation-rules';
import { messagePreview, messageText } from '../list/message-preview';
import { composerMessages as text } from '../messages';
import { AttachmentChips } from './AttachmentChips';
import { acceptChatFiles } from './chat-limits';
import { takeChatComposeAttachment } from './compose-handoff';
import { chatComposerExtensions } from './composer-extensions';
import { DRAFT_SAVE_DEBOUNCE_MS, readDraft, removeDraft, writeDraft } from './drafts';
import { emojiSuggestions, loadEmojiCatalogue, type EmojiEntry } from './emoji-catalogue';
import { EmojiPickerPopover } from './EmojiPickerPopover';
import { mayTakeFocus } from './focus-rules';
import { mentionCandidates, setMentionSource } from './mention-source';
import { SuggestionList, useSuggestion } from './SuggestionPopup';
import { toOptimisticAttachments, useUploadManager } from './use-upload-manager';
import { VoiceRecorder } from './VoiceRecorder';
import { loggableError } from '../../api/loggable-error';

export const MAX_COMPOSER_ATTACHMENTS = 20;
const FOCUS_AFTER_READY_MS = 300;
const FOCUS_AFTER_BANNER_MS = 200;

export interface MessageInputProps {
  conversationId: string;
  userId: string;
  persistDraft?: boolean;
  replyTo?: ChatMessage | null;
  editing?: ChatMessage | null;
  memberNames?: ReadonlyMap<string, string>;
  conversationType?: string;
  mentionMembers?: readonly ChatMember[] | null;
  onCancelReply?: () => void;
  onCancelEdit?: () => void;
  // Settles once the message is stored, or fails when it could not be.
  onSend: (html: string, attachmentIds?: string[], attachments?: ChatAttachment[]) => void | Promise<unknown>;
  onEdit?: (messageId: string, html: string) => void;
  onTyping?: () => void;
  onAttachFiles?: (files: File[]) => void;
  attachmentSeed?: string | null;
  onAttachmentSeedConsumed?: () => void;
}

const isEmpty = (editor: Editor | null) => !editor || editor.getText().trim() === '';

export function MessageInput(props: MessageInputProps) {
  const { conversationId, userId, persistDraft = true, replyTo = null, editing = null } = props;
  const emojiConfig = useEmojiConfig();
  const uploads = useUploadManager();
  const [hasText, setHasText] = useState(false);
  const [autoSend, setAutoSend] = useState(false);
  const saveTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const latest = useRef({ props, uploads, editing });
  latest.current = { props, uploads, editing };
  const loadedFor = useRef<{ userId: string; conversationId: string } | null>(null);
  const toldTooLong = useRef(false);
  const catalogue = useRef<EmojiEntry[]>([]);

  const mention = useSuggestion<DirectoryPerson>((query) => mentionCandidates(query));
  const emoji = useSuggestion<EmojiEntry>(async (query) => {
    if (!catalogue.current.length) catalogue.current = await loadEmojiCatalogue();
    return emojiSuggestions(catalogue.current, query);
  });

  useEffect(() => {
    const grouped = props.conversationType === 'group' || props.conversationType === 'channel';
    setMentionSource(grouped ? (props.mentionMembers ?? []) : null);
  }, [props.conversationType, props.mentionMembers, conversationId]);

  const cancelSave = () => {
    if (saveTimer.current) clearTimeout(saveTimer.current);
    saveTimer.current = null;
  };

  // The text of a send not stored yet: kept as the draft, which the emptied editor must not wipe.
  const unstored = useRef<string | null>(null);

  const saveNow = (target: { userId: string; conversationId: string } | null, current: Editor | null) => {
    if (!target || !current || !persistDraft || latest.current.editing) return;
    if (unstored.current !== null && isEmpty(current)) return;
    const outcome = writeDraft(target.userId, target.conversationId, current.getHTML(), current.getText());
    // Told once per conversation: the earlier draft stays, the new text does not.
    if (outcome === 'too-long' && !toldTooLong.current) {
      toldTooLong.current = true;
      toast.warning(text.draftTooLong);
    }
    if (outcome !== 'too-long') toldTooLong.current = false;
  };

  const send = useCallback(() => {
    const { props: current, uploads: manager, editing: edited } = latest.current;
    const instance = editorRef.current;
    if (!instance || manager.hasInFlight) return false;
    const html = instance.getHTML();
    const empty = isEmpty(instance);
    if (edited) {
      if (empty) return true;
      current.onEdit?.(edited.id, html);
      return true;
    }
    if (empty && manager.readyIds.length === 0) return true;
    const ready = manager.readyIds;
    const { userId, conversationId, persistDraft: keepsDraft = true } = current;
    // The text stays the draft until the message is stored: a page closed at once gets it back.
    cancelSave();
    if (keepsDraft && !empty) {
      writeDraft(userId, conversationId, html, instance.getText());
      unstored.current = html;
    }
    const stored = current.onSend(empty ? '<p></p>' : html, ready.length ? ready : undefined, ready.length ? toOptimisticAttachments(manager.items) : undefined);
    instance.commands.clearContent(false);
    setHasText(false);
    manager.reset();
    const settled = () => {
      if (unstored.current === html) unstored.current = null;
    };
    Promise.resolve(stored).then(
      () => {
        settled();
        if (keepsDraft && readDraft(userId, conversationId) === html) removeDraft(userId, conversationId);
      },
      (error: unknown) => {
        settled();
        console.error('A message could not be stored:', loggableError(error));
        const editor = editorRef.current;
        if (editor && isEmpty(editor) && latest.current.props.conversationId === conversationId) {
          editor.commands.setContent(html, { emitUpdate: false });
          setHasText(true);
        }
      },
    );
    return true;
  }, []);

  const extensions = useMemo(
    () =>
      chatComposerExtensions({
        emojiConfig,
        onEnter: send,
        onCopy: (value) => {
          navigator.clipboard.writeText(value).then(
            () => toast.success(text.copied),
            () => toast.error(text.copyFailed),
          );
        },
        mention: {
          ...mention.options,
          command: ({ editor: instance, range, props: chosen }) => {
            const person = chosen as DirectoryPerson;
            instance
              .chain()
              .focus()
              .insertContentAt(range, [
                { type: 'mention', attrs: { id: person.id, label: displayName(person) } },
                { type: 'text', text: ' ' },
              ])
              .run();
          },
        },
        emoji: emoji.options,
      }),
    // Made once; the callbacks read the latest state through refs.
    [],
  );

  const editor = useEditor({
    immediatelyRender: false,
    extensions,
    editorProps: {
      attributes: {
        dir: 'rtl',
        'aria-label': text.placeholder,
        'data-slot': 'composer-editor',
        class: 'min-h-10 max-h-[200px] overflow-y-auto px-3 py-2 outline-none text-start [&_p]:my-0',
      },
      handlePaste: (_view, event) => {
        const files = [...(event.clipboardData?.files ?? [])];
        if (!files.length) return false;
        attachFiles(files);
        return true;
      },
    },
    onUpdate: ({ editor: instance }) => {
      setHasText(!isEmpty(instance));
      latest.current.props.onTyping?.();
      if (latest.current.editing || !persistDraft) return;
      cancelSave();
      const target = loadedFor.current;
      saveTimer.current = setTimeout(() => saveNow(target, instance), DRAFT_SAVE_DEBOUNCE_MS);
    },
  });
  const editorRef = useRef<Editor | null>(null);
  editorRef.current = editor;
  const loadedInto = useRef<Editor | null>(null);

  // A person who puts the caret in the editor meanwhile (a click, a selection) keeps it there.
  const focusEnd = (afterMs: number) => {
    const hadFocus = editorRef.current?.isFocused ?? false;
    return setTimeout(() => {
      const instance = editorRef.current;
      if (instance && (hadFocus || !instance.isFocused)) instance.commands.focus('end');
    }, afterMs);
  };

  // A change of person or conversation stores the previous text at once and loads the next draft.
  useEffect(() => {
    if (!editor) return;
    cancelSave();
    // A hidden conversation view gets a fresh, empty editor when shown again: nothing to keep.
    if (loadedInto.current === editor) saveNow(loadedFor.current, editor);
    loadedInto.current = editor;
    loadedFor.current = { userId, conversationId };
    toldTooLong.current = false;
    if (!latest.current.editing) {
      editor.commands.setContent((persistDraft && readDraft(userId, conversationId)) || '', { emitUpdate: false });
      setHasText(!isEmpty(editor));
    }
    const timer = setTimeout(() => {
      const instance = editorRef.current;
      if (instance && mayTakeFocus(document.activeElement, instance.view.dom)) instance.commands.focus('end');
    }, FOCUS_AFTER_READY_MS);
    return () => clearTimeout(timer);
  }, [editor, userId, conversationId]);

  // Leaving the page, or the view closing, keeps what was typed in the last 400 ms.
  useEffect(() => {
    const onPageHide = () => saveNow(loadedFor.current, editorRef.current);
    window.addEventListener('pagehide', onPageHide);
    return () => {
      window.removeEventListener('pagehide', onPageHide);
      if (saveTimer.current) {
        cancelSave();
        onPageHide();
      }
    };
  }, []);

  // Editing puts the message in the editor; ending the edit brings the draft back.
  const editingId = editing?.id ?? null;
  const editingSeenBy = useRef<Editor | null>(null);
  useEffect(() => {
    if (!editor) return;
    // The editor's first run is its opening: the conversation's own focus rule applies then.
    const opening = editingSeenBy.current !== editor;
    editingSeenBy.current = editor;
    if (editingId && latest.current.editing) {
      cancelSave();
      const target = loadedFor.current;
      if (target && persistDraft) writeDraft(target.userId, target.conversationId, editor.getHTML(), editor.getText());
      editor.commands.setContent(latest.current.editing.content, { emitUpdate: false });
    } else if (loadedFor.current) {
      editor.commands.setContent((persistDraft && readDraft(userId, conversationId)) || '', { emitUpdate: false });
    }
    setHasText(!isEmpty(editor));
    if (opening && !editingId) return;
    const timer = focusEnd(FOCUS_AFTER_BANNER_MS);
    return () => clearTimeout(timer);
  }, [editor, editingId]);

  const replyId = replyTo?.id ?? null;
  useEffect(() => {
    if (!replyId) return;
    const timer = focusEnd(FOCUS_AFTER_BANNER_MS);
    return () => clearTimeout(timer);
  }, [replyId]);

  function attachFiles(files: File[]) {
    const room = MAX_COMPOSER_ATTACHMENTS - latest.current.uploads.items.length;
    const chosen = files.slice(0, Math.max(0, room));
    if (!chosen.length) return;
    const handler = latest.current.props.onAttachFiles;
    if (handler) return handler(chosen);
    for (const file of acceptChatFiles(chosen, (error) => toast.error(error.message, { description: error.fileName }))) latest.current.uploads.add(file, 'auto');
  }

  // Copies of drive files arrive already uploaded; the ones that could not be copied are counted.
  async function addFromMySpace(nodes: DriveNode[]) {
    const { attachments, failed } = await stageDriveFilesForChat(nodes);
    latest.current.uploads.addTransferred(attachments);
    if (failed.length) toast.error(text.mySpaceFailed(toPersianDigits(failed.length)));
  }

  // A seed handed over by another feature is taken once.
  const consumedSeed = useRef<string | null>(null);
  useEffect(() => {
    const seed = props.attachmentSeed;
    if (!seed || seed === consumedSeed.current) return;
    consumedSeed.current = seed;
    const attachment = takeChatComposeAttachment(seed, userId, conversationId);
    const record = attachment ? chatAttachmentRecordSchema.safeParse(attachment) : null;
    if (record?.success) uploads.addTransferred([record.data]);
    else toast.error(text.seedMissing);
    props.onAttachmentSeedConsumed?.();
  }, [props.attachmentSeed, userId, conversationId, uploads, props]);

  // A voice note goes out by itself once it has arrived; a failure keeps the chip.
  useEffect(() => {
    if (!autoSend) return;
    if (uploads.items.some((item) => item.status === 'error' || item.status === 'canceled')) return setAutoSend(false);
    if (uploads.items.length && !uploads.hasInFlight && uploads.items.every((item) => item.status === 'done')) {
      setAutoSend(false);
      send();
    }
  }, [autoSend, uploads.items, uploads.hasInFlight, send]);

  const full = uploads.items.length >= MAX_COMPOSER_ATTACHMENTS;
  const showRecorder = !hasText && uploads.items.length === 0 && !editing;
  const canSend = !uploads.hasInFlight && (hasText || uploads.readyIds.length > 0);

  return (
    <div data-slot="message-input" dir="rtl" className="border-t bg-background">
      {replyTo && !editing && (
        <Banner
          title={props.memberNames?.get(replyTo.senderId) ?? text.someone}
          body={messagePreview(replyTo)}
          onClose={() => props.onCancelReply?.()}
        />
      )}
      {editing && <Banner title={text.editing} body={messageText(editing.content)} onClose={() => props.onCancelEdit?.()} />}
      <AttachmentChips items={uploads.items} onRemove={uploads.remove} />
      <div className="flex items-end gap-1 px-2 py-2">
        <AttachmentSourcePicker
          destination="chat"
          compact
          maxSelection={MAX_COMPOSER_ATTACHMENTS - uploads.items.length}
          onUploadFiles={attachFiles}
          onMySpaceFiles={addFromMySpace}
          trigger={
            <Button type="button" size="icon" variant="ghost" className="rounded-full" aria-label={transferMessages.addAttachment} data-slot="composer-attach" disabled={full}>
              <PaperclipIcon />
            </Button>
          }
        />
        <div className="min-w-0 flex-1 rounded-md border bg-muted/30">
          <EditorContent editor={editor} />
        </div>
        <EmojiPickerPopover onPick={(unicode) => editor?.chain().focus().insertContent(unicode).run()} />
        {showRecorder ? (
          <VoiceRecorder
            onComplete={(file, waveform, durationMs) => {
              uploads.addPrepared(file, { category: 'voice', durationMs, waveform, originalSizeBytes: file.size, compressed: false });
              setAutoSend(true);
            }}
          />
        ) : (
          <Button type="button" size="icon" aria-label={text.send} data-slot="composer-send" disabled={!canSend} onClick={() => send()}>
            <SendIcon className="-scale-x-100" />
          </Button>
        )}
      </div>
      <SuggestionList
        suggestion={mention}
        label="@"
        itemKey={(person) => person.id}
        renderItem={(person) => <span>{displayName(person)}</span>}
      />
      <SuggestionList
        suggestion={emoji}
        label=":"
        itemKey={(entry) => entry.unicode}
        renderItem={(entry) => (
          <>
            <span className="text-lg">{entry.unicode}</span>
            <span dir="ltr">:{entry.shortcodes[0] ?? entry.label}:</span>
          </>
        )}
      />
    </div>
  );
}

function Banner({ title, body, onClose }: { title: string; body: string; onClose: () => void }) {
  return (
    <div data-slot="composer-banner" className="flex items-center gap-2 border-b px-3 py-1.5 text-sm">
      <div className="min-w-0 flex-1 border-s-2 border-primary ps-2">
        <div className="font-medium text-primary">{title}</div>
        <div className="truncate text-muted-foreground">{body}</div>
      </div>
      <Button type="button" size="icon-sm" variant="ghost" aria-label={text.closeBanner} onClick={onClose}>
        <XIcon />
      </Button>
    </div>
  );
}
