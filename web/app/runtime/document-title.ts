import { PRODUCT_NAME } from './build-settings';
import type { RuntimeConfig } from './runtime-config';

// What the page adds to the organisation's title while it is shown (the unread count), so that a
// title set later, such as the one a late discovery brings, keeps it.
type TitleDecoration = (base: string) => string;
let decoration: TitleDecoration | null = null;

export function setDocumentTitle(config: Pick<RuntimeConfig, 'appEnvTitle'>): void {
  if (typeof document === 'undefined') return;
  const base = `${PRODUCT_NAME} | ${config.appEnvTitle}`;
  document.title = decoration ? decoration(base) : base;
}

export function decorateDocumentTitle(next: TitleDecoration | null): void {
  decoration = next;
}
