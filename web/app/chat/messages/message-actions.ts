// What a bubble can ask of its conversation view.
import type { ChatMessage } from '../../contracts/chat';

export interface MessageActions {
  react(messageId: string, emoji: string): void;
  reply(message: ChatMessage): void;
  edit(message: ChatMessage): void;
  remove(message: ChatMessage): void;
  // Absent where the person may not pin.
  pin?: (messageId: string, pinned: boolean) => void;
  save(messageId: string): void;
  forward(messageId: string): void;
  toggleSelect(messageId: string): void;
  scrollToMessage(messageId: string): void;
}
