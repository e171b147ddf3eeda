// Emoji in the editor shown as images of the emoji set: each emoji whose image is known to load
// gets an inline decoration that paints it (the character stays in the text, so copying gives
// the emoji). Any emoji image settling anywhere in the page rescans the document.
import { Extension } from '@tiptap/core';
import type { Node as ProseMirrorNode } from '@tiptap/pm/model';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import type { EmojiConfig } from '../emoji/config';
import { resolveEmojiImageUrl, subscribeAllEmoji } from '../emoji/resolution';
import { EMOJI_PATTERN } from '../emoji/tokenize';

export interface EmojiDecorationOptions {
  config: EmojiConfig | null;
  customEmojis: readonly string[];
}

const emojiDecorationKey = new PluginKey<DecorationSet>('emojiDecorations');

// A CSS url() value in which nothing of the address can end the value or the declaration.
export function cssUrlValue(address: string): string {
  return `url("${address.replace(/["'()\\\s]/g, (character) => `%${character.charCodeAt(0).toString(16).padStart(2, '0').toUpperCase()}`)}")`;
}

function decorate(doc: ProseMirrorNode, config: EmojiConfig | null): DecorationSet {
  if (!config?.enabled) return DecorationSet.empty;
  const decorations: Decoration[] = [];
  doc.descendants((node, position) => {
    if (!node.isText || !node.text) return true;
    for (const match of node.text.matchAll(new RegExp(EMOJI_PATTERN.source, 'g'))) {
      const url = resolveEmojiImageUrl(config, match[0]);
      if (!url) continue;
      const from = position + match.index;
      decorations.push(Decoration.inline(from, from + match[0].length, { class: 'pm-emoji', style: `--pm-emoji: ${cssUrlValue(url)}` }));
    }
    return false;
  });
  return DecorationSet.create(doc, decorations);
}

export const EmojiDecorations = Extension.create<EmojiDecorationOptions>({
  name: 'emojiDecorations',

  addOptions() {
    return { config: null, customEmojis: [] };
  },

  addProseMirrorPlugins() {
    const config = this.options.config;
    return [
      new Plugin<DecorationSet>({
        key: emojiDecorationKey,
        state: {
          init: (_settings, state) => decorate(state.doc, config),
          apply: (tr, previous, _old, state) =>
            tr.docChanged || tr.getMeta(emojiDecorationKey) ? decorate(state.doc, config) : previous.map(tr.mapping, tr.doc),
        },
        props: { decorations: (state) => emojiDecorationKey.getState(state) },
        view: (view) => {
          const unsubscribe = subscribeAllEmoji(() => {
            if (!view.isDestroyed) view.dispatch(view.state.tr.setMeta(emojiDecorationKey, true));
          });
          return { destroy: unsubscribe };
        },
      }),
    ];
  },
});
