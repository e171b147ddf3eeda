// Message HTML made from a plain caption.
const ENTITIES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

export function plainTextToMessageHtml(text: string): string {
  return `<p>${text.replace(/[&<>"']/g, (character) => ENTITIES[character] ?? character)}</p>`;
}
