// A note's rich text: paragraphs and lists that find their own direction, links of http, https
// and tel only that open in a new window, reported as HTML 400 ms after the last edit.
import { EditorContent, useEditor } from '@tiptap/react';
import StarterKit from '@tiptap/starter-kit';
import debounce from 'lodash.debounce';
import { useEffect, useImperativeHandle, useMemo, type Ref } from 'react';
import { EmojiDecorations } from '../editor/emoji-decorations';
import { useEmojiConfig } from '../emoji/config';
import { AutoDirListItem, AutoDirParagraph } from '../rich-text/auto-dir';

const NOTE_LINK_SCHEMES = ['http', 'https', 'tel'];
const allowedLink = (address: string) => /^(https?:\/\/|tel:)/i.test(address.trim());
const REPORT_DELAY_MS = 400;

export interface NoteEditorHandle {
  focus(): void;
}

export function RichNoteEditor({ html, color, onChange, ref }: { html: string; color: string; onChange(html: string): void; ref?: Ref<NoteEditorHandle> }) {
  const emojiConfig = useEmojiConfig();
  const report = useMemo(() => debounce((value: string) => onChange(value), REPORT_DELAY_MS), [onChange]);
  const editor = useEditor({
    immediatelyRender: false,
    extensions: [
      StarterKit.configure({
        blockquote: false,
        codeBlock: false,
        code: false,
        horizontalRule: false,
        dropcursor: false,
        gapcursor: false,
        paragraph: false,
        listItem: false,
        link: {
          openOnClick: true,
          autolink: true,
          linkOnPaste: true,
          protocols: NOTE_LINK_SCHEMES,
          isAllowedUri: allowedLink,
          HTMLAttributes: { target: '_blank', rel: 'noopener noreferrer nofollow' },
        },
      }),
      AutoDirParagraph,
      AutoDirListItem,
      EmojiDecorations.configure({ config: emojiConfig, customEmojis: [] }),
    ],
    content: html,
    editorProps: { attributes: { class: 'sticky-note-rich-text sticky-tiptap-editor min-h-full outline-none', dir: 'rtl' } },
    onUpdate: ({ editor: current }) => report(current.getHTML()),
  });
  useEffect(() => () => report.flush(), [report]);
  useImperativeHandle(ref, () => ({ focus: () => editor?.commands.focus() }), [editor]);
  return <EditorContent editor={editor} className="h-full [&_.ProseMirror]:min-h-full" style={{ color, caretColor: color }} data-testid="sticky-note-editor" />;
}
