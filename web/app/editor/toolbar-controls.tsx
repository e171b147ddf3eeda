// The toolbar's controls. Each shows only when its extension is in the editor, is disabled when
// its command cannot run on the selection (nothing but links and alignment while an image is
// selected), shows when it is active, and gives the focus back to the editor.
import {
  IconAlignCenter,
  IconAlignJustified,
  IconAlignLeft,
  IconAlignRight,
  IconArrowBackUp,
  IconArrowForwardUp,
  IconBlockquote,
  IconBold,
  IconChevronDown,
  IconCode,
  IconExternalLink,
  IconH1,
  IconHighlight,
  IconItalic,
  IconLink,
  IconList,
  IconListCheck,
  IconListNumbers,
  IconPhotoPlus,
  IconSourceCode,
  IconSparkles,
  IconStrikethrough,
  IconTrash,
  IconUnderline,
  IconCornerDownLeft,
  IconArrowRight,
} from '@tabler/icons-react';
import type { Editor } from '@tiptap/core';
import { useEditorState } from '@tiptap/react';
import { useEffect, useState, type ComponentType } from 'react';
import { openExternal } from '../../desktop/open-external';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../kit/dropdown-menu';
import { Popover, PopoverContent, PopoverTrigger } from '../kit/popover';
import { toast } from '../kit/toast/toaster';
import { openableLinkAddress, storedLinkAddress } from './link-address';
import { editorMessages as text } from './messages';
import { EditorButton } from './toolbar-parts';

type IconType = ComponentType<{ className?: string; 'aria-hidden'?: boolean }>;

const has = (editor: Editor, name: string) => editor.extensionManager.extensions.some((extension) => extension.name === name);
const imageSelected = (editor: Editor) => editor.isActive('image') || editor.isActive('imageUpload');

const BLOCK_TYPES = new Set(['paragraph', 'heading', 'bulletList', 'orderedList', 'taskList', 'listItem', 'taskItem', 'blockquote', 'codeBlock']);

// Block changes apply only when every text block of the selection sits in a block we know.
function blocksChangeable(editor: Editor): boolean {
  const { from, to } = editor.state.selection;
  let ok = !imageSelected(editor);
  editor.state.doc.nodesBetween(from, to, (node, _position, parent) => {
    if (node.isTextblock && !BLOCK_TYPES.has(node.type.name)) ok = false;
    if (node.isTextblock && parent && parent.type.name !== 'doc' && !BLOCK_TYPES.has(parent.type.name)) ok = false;
    return true;
  });
  return ok;
}

function useControlState(editor: Editor, read: (editor: Editor) => { active: boolean; enabled: boolean }) {
  return useEditorState({ editor, selector: ({ editor: current }) => read(current) });
}

type MarkName = 'bold' | 'italic' | 'strike' | 'code' | 'underline';
const MARKS: Record<MarkName, { label: string; shortcut: string; icon: IconType }> = {
  bold: { label: text.bold, shortcut: 'mod+b', icon: IconBold },
  italic: { label: text.italic, shortcut: 'mod+i', icon: IconItalic },
  strike: { label: text.strike, shortcut: 'mod+shift+s', icon: IconStrikethrough },
  code: { label: text.code, shortcut: 'mod+e', icon: IconCode },
  underline: { label: text.underline, shortcut: 'mod+u', icon: IconUnderline },
};

export function MarkButton({ editor, mark }: { editor: Editor; mark: MarkName }) {
  const { label, shortcut, icon: Icon } = MARKS[mark];
  const state = useControlState(editor, (current) => ({
    active: current.isActive(mark),
    enabled: !imageSelected(current) && current.can().toggleMark(mark),
  }));
  if (!has(editor, mark)) return null;
  return (
    <EditorButton tooltip={label} shortcut={shortcut} active={state.active} disabled={!state.enabled} onClick={() => editor.chain().focus().toggleMark(mark).run()}>
      <Icon aria-hidden />
    </EditorButton>
  );
}

const BLOCK_TOGGLES = {
  blockquote: { label: text.blockquote, shortcut: 'mod+shift+b', icon: IconBlockquote, toggle: 'toggleBlockquote' },
  codeBlock: { label: text.codeBlock, shortcut: 'mod+alt+c', icon: IconSourceCode, toggle: 'toggleCodeBlock' },
} as const;

export function BlockToggleButton({ editor, block }: { editor: Editor; block: keyof typeof BLOCK_TOGGLES }) {
  const { label, shortcut, icon: Icon, toggle } = BLOCK_TOGGLES[block];
  const state = useControlState(editor, (current) => ({ active: current.isActive(block), enabled: blocksChangeable(current) && current.can()[toggle]() }));
  if (!has(editor, block)) return null;
  return (
    <EditorButton tooltip={label} shortcut={shortcut} active={state.active} disabled={!state.enabled} onClick={() => editor.chain().focus()[toggle]().run()}>
      <Icon aria-hidden />
    </EditorButton>
  );
}

type HeadingLevel = 1 | 2 | 3 | 4;

// The whole top-level block at the cursor becomes the heading (or back a paragraph when it is
// one of that level already), out of any list or quote; the cursor goes to its end.
export function toggleTopLevelHeading(editor: Editor, level: HeadingLevel): void {
  const { $from } = editor.state.selection;
  const start = $from.depth > 0 ? $from.before(1) : 0;
  const node = editor.state.doc.nodeAt(start);
  const chain = editor.chain().focus();
  if (node) chain.setTextSelection({ from: start + 1, to: start + node.nodeSize - 1 });
  chain.clearNodes();
  if (editor.isActive('heading', { level })) chain.setParagraph();
  else chain.setHeading({ level });
  chain.run();
  const { $to } = editor.state.selection;
  editor.commands.setTextSelection($to.end());
}

export function HeadingDropdownMenu({ editor }: { editor: Editor }) {
  const state = useControlState(editor, (current) => ({ active: current.isActive('heading'), enabled: blocksChangeable(current) }));
  if (!has(editor, 'heading')) return null;
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild disabled={!state.enabled}>
        <EditorButton tooltip={text.heading} aria-label={text.headingAria} aria-haspopup="menu" active={state.active} shortcut="ctrl+alt+1">
          <IconH1 aria-hidden />
          <IconChevronDown className="size-3" aria-hidden />
        </EditorButton>
      </DropdownMenuTrigger>
      <DropdownMenuContent>
        {([1, 2, 3, 4] as const).map((level) => (
          <DropdownMenuItem key={level} onSelect={() => toggleTopLevelHeading(editor, level)}>
            {`${text.heading} ${level}`}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

const LISTS = [
  { name: 'bulletList', label: text.bulletList, icon: IconList, run: (editor: Editor) => editor.chain().focus().toggleBulletList().run() },
  { name: 'orderedList', label: text.orderedList, icon: IconListNumbers, run: (editor: Editor) => editor.chain().focus().toggleOrderedList().run() },
  { name: 'taskList', label: text.taskList, icon: IconListCheck, run: (editor: Editor) => editor.chain().focus().toggleTaskList().run() },
] as const;

export function ListDropdownMenu({ editor }: { editor: Editor }) {
  const state = useControlState(editor, (current) => ({
    active: LISTS.some((list) => current.isActive(list.name)),
    enabled: blocksChangeable(current),
  }));
  const lists = LISTS.filter((list) => has(editor, list.name));
  if (lists.length === 0) return null;
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild disabled={!state.enabled}>
        <EditorButton tooltip={text.list} aria-haspopup="menu" active={state.active} shortcut="mod+shift+8">
          <IconList aria-hidden />
          <IconChevronDown className="size-3" aria-hidden />
        </EditorButton>
      </DropdownMenuTrigger>
      <DropdownMenuContent>
        {lists.map(({ name, label, icon: Icon, run }) => (
          <DropdownMenuItem key={name} onSelect={() => run(editor)}>
            <Icon className="size-4" aria-hidden />
            {label}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

const ALIGNMENTS = [
  { value: 'right', label: text.alignRight, shortcut: 'mod+shift+r', icon: IconAlignRight },
  { value: 'center', label: text.alignCenter, shortcut: 'mod+shift+e', icon: IconAlignCenter },
  { value: 'left', label: text.alignLeft, shortcut: 'mod+shift+l', icon: IconAlignLeft },
  { value: 'justify', label: text.alignJustify, shortcut: 'mod+shift+j', icon: IconAlignJustified },
] as const;

export function TextAlignButton({ editor, align }: { editor: Editor; align: (typeof ALIGNMENTS)[number]['value'] }) {
  const { label, shortcut, icon: Icon } = ALIGNMENTS.find((item) => item.value === align)!;
  const state = useControlState(editor, (current) => ({ active: current.isActive({ textAlign: align }), enabled: current.can().setTextAlign(align) }));
  if (!has(editor, 'textAlign')) return null;
  return (
    <EditorButton tooltip={label} shortcut={shortcut} active={state.active} disabled={!state.enabled} onClick={() => editor.chain().focus().setTextAlign(align).run()}>
      <Icon aria-hidden />
    </EditorButton>
  );
}

export const HIGHLIGHT_COLORS = [
  { name: 'green', value: 'var(--editor-highlight-green)' },
  { name: 'blue', value: 'var(--editor-highlight-blue)' },
  { name: 'red', value: 'var(--editor-highlight-red)' },
  { name: 'purple', value: 'var(--editor-highlight-purple)' },
  { name: 'yellow', value: 'var(--editor-highlight-yellow)' },
] as const;

export function HighlightColors({ editor }: { editor: Editor }) {
  return (
    <div className="flex items-center gap-1">
      {HIGHLIGHT_COLORS.map((color) => (
        <EditorButton
          key={color.name}
          aria-label={text.highlightColors[color.name]}
          active={editor.isActive('highlight', { color: color.value })}
          onClick={() => editor.chain().focus().toggleHighlight({ color: color.value }).run()}
        >
          <span className="size-4 rounded-full border" style={{ background: color.value }} />
        </EditorButton>
      ))}
      <EditorButton aria-label={text.removeHighlight} onClick={() => editor.chain().focus().unsetHighlight().run()}>
        <IconTrash aria-hidden />
      </EditorButton>
    </div>
  );
}

function useHighlightState(editor: Editor) {
  return useControlState(editor, (current) => ({ active: current.isActive('highlight'), enabled: !imageSelected(current) && current.can().toggleHighlight() }));
}

export function ColorHighlightPopover({ editor }: { editor: Editor }) {
  const state = useHighlightState(editor);
  if (!has(editor, 'highlight')) return null;
  return (
    <Popover>
      <PopoverTrigger asChild disabled={!state.enabled}>
        <EditorButton tooltip={text.highlight} shortcut="mod+shift+h" aria-haspopup="dialog" active={state.active}>
          <IconHighlight aria-hidden />
        </EditorButton>
      </PopoverTrigger>
      <PopoverContent className="w-auto p-1" dir="rtl">
        <HighlightColors editor={editor} />
      </PopoverContent>
    </Popover>
  );
}

// Narrow screens: the button switches the toolbar to its colour view.
export function ColorHighlightPopoverButton({ editor, onOpen }: { editor: Editor; onOpen: () => void }) {
  const state = useHighlightState(editor);
  if (!has(editor, 'highlight')) return null;
  return (
    <EditorButton tooltip={text.highlight} shortcut="mod+shift+h" active={state.active} disabled={!state.enabled} onClick={onOpen}>
      <IconHighlight aria-hidden />
    </EditorButton>
  );
}

function currentLinkAddress(editor: Editor): string {
  return (editor.getAttributes('link').href as string | undefined) ?? '';
}

// Applying stores only an accepted address; an empty selection gets the address as its text.
export function applyLink(editor: Editor, typed: string): boolean {
  const address = storedLinkAddress(typed);
  if (!address) {
    toast.error(text.linkRefused);
    return false;
  }
  const empty = editor.state.selection.empty;
  const chain = editor.chain().focus().extendMarkRange('link');
  if (empty && !editor.isActive('link')) chain.insertContent({ type: 'text', text: address, marks: [{ type: 'link', attrs: { href: address } }] });
  else chain.setLink({ href: address });
  return chain.run();
}

export function LinkForm({ editor, onDone }: { editor: Editor; onDone?: () => void }) {
  const href = useEditorState({ editor, selector: ({ editor: current }) => currentLinkAddress(current) });
  const [typed, setTyped] = useState(href);
  useEffect(() => setTyped(href), [href]);
  const apply = () => {
    if (applyLink(editor, typed)) {
      setTyped('');
      onDone?.();
    }
  };
  const open = () => {
    const address = openableLinkAddress(href, window.location.href);
    if (address) openExternal(address).catch((error: unknown) => console.error('Failed to open external URL', error));
  };
  return (
    <div className="flex items-center gap-1" dir="rtl">
      <input
        type="url"
        dir="ltr"
        value={typed}
        placeholder={text.linkPlaceholder}
        aria-label={text.link}
        className="h-8 min-w-0 flex-1 rounded-md border bg-transparent px-2 text-sm outline-none"
        onChange={(event) => setTyped(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== 'Enter') return;
          event.preventDefault();
          apply();
        }}
      />
      <EditorButton aria-label={text.applyLink} disabled={typed.trim() === ''} onClick={apply}>
        <IconCornerDownLeft aria-hidden />
      </EditorButton>
      <EditorButton aria-label={text.openLink} disabled={!href} onClick={open}>
        <IconExternalLink aria-hidden />
      </EditorButton>
      <EditorButton
        aria-label={text.removeLink}
        disabled={!href}
        onClick={() => editor.chain().focus().extendMarkRange('link').unsetLink().setMeta('preventAutolink', true).run()}
      >
        <IconTrash aria-hidden />
      </EditorButton>
    </div>
  );
}

function useLinkState(editor: Editor) {
  return useControlState(editor, (current) => ({ active: current.isActive('link'), enabled: current.isEditable && !imageSelected(current) }));
}

export function LinkPopover({ editor }: { editor: Editor }) {
  const state = useLinkState(editor);
  const [open, setOpen] = useState(false);
  if (!has(editor, 'link')) return null;
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild disabled={!state.enabled}>
        <EditorButton tooltip={text.link} aria-haspopup="dialog" active={state.active}>
          <IconLink aria-hidden />
        </EditorButton>
      </PopoverTrigger>
      <PopoverContent className="w-80 p-1" dir="rtl">
        <LinkForm editor={editor} onDone={() => setOpen(false)} />
      </PopoverContent>
    </Popover>
  );
}

export function LinkButton({ editor, onOpen }: { editor: Editor; onOpen: () => void }) {
  const state = useLinkState(editor);
  if (!has(editor, 'link')) return null;
  return (
    <EditorButton tooltip={text.link} active={state.active} disabled={!state.enabled} onClick={onOpen}>
      <IconLink aria-hidden />
    </EditorButton>
  );
}

export function BackButton({ onBack }: { onBack: () => void }) {
  return (
    <EditorButton aria-label={text.back} onClick={onBack}>
      <IconArrowRight aria-hidden />
    </EditorButton>
  );
}

export function ImageUploadButton({ editor }: { editor: Editor }) {
  const enabled = useEditorState({ editor, selector: ({ editor: current }) => current.can().setImageUploadNode() });
  if (!has(editor, 'imageUpload')) return null;
  return (
    <EditorButton tooltip={text.imageLabel} shortcut="mod+shift+i" disabled={!enabled} onClick={() => editor.chain().focus().setImageUploadNode().run()}>
      <IconPhotoPlus aria-hidden />
      <span>{text.imageText}</span>
    </EditorButton>
  );
}

export function AssistantButton() {
  return (
    <EditorButton tooltip={text.assistant} onClick={() => toast.info(text.assistantSoon, { duration: 4000 })}>
      <IconSparkles aria-hidden />
    </EditorButton>
  );
}

export function UndoRedoButton({ editor, action }: { editor: Editor; action: 'undo' | 'redo' }) {
  const enabled = useEditorState({ editor, selector: ({ editor: current }) => (action === 'undo' ? current.can().undo() : current.can().redo()) });
  if (!has(editor, 'undoRedo')) return null;
  const Icon = action === 'undo' ? IconArrowForwardUp : IconArrowBackUp;
  return (
    <EditorButton
      tooltip={action === 'undo' ? text.undo : text.redo}
      shortcut={action === 'undo' ? 'mod+z' : 'mod+shift+z'}
      disabled={!enabled}
      onClick={() => (action === 'undo' ? editor.chain().focus().undo().run() : editor.chain().focus().redo().run())}
    >
      <Icon aria-hidden />
    </EditorButton>
  );
}
