// Emoticons that turn into emoji when followed by a space.
export const EMOTICON_MAP: Readonly<Record<string, string>> = {
  ':)': '😊', ':-)': '😊', ':(': '😞', ':-(': '😞', ';)': '😉', ';-)': '😉', ':D': '😃', ':-D': '😃',
  ':P': '😛', ':-P': '😛', ':p': '😛', ':-p': '😛', ':O': '😮', ':-O': '😮', ':o': '😮', ':-o': '😮',
  ':|': '😐', ':-|': '😐', ':/': '😕', ':-/': '😕', '<3': '❤️', ':*': '😘', ':-*': '😘', 'B)': '😎',
  'B-)': '😎', ":'(": '😢', XD: '😆', '>:(': '😠', 'O:)': '😇', ':3': '😺',
};

const escaped = Object.keys(EMOTICON_MAP)
  .sort((a, b) => b.length - a.length)
  .map((emoticon) => emoticon.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&'));

// At the start of a line or after white space, then the space just typed.
export const EMOTICON_INPUT_RULE = new RegExp(`(?:^|\\s)(${escaped.join('|')}) $`);
