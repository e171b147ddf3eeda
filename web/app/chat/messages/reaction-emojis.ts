// The strip's emoji, in the order the strip offers them.
export const REACTION_EMOJIS = [
  '👍', '😂', '😮', '😢', '🎉', '❤️', '🙏', '🔥', '👎', '😍', '🥰', '😘', '😭', '🥺', '😤', '😡', '🤔', '🤯', '😱', '🙄',
  '😏', '😎', '🤩', '🥳', '😴', '🤡', '💀', '👻', '👀', '🙈', '🙉', '🙊', '🙌', '👏', '🤝', '✌️', '🤞', '👌', '🤙', '👊',
  '💪', '✨', '⭐', '💯', '⚡', '🏆', '🍾', '💋', '💔', '🩷', '💕', '💖', '💗', '💘', '💝', '❣️', '💊', '🎄', '🎃', '⛄',
  '🎅', '🦄', '🐳', '🍓', '🍌', '🌭', '🌹', '🌸', '🌚', '🌝', '☀️', '🌈', '🍀', '🎯', '🎮', '🚀', '💎', '👑',
] as const;

export const HEART_REACTION = '❤️';

export function stripEmojis(current: string | null): string[] {
  const list: string[] = [...REACTION_EMOJIS];
  return current && !list.includes(current) ? [current, ...list] : list;
}
