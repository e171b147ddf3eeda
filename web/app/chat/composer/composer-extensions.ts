// The composer's editor: the chat's own keys, links, emoticons, copyable snippets, mentions and
// the ":" emoji suggestion on the rich-text kit.
import { Extension, InputRule, Node, PasteRule, mergeAttributes, type Extensions } from '@tiptap/core';
import HardBreak from '@tiptap/extension-hard-break';
import Link from '@tiptap/extension-link';
import Mention from '@tiptap/extension-mention';
import { Placeholder } from '@tiptap/extensions';
import StarterKit from '@tiptap/starter-kit';
import { PluginKey } from '@tiptap/pm/state';
import Suggestion, { type SuggestionOptions } from '@tiptap/suggestion';
import type { EmojiConfig } from '../../emoji/config';
import { EmojiDecorations } from '../../editor/emoji-decorations';
import { AutoDirListItem, AutoDirParagraph } from '../../rich-text/auto-dir';
import { composerMessages as text } from '../messages';
import { EMOTICON_INPUT_RULE, EMOTICON_MAP } from './emoticons';

export const ChatHardBreak = HardBreak.extend({
  addKeyboardShortcuts() {
    return {};
  },
});

export interface ComposerKeyOptions {
  onEnter: () => boolean;
}

let openSuggestions = 0;
export const isSuggestionOpen = () => openSuggestions > 0;
export const suggestionOpened = () => void (openSuggestions += 1);
export const suggestionClosed = () => void (openSuggestions = Math.max(0, openSuggestions - 1));

export const chatComposerKeys = Extension.create<ComposerKeyOptions>({
  name: 'chatComposerKeys',
  priority: 1001,
  addOptions() {
    return { onEnter: () => false };
  },
  addKeyboardShortcuts() {
    return {
      'Shift-Enter': () => this.editor.commands.setHardBreak(),
      'Mod-Enter': () => this.editor.commands.splitBlock(),
      Enter: () => {
        if (isSuggestionOpen() || this.editor.isActive('listItem')) return false;
        return this.options.onEnter();
      },
    };
  },
});

export const ChatComposerLink = Link.extend({ inclusive: () => false }).configure({
  autolink: true,
  linkOnPaste: true,
  openOnClick: false,
  HTMLAttributes: { target: '_blank', rel: 'noopener noreferrer nofollow', class: 'text-primary underline underline-offset-2' },
});

export const emojiShortcut = Extension.create({
  name: 'emojiShortcut',
  addInputRules() {
    return [
      new InputRule({
        find: EMOTICON_INPUT_RULE,
        handler: ({ state, range, match }) => {
          const emoticon = match[1] ?? '';
          const emoji = EMOTICON_MAP[emoticon];
          if (!emoji) return;
          const from = range.from + match[0].lastIndexOf(emoticon);
          state.tr.insertText(`${emoji} `, from, range.to);
        },
      }),
    ];
  },
});

const COPYABLE_TYPED = /\[\[([^\]]+)\]\]$/;
const COPYABLE_PASTED = /\[\[([^\]]+)\]\]/g;

export interface CopyableOptions {
  onCopy: (value: string) => void;
}

export const copyableItem = Node.create<CopyableOptions>({
  name: 'copyableItem',
  group: 'inline',
  inline: true,
  atom: true,
  selectable: true,
  addOptions() {
    return { onCopy: () => undefined };
  },
  addAttributes() {
    return { value: { default: '', parseHTML: (element) => element.getAttribute('data-value') ?? '' } };
  },
  parseHTML() {
    return [{ tag: 'span[data-type="copyable-item"]' }];
  },
  renderHTML({ node, HTMLAttributes }) {
    return ['span', mergeAttributes(HTMLAttributes, { 'data-type': 'copyable-item', class: 'copyable-item', 'data-value': node.attrs.value }), node.attrs.value];
  },
  renderText({ node }) {
    return String(node.attrs.value);
  },
  addNodeView() {
    return ({ node }) => {
      const dom = document.createElement('span');
      dom.dataset.type = 'copyable-item';
      dom.dataset.value = String(node.attrs.value);
      dom.className = 'copyable-item cursor-pointer rounded bg-muted px-1 font-mono';
      dom.textContent = String(node.attrs.value);
      dom.addEventListener('click', () => this.options.onCopy(String(node.attrs.value)));
      return { dom };
    };
  },
  addInputRules() {
    return [
      new InputRule({
        find: COPYABLE_TYPED,
        handler: ({ state, range, match }) => {
          const value = (match[1] ?? '').trim();
          if (!value) return null;
          state.tr.replaceWith(range.from, range.to, this.type.create({ value }));
        },
      }),
    ];
  },
  addPasteRules() {
    return [
      new PasteRule({
        find: COPYABLE_PASTED,
        handler: ({ state, range, match }) => {
          const value = (match[1] ?? '').trim();
          if (!value) return null;
          state.tr.replaceWith(range.from, range.to, this.type.create({ value }));
        },
      }),
    ];
  },
});

export const emojiSuggestionKey = new PluginKey('emojiSuggestion');

// The ":" suggestion inserts the emoji itself; the decorations draw it by the emoji configuration.
const EmojiSuggestion = Extension.create<{ suggestion: Omit<SuggestionOptions, 'editor'> }>({
  name: 'emojiSuggestion',
  addOptions() {
    return { suggestion: {} };
  },
  addProseMirrorPlugins() {
    return [
      Suggestion({
        editor: this.editor,
        char: ':',
        pluginKey: emojiSuggestionKey,
        // A space ends the query.
        allowSpaces: false,
        command: ({ editor, range, props }) => {
          editor.chain().focus().insertContentAt(range, String((props as { unicode: string }).unicode)).run();
        },
        ...this.options.suggestion,
      }),
    ];
  },
});

export interface ComposerExtensionOptions {
  emojiConfig: EmojiConfig;
  onEnter: () => boolean;
  onCopy: (value: string) => void;
  mention: Omit<SuggestionOptions, 'editor'>;
  emoji: Omit<SuggestionOptions, 'editor'>;
}

export function chatComposerExtensions(options: ComposerExtensionOptions): Extensions {
  return [
    StarterKit.configure({ heading: false, codeBlock: false, paragraph: false, hardBreak: false, link: false, listItem: false, horizontalRule: false }),
    AutoDirParagraph,
    AutoDirListItem,
    ChatHardBreak,
    chatComposerKeys.configure({ onEnter: options.onEnter }),
    ChatComposerLink,
    Placeholder.configure({ placeholder: text.placeholder }),
    emojiShortcut,
    copyableItem.configure({ onCopy: options.onCopy }),
    Mention.configure({
      suggestion: { char: '@', ...options.mention },
      renderHTML: ({ node }) => [
        'span',
        {
          'data-type': 'mention',
          'data-id': node.attrs.id,
          'data-label': node.attrs.label,
          'data-mention-suggestion-char': '@',
          class: 'text-primary font-medium',
        },
        ['span', '@'],
        ['span', node.attrs.label ?? ''],
      ],
    }),
    EmojiSuggestion.configure({ suggestion: options.emoji }),
    EmojiDecorations.configure({ config: options.emojiConfig, customEmojis: [] }),
  ];
}
