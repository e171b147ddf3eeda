// For tests: the page's address (jsdom's own location cannot be moved to another origin), and a
// runtime configuration of a sample organisation.
import type { RuntimeConfig } from '../contracts/runtime-config';

const realLocation = window.location;

export function openPageAt(address: string): void {
  Object.defineProperty(window, 'location', { value: new URL(address), configurable: true });
}

export function restorePage(): void {
  Object.defineProperty(window, 'location', { value: realLocation, configurable: true });
}

export const acmeRuntimeConfig: RuntimeConfig = {
  apiBaseUrl: 'https://api.acme.example',
  chatApiUrl: 'https://chat.acme.example',
  chatWsUrl: 'wss://chat.acme.example',
  appEnvTitle: 'Acme',
  desktopDownloadUrl: 'https://acme.example/download',
};
