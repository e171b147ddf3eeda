// What the toast window has on screen: at most one ring and the three newest ordinary cards.
import type { SanitizedDisplayModel } from '../../app/contracts/notifications/display-models';

export const ORDINARY_CARDS_KEPT = 3;

export interface Presentation {
  presentationId: string;
  model: SanitizedDisplayModel;
}

export interface ToastCards {
  ring: Presentation | null;
  ordinary: Presentation[];
}

export const NO_CARDS: ToastCards = { ring: null, ordinary: [] };

// Answers the new cards and the ordinary presentations pushed out to make room.
export function putOnScreen(cards: ToastCards, presentation: Presentation): { cards: ToastCards; pushedOut: string[] } {
  if (presentation.model.kind === 'ring') return { cards: { ...cards, ring: presentation }, pushedOut: [] };
  const index = cards.ordinary.findIndex((card) => card.presentationId === presentation.presentationId);
  if (index >= 0) {
    const ordinary = cards.ordinary.with(index, presentation);
    return { cards: { ...cards, ordinary }, pushedOut: [] };
  }
  const all = [...cards.ordinary, presentation];
  const cut = Math.max(0, all.length - ORDINARY_CARDS_KEPT);
  return {
    cards: { ...cards, ordinary: all.slice(cut) },
    pushedOut: all.slice(0, cut).map((card) => card.presentationId),
  };
}

export function takeOff(cards: ToastCards, presentationId: string): ToastCards {
  return {
    ring: cards.ring?.presentationId === presentationId ? null : cards.ring,
    ordinary: cards.ordinary.filter((card) => card.presentationId !== presentationId),
  };
}

export function isOnScreen(cards: ToastCards, presentationId: string): boolean {
  return cards.ring?.presentationId === presentationId || cards.ordinary.some((card) => card.presentationId === presentationId);
}
