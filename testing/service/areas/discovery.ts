// Runtime-configuration discovery: the organisation's service addresses by its domain. The
// addresses are those of the listener asked, so the https listener answers https and wss.
import type { RuntimeConfig } from '../../../web/app/contracts/runtime-config.ts';
import { json, ProblemReply } from '../replies.ts';
import type { ServiceArea } from '../routing.ts';

export function runtimeConfigFor(origin: string, title: string): RuntimeConfig {
  return {
    apiBaseUrl: origin,
    chatApiUrl: origin,
    chatWsUrl: origin.replace(/^http/, 'ws'),
    appEnvTitle: title,
    desktopDownloadUrl: `${origin}/download`,
  };
}

export const discoveryArea: ServiceArea = {
  name: 'discovery',
  routes: {
    'GET /api/runtime-config': ({ url, origin, state }) => {
      const domain = url.searchParams.get('domain')?.trim().toLowerCase() ?? '';
      const organization = state.organizations.find((candidate) => candidate.domain === domain);
      if (!organization) throw new ProblemReply('NOT_FOUND', { detail: 'No organisation is known by this domain.' });
      return json(runtimeConfigFor(origin, organization.title));
    },
  },
};
