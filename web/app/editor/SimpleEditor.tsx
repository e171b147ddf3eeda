// The application's rich-text editor: given HTML, it hands HTML back. It is created after the
// first render and destroyed with the component; the content handles refer to that editor.
import { EditorContent, useEditor } from '@tiptap/react';
import { useEffect, useRef } from 'react';
import { useEmojiConfig } from '../emoji/config';
import { useIsMobile } from '../kit/use-is-mobile';
import { simpleEditorExtensions } from './editor-extensions';
import { EditorToolbar } from './EditorToolbar';
import { editorMessages as text } from './messages';
import { keepCaretAboveToolbar } from './visual-viewport';
import './simple-editor.css';

export interface SimpleEditorProps {
  initialContent?: string;
  setContent?: (replace: (html: string) => void) => void;
  getContent?: (read: () => string) => void;
  onUpdate?: () => void;
}

const TOOLBAR_HEIGHT_PX = 44;

export function SimpleEditor({ initialContent = '', setContent, getContent, onUpdate }: SimpleEditorProps) {
  const emojiConfig = useEmojiConfig();
  const narrow = useIsMobile();
  const latestUpdate = useRef(onUpdate);
  latestUpdate.current = onUpdate;
  const editor = useEditor({
    immediatelyRender: false,
    extensions: simpleEditorExtensions(emojiConfig),
    content: initialContent,
    editorProps: {
      attributes: {
        class: 'simple-editor',
        autocomplete: 'off',
        autocorrect: 'off',
        autocapitalize: 'off',
        'aria-label': text.areaLabel,
      },
    },
    onUpdate: () => latestUpdate.current?.(),
  });

  useEffect(() => {
    if (!editor) return;
    setContent?.((html) => {
      if (!editor.isDestroyed) editor.commands.setContent(html);
    });
    getContent?.(() => editor.getHTML());
  }, [editor, setContent, getContent]);

  useEffect(() => {
    if (!editor || !narrow) return;
    const follow = () => {
      if (!editor.isFocused) return;
      keepCaretAboveToolbar(editor.view.coordsAtPos(editor.state.selection.head).bottom, TOOLBAR_HEIGHT_PX);
    };
    editor.on('selectionUpdate', follow);
    return () => void editor.off('selectionUpdate', follow);
  }, [editor, narrow]);

  return (
    <div dir="rtl" className="simple-editor-wrapper flex min-h-[200px] flex-col rounded-md border" data-slot="simple-editor">
      {editor && <EditorToolbar editor={editor} />}
      <EditorContent editor={editor} className="flex-1 px-3 py-2" />
    </div>
  );
}
