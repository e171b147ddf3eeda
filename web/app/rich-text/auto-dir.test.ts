import { Editor } from '@tiptap/core';
import Document from '@tiptap/extension-document';
import { BulletList } from '@tiptap/extension-list';
import Text from '@tiptap/extension-text';
import { afterEach, describe, expect, test } from 'vitest';
import { AutoDirListItem, AutoDirParagraph } from './auto-dir';

let editor: Editor | null = null;
afterEach(() => editor?.destroy());

function make(content: string): Editor {
  editor = new Editor({ extensions: [Document, Text, AutoDirParagraph, AutoDirListItem, BulletList], content });
  return editor;
}

const dirs = (current: Editor) => {
  const found: string[] = [];
  current.state.doc.descendants((node) => {
    if (node.attrs.dir) found.push(`${node.type.name}:${node.attrs.dir}`);
  });
  return found;
};

describe('editor paragraph directions', () => {
  test('typing Latin text into the empty first paragraph makes it auto, deleting it makes it rtl again', () => {
    const current = make('<p></p>');
    expect(dirs(current)).toEqual(['paragraph:rtl']);
    current.commands.insertContent('hello');
    expect(dirs(current)).toEqual(['paragraph:auto']);
    current.commands.setContent('<p></p>', { emitUpdate: true });
    current.commands.insertContent('x');
    current.commands.deleteRange({ from: 1, to: 2 });
    expect(dirs(current)).toEqual(['paragraph:rtl']);
  });

  test('an empty paragraph follows the paragraph before it', () => {
    const current = make('<p>hello</p><p>سلام</p><p></p>');
    current.commands.insertContentAt(current.state.doc.content.size, '<p></p>');
    expect(dirs(current)).toEqual(['paragraph:auto', 'paragraph:auto', 'paragraph:rtl', 'paragraph:rtl']);
    current.commands.setContent('<p>hello</p><p>x</p>');
    current.commands.deleteRange({ from: 8, to: 9 });
    expect(dirs(current)).toEqual(['paragraph:auto', 'paragraph:ltr']);
  });

  test('list items take the first strong character and pass it on', () => {
    const current = make('<ul><li><p>hello</p></li><li><p>1</p></li></ul>');
    current.commands.insertContentAt(current.state.doc.content.size - 3, '2');
    expect(dirs(current)).toEqual(['listItem:ltr', 'paragraph:auto', 'listItem:ltr', 'paragraph:ltr']);
  });

  test('a stored dir other than the three values reads as rtl', () => {
    const current = make('<p dir="sideways">۱۲</p>');
    expect(current.getHTML()).toBe('<p dir="rtl">۱۲</p>');
  });
});
