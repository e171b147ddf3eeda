// The local test service: listens on 127.0.0.1 only and answers what the client asks of a real
// organisation's service, from in-memory state.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { DEMO_ORGANIZATION, type DemoOrganization } from './demo.ts';
import { NotificationStream } from './notification-stream.ts';

export interface TestService {
  origin: string;
  notifications: NotificationStream;
  close(): Promise<void>;
}

export interface TestServiceOptions {
  port?: number;
  organizations?: DemoOrganization[];
  // Handing in the stream of an earlier service keeps its logs across a restart.
  notifications?: NotificationStream;
}

type Handler = (request: IncomingMessage, url: URL, service: ServiceState) => Reply;
interface Reply {
  status: number;
  body: unknown;
  contentType?: string;
}
interface ServiceState {
  origin: string;
  organizations: DemoOrganization[];
  notifications: NotificationStream;
}

function problem(status: number, title: string, code: string): Reply {
  return { status, body: { type: 'about:blank', title, status, code }, contentType: 'application/problem+json' };
}

function runtimeConfig(service: ServiceState, organization: DemoOrganization) {
  const wsOrigin = service.origin.replace(/^http/, 'ws');
  return {
    apiBaseUrl: service.origin,
    chatApiUrl: service.origin,
    chatWsUrl: wsOrigin,
    notificationApiUrl: service.origin,
    appEnvTitle: organization.title,
    desktopDownloadUrl: `${service.origin}/download`,
  };
}

const routes: Record<string, Handler> = {
  'GET /health': () => ({ status: 200, body: { ok: true } }),
  'GET /api/runtime-config': (_request, url, service) => {
    const domain = url.searchParams.get('domain')?.trim().toLowerCase() ?? '';
    const organization = service.organizations.find((o) => o.domain === domain);
    if (!organization) return problem(404, 'Organization not found', 'NOT_FOUND');
    return { status: 200, body: runtimeConfig(service, organization) };
  },
  'GET /v1/notifications/me/summary': (request, _url, service) => service.notifications.summaryReply(request.headers.authorization),
};

function send(response: ServerResponse, request: IncomingMessage, reply: Reply) {
  const origin = request.headers.origin;
  if (origin) {
    response.setHeader('Access-Control-Allow-Origin', origin);
    response.setHeader('Vary', 'Origin');
  }
  response.writeHead(reply.status, { 'Content-Type': reply.contentType ?? 'application/json' });
  response.end(JSON.stringify(reply.body));
}

export async function startTestService(options: TestServiceOptions = {}): Promise<TestService> {
  const state: ServiceState = {
    origin: '',
    organizations: options.organizations ?? [DEMO_ORGANIZATION],
    notifications: options.notifications ?? new NotificationStream(),
  };
  const server: Server = createServer((request, response) => {
    const url = new URL(request.url ?? '/', state.origin);
    const handler = routes[`${request.method} ${url.pathname}`];
    send(response, request, handler ? handler(request, url, state) : problem(404, 'Not found', 'NOT_FOUND'));
  });
  server.on('upgrade', (request, socket, head) => {
    if (!state.notifications.handleUpgrade(request, socket, head)) socket.destroy();
  });
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port ?? 0, '127.0.0.1', resolve);
  });
  state.origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return {
    origin: state.origin,
    notifications: state.notifications,
    close: () =>
      new Promise((resolve) => {
        state.notifications.disconnectAll();
        server.close(() => resolve());
        server.closeAllConnections();
      }),
  };
}
