// The kit's horizontal rule: a div named by the node's type around the hr, so the rule keeps its
// own block in stored HTML.
import HorizontalRule from '@tiptap/extension-horizontal-rule';
import { mergeAttributes } from '@tiptap/core';

export const KitHorizontalRule = HorizontalRule.extend({
  renderHTML({ HTMLAttributes }) {
    return ['div', mergeAttributes(this.options.HTMLAttributes, { 'data-type': this.name }), ['hr', HTMLAttributes]];
  },
  parseHTML() {
    return [{ tag: `div[data-type="${this.name}"]` }, { tag: 'hr' }];
  },
});
