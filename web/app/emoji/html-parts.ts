// Splits HTML into markup and text. Markup runs from "<" to the next ">" outside quotes; the
// contents of script, style, textarea and title count as markup, so nothing inside them is ever
// rewritten. Text parts hold no "<", so whatever is put around a slice of them stays text.
export interface HtmlPart {
  kind: 'markup' | 'text';
  value: string;
}

const RAW_TEXT_ELEMENTS = new Set(['script', 'style', 'textarea', 'title']);

function tagEnd(html: string, start: number): number {
  let quote: string | null = null;
  for (let index = start + 1; index < html.length; index += 1) {
    const character = html[index];
    if (quote) {
      if (character === quote) quote = null;
    } else if (character === '"' || character === "'") {
      quote = character;
    } else if (character === '>') {
      return index + 1;
    }
  }
  return html.length;
}

export function tagName(markup: string): string {
  return /^<\/?\s*([a-zA-Z][\w-]*)/.exec(markup)?.[1]?.toLowerCase() ?? '';
}

export function splitHtml(html: string): HtmlPart[] {
  const parts: HtmlPart[] = [];
  let index = 0;
  while (index < html.length) {
    const open = html.indexOf('<', index);
    if (open === -1) {
      parts.push({ kind: 'text', value: html.slice(index) });
      break;
    }
    if (open > index) parts.push({ kind: 'text', value: html.slice(index, open) });
    let end = tagEnd(html, open);
    const markup = html.slice(open, end);
    const name = tagName(markup);
    if (RAW_TEXT_ELEMENTS.has(name) && !markup.startsWith('</') && !markup.endsWith('/>')) {
      const close = html.toLowerCase().indexOf(`</${name}`, end);
      end = close === -1 ? html.length : tagEnd(html, close);
    }
    parts.push({ kind: 'markup', value: html.slice(open, end) });
    index = end;
  }
  return parts;
}

export function escapeHtml(value: string): string {
  return value.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

const BASIC_ENTITIES: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0' };

// The entities an HTML serialiser writes into text; others are left as they stand.
export function decodeBasicEntities(value: string): string {
  return value.replace(/&(#x[0-9a-f]+|#\d+|[a-z]+);/gi, (entity, body: string) => {
    if (body.startsWith('#')) {
      const point = body[1] === 'x' || body[1] === 'X' ? Number.parseInt(body.slice(2), 16) : Number.parseInt(body.slice(1), 10);
      return point > 0 && point <= 0x10ffff ? String.fromCodePoint(point) : entity;
    }
    return BASIC_ENTITIES[body.toLowerCase()] ?? entity;
  });
}
