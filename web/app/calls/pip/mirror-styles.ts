// The browser picture-in-picture window draws with the page's own styles: a base sheet, the
// page's adopted sheets, a copy of every style and stylesheet link, and the root's language,
// direction and theme.
const BASE_STYLE = `:root { color-scheme: dark; }
html, body { height: 100%; margin: 0; padding: 0; }
body { overflow: hidden; background: var(--call-stage, oklch(0.129 0.042 264.695)); color: var(--call-stage-ink, oklch(0.984 0.003 247.858)); }`;

function copyStyle(source: HTMLStyleElement, target: Document): HTMLStyleElement {
  const copy = target.createElement('style');
  let text = source.textContent ?? '';
  if (!text && source.sheet) {
    try {
      text = [...source.sheet.cssRules].map((rule) => rule.cssText).join('\n');
    } catch {
      text = '';
    }
  }
  copy.textContent = text;
  return copy;
}

function copyLink(source: HTMLLinkElement, target: Document): HTMLLinkElement {
  const copy = target.createElement('link');
  copy.rel = 'stylesheet';
  copy.href = source.href;
  if (source.media) copy.media = source.media;
  if (source.crossOrigin !== null) copy.crossOrigin = source.crossOrigin;
  return copy;
}

// Answers the undo.
export function mirrorStyles(from: Document, to: Document): () => void {
  const added: Element[] = [];
  const base = to.createElement('style');
  base.textContent = BASE_STYLE;
  to.head.append(base);
  added.push(base);
  const previousAdopted = to.adoptedStyleSheets;
  try {
    to.adoptedStyleSheets = [...from.adoptedStyleSheets];
  } catch {
    // Sheets of another document cannot always be adopted; the copies below carry the styles.
  }
  for (const element of from.querySelectorAll<HTMLStyleElement | HTMLLinkElement>('style, link[rel="stylesheet"]')) {
    const copy = element instanceof HTMLLinkElement ? copyLink(element, to) : copyStyle(element as HTMLStyleElement, to);
    to.head.append(copy);
    added.push(copy);
  }
  const root = to.documentElement;
  const previous = { lang: root.lang, dir: root.dir, dark: root.classList.contains('dark') };
  root.lang = from.documentElement.lang;
  root.dir = from.documentElement.dir;
  root.classList.toggle('dark', from.documentElement.classList.contains('dark'));
  return () => {
    for (const element of added) element.remove();
    try {
      to.adoptedStyleSheets = previousAdopted;
    } catch {
      // Already gone with its window.
    }
    root.lang = previous.lang;
    root.dir = previous.dir;
    root.classList.toggle('dark', previous.dark);
  };
}
