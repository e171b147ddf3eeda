// The editor's toolbar: every control on wide screens; below 768 px it sits at the bottom of the
// visual viewport and the highlight and link controls open sub-views of the bar itself.
import type { Editor } from '@tiptap/core';
import { useEffect, useState, type CSSProperties } from 'react';
import { useIsMobile } from '../kit/use-is-mobile';
import {
  AssistantButton,
  BackButton,
  BlockToggleButton,
  ColorHighlightPopover,
  ColorHighlightPopoverButton,
  HeadingDropdownMenu,
  HighlightColors,
  ImageUploadButton,
  LinkButton,
  LinkForm,
  LinkPopover,
  ListDropdownMenu,
  MarkButton,
  TextAlignButton,
  UndoRedoButton,
} from './toolbar-controls';
import { TemplatePickerButton } from './TemplatePicker';
import { Toolbar, ToolbarGroup, ToolbarSeparator, ToolbarSpacer } from './toolbar-parts';
import { useVisualViewportBottom } from './visual-viewport';

export type ToolbarView = 'main' | 'highlighter' | 'link';

function MainControls({ editor, narrow, onView }: { editor: Editor; narrow: boolean; onView: (view: ToolbarView) => void }) {
  return (
    <>
      <ToolbarSpacer />
      <ToolbarGroup>
        <HeadingDropdownMenu editor={editor} />
        <ListDropdownMenu editor={editor} />
        <BlockToggleButton editor={editor} block="blockquote" />
        <BlockToggleButton editor={editor} block="codeBlock" />
      </ToolbarGroup>
      <ToolbarSeparator />
      <ToolbarGroup>
        <MarkButton editor={editor} mark="bold" />
        <MarkButton editor={editor} mark="italic" />
        <MarkButton editor={editor} mark="strike" />
        <MarkButton editor={editor} mark="code" />
        <MarkButton editor={editor} mark="underline" />
        {narrow ? <ColorHighlightPopoverButton editor={editor} onOpen={() => onView('highlighter')} /> : <ColorHighlightPopover editor={editor} />}
        {narrow ? <LinkButton editor={editor} onOpen={() => onView('link')} /> : <LinkPopover editor={editor} />}
      </ToolbarGroup>
      <ToolbarSeparator />
      <ToolbarGroup>
        <TextAlignButton editor={editor} align="right" />
        <TextAlignButton editor={editor} align="center" />
        <TextAlignButton editor={editor} align="left" />
        <TextAlignButton editor={editor} align="justify" />
      </ToolbarGroup>
      <ToolbarSeparator />
      <ToolbarGroup>
        <ImageUploadButton editor={editor} />
        <TemplatePickerButton editor={editor} />
        <AssistantButton />
      </ToolbarGroup>
      <ToolbarSeparator />
      <ToolbarGroup>
        <UndoRedoButton editor={editor} action="redo" />
        <UndoRedoButton editor={editor} action="undo" />
      </ToolbarGroup>
      <ToolbarSpacer />
    </>
  );
}

export function EditorToolbar({ editor }: { editor: Editor }) {
  const narrow = useIsMobile();
  const [view, setView] = useState<ToolbarView>('main');
  const bottom = useVisualViewportBottom(narrow);
  useEffect(() => {
    if (!narrow) setView('main');
  }, [narrow]);

  const style: CSSProperties | undefined = narrow ? { position: 'fixed', insetInline: 0, bottom, zIndex: 40 } : undefined;
  return (
    <Toolbar variant="fixed" style={style} className={narrow ? 'border-t border-b-0' : undefined} data-view={view}>
      {view === 'main' ? (
        <MainControls editor={editor} narrow={narrow} onView={setView} />
      ) : (
        <ToolbarGroup className="w-full">
          <BackButton onBack={() => setView('main')} />
          <ToolbarSeparator />
          {view === 'highlighter' ? <HighlightColors editor={editor} /> : <LinkForm editor={editor} onDone={() => setView('main')} />}
        </ToolbarGroup>
      )}
    </Toolbar>
  );
}
