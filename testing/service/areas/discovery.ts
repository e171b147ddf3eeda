// Runtime-configuration discovery: the organisation's service addresses by its domain. The
// addresses are those of the listener asked, so the https listener answers https and wss.
import type { RuntimeConfig } from '../../../web/app/contracts/runtime-config.ts';
import { json, ProblemReply } from '../replies.ts';
import type { ServiceArea } from '../routing.ts';

export function runtimeConfigFor(origin: string, title: string, pathPrefix = ''): RuntimeConfig {
  const base = `${origin}${pathPrefix}`;
  return {
    apiBaseUrl: base,
    chatApiUrl: base,
    chatWsUrl: base.replace(/^http/, 'ws'),
    appEnvTitle: title,
    desktopDownloadUrl: `${base}/download`,
  };
}

// The path a request names once an organisation's prefix is taken off it.
export function withoutOrganizationPrefix(path: string, organizations: readonly { pathPrefix?: string }[]): string {
  for (const { pathPrefix } of organizations) {
    if (pathPrefix && path.startsWith(`${pathPrefix}/`)) return path.slice(pathPrefix.length);
  }
  return path;
}

export const discoveryArea: ServiceArea = {
  name: 'discovery',
  routes: {
    'GET /api/runtime-config': ({ url, origin, state }) => {
      const domain = url.searchParams.get('domain')?.trim().toLowerCase() ?? '';
      const organization = state.organizations.find((candidate) => candidate.domain === domain);
      if (!organization) throw new ProblemReply('NOT_FOUND', { detail: 'No organisation is known by this domain.' });
      return json(runtimeConfigFor(origin, organization.title, organization.pathPrefix));
    },
  },
};
