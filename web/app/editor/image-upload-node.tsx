// The picture upload node: a drop zone that takes up to `limit` pictures of at most `maxSize`
// bytes each, uploads them side by side and replaces itself by one image per success, in the
// order chosen. Failures go to `onError`; the node stays so the person can try again.
import { mergeAttributes, Node, type CommandProps } from '@tiptap/core';
import { Selection } from '@tiptap/pm/state';
import { NodeViewWrapper, ReactNodeViewRenderer, type NodeViewProps } from '@tiptap/react';
import { IconPhotoUp, IconX } from '@tabler/icons-react';
import { useRef, useState, type DragEvent } from 'react';
import { uuidv7 } from 'uuidv7';
import { FileSizeText } from '../kit/file-size-text';
import { Progress } from '../kit/progress';
import { editorMessages as text } from './messages';
import type { UploadFunction } from './picture-source';
import { PolicyRefusal } from './upload-image';

export interface ImageUploadOptions {
  type: string;
  accept: string;
  limit: number;
  maxSize: number;
  upload?: UploadFunction;
  onError?: (error: Error) => void;
  onSuccess?: (url: string) => void;
}

interface UploadItem {
  id: string;
  file: File;
  progress: number;
  status: 'uploading' | 'success' | 'error';
  url?: string;
  controller: AbortController;
}

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    imageUpload: { setImageUploadNode: () => ReturnType };
  }
}

const MEGABYTE = 1024 * 1024;
const nameWithoutExtension = (name: string) => name.replace(/\.[^.]+$/, '') || 'unknown';

function ImageUploadView({ node, editor, extension, getPos }: NodeViewProps) {
  const options = extension.options as ImageUploadOptions;
  const { accept, limit, maxSize } = node.attrs as { accept: string; limit: number; maxSize: number };
  const input = useRef<HTMLInputElement>(null);
  const [items, setItems] = useState<UploadItem[]>([]);
  const [notice, setNotice] = useState<string | null>(null);

  const report = (error: Error) => {
    if (error instanceof PolicyRefusal) setNotice(error.message);
    options.onError?.(error);
  };
  const update = (id: string, change: Partial<UploadItem>) =>
    setItems((current) => current.map((item) => (item.id === id ? { ...item, ...change } : item)));

  async function uploadOne(item: UploadItem): Promise<string | null> {
    if (item.file.size > maxSize) {
      report(new Error(`File size exceeds maximum allowed (${maxSize / MEGABYTE}MB)`));
      update(item.id, { status: 'error' });
      return null;
    }
    try {
      const url = await options.upload!(item.file, (progress) => update(item.id, { progress }), item.controller.signal);
      update(item.id, { status: 'success', url, progress: 100 });
      options.onSuccess?.(url);
      return url;
    } catch (error) {
      if (!item.controller.signal.aborted) report(error instanceof Error ? error : new Error(String(error)));
      update(item.id, { status: 'error' });
      return null;
    }
  }

  async function take(files: File[]) {
    setNotice(null);
    if (files.length === 0) return report(new Error('No files to upload'));
    if (files.length > limit) return report(new Error(`Maximum ${limit} ${limit === 1 ? 'file' : 'files'} allowed`));
    if (!options.upload) return report(new Error('Upload function is not defined'));
    const started = files.map((file) => ({ id: uuidv7(), file, progress: 0, status: 'uploading' as const, controller: new AbortController() }));
    setItems(started);
    const urls = await Promise.all(started.map(uploadOne));
    const images = started.flatMap((item, index) => {
      const src = urls[index];
      return src ? [{ type: options.type, attrs: { src, alt: nameWithoutExtension(item.file.name), title: nameWithoutExtension(item.file.name) } }] : [];
    });
    const position = typeof getPos === 'function' ? getPos() : undefined;
    if (images.length === 0 || position === undefined) return;
    editor
      .chain()
      .focus()
      .deleteRange({ from: position, to: position + node.nodeSize })
      .insertContentAt(position, images)
      .command(({ tr, state }) => {
        // Each image is a leaf of size 1; the cursor goes to what follows them.
        const end = position + images.length;
        if (end >= tr.doc.content.size) tr.insert(tr.doc.content.size, state.schema.nodes.paragraph!.create());
        tr.setSelection(Selection.near(tr.doc.resolve(Math.min(end + 1, tr.doc.content.size))));
        return true;
      })
      .run();
  }

  const drop = (event: DragEvent) => {
    event.preventDefault();
    void take(Array.from(event.dataTransfer.files));
  };
  const abortAll = () => {
    for (const item of items) item.controller.abort();
    setItems([]);
  };

  return (
    <NodeViewWrapper data-type="image-upload" className="my-2" contentEditable={false}>
      {items.length === 0 ? (
        <button
          type="button"
          className="flex w-full flex-col items-center gap-1 rounded-lg border-2 border-dashed p-6 text-sm text-muted-foreground hover:bg-muted/50"
          onClick={() => input.current?.click()}
          onDragOver={(event) => event.preventDefault()}
          onDrop={drop}
        >
          <IconPhotoUp className="size-8" aria-hidden />
          <span className="font-medium text-foreground">{text.dropZone}</span>
          <span>{text.dropLimit(limit, maxSize / MEGABYTE)}</span>
        </button>
      ) : (
        <div className="flex flex-col gap-2 rounded-lg border p-3">
          {items.length > 1 && (
            <div className="flex items-center justify-between text-sm">
              <span>{`${text.uploading} ${items.length} ${text.files}`}</span>
              <button type="button" className="text-destructive" onClick={abortAll}>
                {text.clearAll}
              </button>
            </div>
          )}
          {items.map((item) => (
            <div key={item.id} className="flex items-center gap-2 text-sm" data-upload-status={item.status}>
              <span className="min-w-0 flex-1 truncate" dir="ltr">{item.file.name}</span>
              <FileSizeText bytes={item.file.size} />
              <Progress value={item.progress} className="w-24" />
              <span dir="ltr">{item.progress}%</span>
              <button
                type="button"
                aria-label={text.removeUpload}
                onClick={() => {
                  item.controller.abort();
                  setItems((current) => current.filter((other) => other.id !== item.id));
                }}
              >
                <IconX className="size-4" aria-hidden />
              </button>
            </div>
          ))}
        </div>
      )}
      {notice && (
        <p role="alert" className="mt-1 text-sm text-destructive">
          {notice}
        </p>
      )}
      <input
        ref={input}
        type="file"
        className="hidden"
        accept={accept}
        multiple={limit > 1}
        data-testid="image-upload-input"
        onChange={(event) => {
          const files = Array.from(event.target.files ?? []);
          event.target.value = '';
          void take(files);
        }}
      />
    </NodeViewWrapper>
  );
}

export const ImageUploadNode = Node.create<ImageUploadOptions>({
  name: 'imageUpload',
  group: 'block',
  atom: true,
  draggable: true,
  selectable: true,

  addOptions() {
    return { type: 'image', accept: 'image/*', limit: 1, maxSize: 0 };
  },

  addAttributes() {
    return {
      accept: { default: this.options.accept },
      limit: { default: this.options.limit },
      maxSize: { default: this.options.maxSize },
    };
  },

  parseHTML() {
    return [{ tag: 'div[data-type="image-upload"]' }];
  },

  renderHTML({ HTMLAttributes }) {
    return ['div', mergeAttributes({ 'data-type': 'image-upload' }, HTMLAttributes)];
  },

  addNodeView() {
    return ReactNodeViewRenderer(ImageUploadView);
  },

  addCommands() {
    return {
      setImageUploadNode:
        () =>
        ({ commands }: CommandProps) =>
          commands.insertContent({ type: this.name }),
    };
  },

  addKeyboardShortcuts() {
    return {
      'Mod-Shift-i': () => this.editor.commands.setImageUploadNode(),
      Enter: ({ editor }) => {
        const { selection } = editor.state;
        const selected = 'node' in selection ? (selection as { node?: { type: { name: string } } }).node : undefined;
        if (selected?.type.name !== this.name) return false;
        const dom = editor.view.nodeDOM(selection.from);
        (dom instanceof HTMLElement ? dom.querySelector<HTMLInputElement>('input[type="file"]') : null)?.click();
        return true;
      },
    };
  },
});
