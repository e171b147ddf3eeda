// The application's rich-text editor: given HTML, it hands HTML back. It is created after the
// first render and destroyed with the component; the content handles refer to that editor.
import { EditorContent, useEditor } from '@tiptap/react';
import { useEffect, useRef } from 'react';
import { useEmojiConfig } from '../emoji/config';
import { useIsMobile } from '../kit/use-is-mobile';
import { simpleEditorExtensions } from './editor-extensions';
import { EditorToolbar } from './EditorToolbar';
import { editorMessages as text } from './messages';
import { PictureSourceContext, type PictureSource } from './picture-source';
import { keepCaretAboveToolbar } from './visual-viewport';
import './simple-editor.css';

export interface SimpleEditorProps {
  // Where the area keeps the pictures of this text and how their addresses are asked for.
  pictures: PictureSource;
  initialContent?: string;
  setContent?: (replace: (html: string) => void) => void;
  getContent?: (read: () => string) => void;
  onUpdate?: () => void;
}

const TOOLBAR_HEIGHT_PX = 44;

export function SimpleEditor({ pictures, initialContent = '', setContent, getContent, onUpdate }: SimpleEditorProps) {
  const emojiConfig = useEmojiConfig();
  const narrow = useIsMobile();
  const latestUpdate = useRef(onUpdate);
  latestUpdate.current = onUpdate;
  const editor = useEditor({
    immediatelyRender: false,
    extensions: simpleEditorExtensions(emojiConfig, pictures),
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
      {editor && (
        <PictureSourceContext value={pictures}>
          <EditorToolbar editor={editor} />
        </PictureSourceContext>
      )}
      <EditorContent editor={editor} className="flex-1 px-3 py-2" />
    </div>
  );
}
