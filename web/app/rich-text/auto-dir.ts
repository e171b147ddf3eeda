// The editor's paragraph and list item with a `dir` attribute that follows what is typed. One
// plugin (carried by the paragraph) walks the whole document after each change, so a list item
// and the paragraphs around it agree on the running direction.
import { ListItem } from '@tiptap/extension-list';
import Paragraph from '@tiptap/extension-paragraph';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { asDirection, listItemDirection, paragraphDirection } from './direction';

const dirAttribute = {
  dir: {
    default: 'rtl',
    parseHTML: (element: HTMLElement) => asDirection(element.getAttribute('dir')),
    renderHTML: (attributes: Record<string, unknown>) => ({ dir: attributes.dir }),
  },
};

const autoDirKey = new PluginKey('autoDir');

function autoDirPlugin(paragraphName: string, listItemName: string): Plugin {
  return new Plugin({
    key: autoDirKey,
    appendTransaction(transactions, _old, state) {
      if (!transactions.some((transaction) => transaction.docChanged)) return null;
      const { tr } = state;
      let running: string = 'rtl';
      state.doc.descendants((node, position) => {
        const isItem = node.type.name === listItemName;
        if (!isItem && node.type.name !== paragraphName) return true;
        const text = node.textContent;
        const target = isItem ? listItemDirection(text, running) : paragraphDirection(text, running);
        if (node.attrs.dir !== target) tr.setNodeAttribute(position, 'dir', target);
        running = listItemDirection(text, target);
        return true;
      });
      return tr.docChanged ? tr : null;
    },
  });
}

export const AutoDirParagraph = Paragraph.extend({
  addAttributes() {
    return { ...this.parent?.(), ...dirAttribute };
  },
  addProseMirrorPlugins() {
    return [...(this.parent?.() ?? []), autoDirPlugin(this.name, 'listItem')];
  },
});

export const AutoDirListItem = ListItem.extend({
  addAttributes() {
    return { ...this.parent?.(), ...dirAttribute };
  },
});
