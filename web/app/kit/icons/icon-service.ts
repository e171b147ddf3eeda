// Where iconify names outside the bundled collections come from. The origin is a build
// setting (VITE_ICON_SERVICE_ORIGIN); without it nothing is fetched and such icons render
// as empty elements.
import { _api, addAPIProvider } from '@iconify/react';

const refuseRemoteIcons: typeof fetch = () => Promise.reject(new Error('no icon service is configured'));

/** Points iconify at the icon service, or turns remote loading off for an empty origin. */
export function configureIconService(origin: string | undefined): 'remote' | 'offline' {
  const trimmed = origin?.trim() ?? '';
  if (trimmed !== '' && URL.canParse(trimmed) && new URL(trimmed).protocol === 'https:') {
    addAPIProvider('', { resources: [new URL(trimmed).origin] });
    _api.setFetch((input, init) => globalThis.fetch(input, init));
    return 'remote';
  }
  _api.setFetch(refuseRemoteIcons);
  return 'offline';
}

configureIconService(import.meta.env.VITE_ICON_SERVICE_ORIGIN as string | undefined);
