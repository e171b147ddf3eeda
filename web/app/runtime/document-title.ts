import { PRODUCT_NAME } from './build-settings';
import type { RuntimeConfig } from './runtime-config';

export function setDocumentTitle(config: Pick<RuntimeConfig, 'appEnvTitle'>): void {
  if (typeof document === 'undefined') return;
  document.title = `${PRODUCT_NAME} | ${config.appEnvTitle}`;
}
