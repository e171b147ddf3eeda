// The local test service: listens on 127.0.0.1 only and answers what the client asks of a real
// organisation's service, from in-memory state. Each area of the service brings its own route
// table (areas/); a new area joins SERVICE_AREAS or is handed in through the options.
import { createServer as createHttpServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import { createServer as createHttpsServer } from 'node:https';
import type { AddressInfo } from 'node:net';
import { accountSecurityArea } from './areas/account-security.ts';
import { adminArea } from './areas/admin.ts';
import { authArea } from './areas/auth.ts';
import { calendarArea } from './areas/calendar.ts';
import { highlightsArea } from './areas/highlights.ts';
import { changelogArea } from './areas/changelog.ts';
import { callsArea } from './areas/calls.ts';
import { chatArea, ChatService } from './areas/chat.ts';
import { chatUnreadArea } from './areas/chat-unread.ts';
import { discoveryArea, withoutOrganizationPrefix } from './areas/discovery.ts';
import { downloadArea } from './areas/download.ts';
import { DriveBook, driveArea } from './areas/drive.ts';
import { mailAttachmentsArea } from './areas/mail-attachments.ts';
import { mailArea } from './areas/mail.ts';
import { mailDraftsArea } from './areas/mail-drafts.ts';
import { mailTemplatesArea } from './areas/mail-templates.ts';
import { notificationSettingsArea, notificationSettingsBook, type NotificationSettingsBook } from './areas/notification-settings.ts';
import { peopleArea } from './areas/people.ts';
import { profileArea } from './areas/profile.ts';
import { stickyNotesArea } from './areas/sticky-notes.ts';
import { webAppFile } from './areas/web-app.ts';
import { whiteboardsArea } from './areas/whiteboards.ts';
import { makeLoopbackCertificate, publishCertificate, type Certificate } from './certificate.ts';
import { DEMO_ORGANIZATIONS, demoUsers, organizationOf, type DemoOrganization, type DemoUser } from './demo.ts';
import { FaultPlan } from './faults.ts';
import { NotificationStream, notificationsArea } from './notification-stream.ts';
import { notificationsControlArea } from './areas/notifications-control.ts';
import { problem, ProblemReply, type Reply } from './replies.ts';
import { Router, type ServiceArea } from './routing.ts';
import { registerSessionBook } from './issued-tokens.ts';
import { SessionBook } from './sessions.ts';
import type { ServiceState } from './state.ts';

export const SERVICE_AREAS: ServiceArea[] = [
  discoveryArea,
  authArea,
  notificationsArea,
  changelogArea,
  downloadArea,
  peopleArea,
  adminArea,
  accountSecurityArea,
  profileArea,
  mailAttachmentsArea,
  mailArea,
  mailDraftsArea,
  mailTemplatesArea,
  chatArea,
  chatUnreadArea,
  callsArea,
  driveArea,
  whiteboardsArea,
  stickyNotesArea,
  calendarArea,
  highlightsArea,
  notificationsControlArea,
  notificationSettingsArea,
];

export const BODY_LIMIT_BYTES = 1024 * 1024;
// Files (avatars, mail attachments of up to 10 MiB with their form) are larger than any JSON body.
export const FILE_BODY_LIMIT_BYTES = 11 * 1024 * 1024;
const LOOPBACK = '127.0.0.1';

export interface TestServiceOptions {
  port?: number;
  // Also listen with TLS on this port (0: any free one), with a certificate made at start.
  httpsPort?: number;
  // Where the public certificate is written; QIRO_DEV_CERTIFICATE when not given.
  certificatePath?: string;
  // An earlier service's certificate, so that a client that trusts it reconnects after a restart.
  certificate?: Certificate;
  organizations?: DemoOrganization[];
  users?: DemoUser[];
  accessTokenTtlSeconds?: number;
  // A built web application served beside the API.
  webRoot?: string;
  areas?: ServiceArea[];
  // Carried over from an earlier service, so that a restart keeps sign-ins, notification logs
  // and conversations, as a service that keeps them in its database would.
  sessions?: SessionBook;
  notifications?: NotificationStream;
  chat?: ChatService;
  // Where the service writes what it "sends" (one-time codes); nowhere when not given.
  log?: (line: string) => void;
}

export interface RecordedRequest {
  listener: 'http' | 'https';
  method: string;
  path: string;
  search: string;
  authorization: string | undefined;
  client: string | undefined;
  origin: string | undefined;
  accept: string | undefined;
}

export interface TestService {
  origin: string;
  organizations: DemoOrganization[];
  httpsOrigin: string | null;
  certificate: Certificate | null;
  users: DemoUser[];
  sessions: SessionBook;
  faults: FaultPlan;
  notifications: NotificationStream;
  chat: ChatService;
  drive: DriveBook;
  notificationSettings: NotificationSettingsBook;
  requests: RecordedRequest[];
  close(): Promise<void>;
}

// Where a person of the service signs in: their organisation's address on it.
export function ownOrigin(service: Pick<TestService, 'origin' | 'organizations'>, email: string): string {
  return `${service.origin}${organizationOf(service.organizations, email)?.pathPrefix ?? ''}`;
}

// The desktop host's pages and pages served from this machine; nobody else may read answers.
export function isAllowedOrigin(origin: string): boolean {
  if (origin === 'qiro://localhost') return true;
  try {
    const url = new URL(origin);
    return (url.protocol === 'http:' || url.protocol === 'https:') && ['127.0.0.1', 'localhost', '[::1]'].includes(url.hostname);
  } catch {
    return false;
  }
}

function corsHeaders(origin: string | undefined): Record<string, string> {
  if (!origin || !isAllowedOrigin(origin)) return {};
  return { 'Access-Control-Allow-Origin': origin, Vary: 'Origin' };
}

const PREFLIGHT_HEADERS = {
  'Access-Control-Allow-Methods': 'GET, POST, PUT, PATCH, DELETE',
  'Access-Control-Allow-Headers': 'Authorization, Content-Type, Accept, X-Qiro-Client, Idempotency-Key',
  'Access-Control-Max-Age': '600',
};

function send(response: ServerResponse, reply: Reply, extraHeaders: Record<string, string>): void {
  const headers: Record<string, string> = { 'Cache-Control': 'no-store', ...extraHeaders, ...reply.headers };
  if (reply.body === undefined) {
    response.writeHead(reply.status, headers).end();
    return;
  }
  const body = Buffer.isBuffer(reply.body) ? reply.body : JSON.stringify(reply.body);
  response.writeHead(reply.status, { ...headers, 'Content-Type': reply.contentType ?? 'application/json' }).end(body);
}

// A file's body (an image, plain bytes or a multipart form) is handed over as bytes; any other
// body is JSON.
async function readBody(request: IncomingMessage): Promise<{ body: unknown; rawBody: Buffer }> {
  const isFile = /^(image\/|application\/octet-stream|multipart\/form-data)/.test(request.headers['content-type'] ?? '');
  const limit = isFile ? FILE_BODY_LIMIT_BYTES : BODY_LIMIT_BYTES;
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of request) {
    size += (chunk as Buffer).length;
    if (size > limit) throw new ProblemReply('PAYLOAD_TOO_LARGE');
    chunks.push(chunk as Buffer);
  }
  const rawBody = Buffer.concat(chunks);
  if (size === 0 || isFile) return { body: undefined, rawBody };
  try {
    return { body: JSON.parse(rawBody.toString('utf8')), rawBody };
  } catch {
    throw new ProblemReply('MALFORMED_REQUEST', { detail: 'The body is not JSON.' });
  }
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

interface Listener {
  kind: 'http' | 'https';
  server: Server;
  origin: string;
}

export async function startTestService(options: TestServiceOptions = {}): Promise<TestService> {
  const users = options.users ?? demoUsers();
  const sessions = options.sessions ?? new SessionBook(users, options.accessTokenTtlSeconds ?? 900);
  registerSessionBook(sessions);
  const state: ServiceState = {
    organizations: options.organizations ?? DEMO_ORGANIZATIONS,
    sessions,
    faults: new FaultPlan(),
    notifications: options.notifications ?? new NotificationStream(),
    log: options.log ?? (() => {}),
    chat: options.chat ?? new ChatService(sessions),
    drive: new DriveBook(),
  };
  // What a session opened ends with it.
  const unwatchSessions = sessions.watch(() => {
    state.notifications.closeEnded();
    state.chat.socket.closeEnded();
  });
  const areas = [...SERVICE_AREAS, ...(options.areas ?? [])];
  const router = new Router(areas);
  const requests: RecordedRequest[] = [];

  // An organisation under a path prefix is served as if at the root; gives the prefix taken off.
  const unprefix = (request: IncomingMessage): string => {
    const url = new URL(request.url ?? '/', 'http://service');
    const path = withoutOrganizationPrefix(url.pathname, state.organizations);
    request.url = `${path}${url.search}`;
    return url.pathname.slice(0, url.pathname.length - path.length);
  };
  // A person of such an organisation is answered only under its prefix, as its real service
  // would be: an address that lost the prefix finds nothing.
  const outsideOwnPrefix = (request: IncomingMessage, prefix: string): boolean => {
    if (!request.headers.authorization) return false;
    let userId: string;
    try {
      userId = state.sessions.authenticate(request.headers.authorization, { allowExpired: true }).userId;
    } catch {
      return false;
    }
    const own = organizationOf(state.organizations, state.sessions.user(userId)?.email ?? '');
    if (prefix === '' && own?.answeredAtRoot) return false;
    return (own?.pathPrefix ?? '') !== prefix;
  };

  async function answer(request: IncomingMessage, response: ServerResponse, listener: Listener): Promise<void> {
    const prefix = unprefix(request);
    const url = new URL(request.url ?? '/', listener.origin);
    const method = request.method ?? 'GET';
    const cors = corsHeaders(request.headers.origin);
    requests.push({
      listener: listener.kind,
      method,
      path: url.pathname,
      search: url.search,
      authorization: request.headers.authorization,
      client: request.headers['x-qiro-client'] as string | undefined,
      origin: request.headers.origin,
      accept: request.headers.accept,
    });
    if (method === 'OPTIONS' && request.headers['access-control-request-method']) {
      send(response, { status: 204 }, Object.keys(cors).length ? { ...cors, ...PREFLIGHT_HEADERS } : {});
      return;
    }
    const holds: Promise<void>[] = [];
    for (const fault of state.faults.take(method, url.pathname)) {
      if (fault.kind === 'delay') await sleep(fault.ms);
      // A hold longer than the test keeps nothing running after it.
      if (fault.kind === 'hold') holds.push(Promise.race([new Promise<void>((resolve) => setTimeout(resolve, fault.ms).unref()), fault.released]));
      if (fault.kind === 'drop') {
        request.socket.destroy();
        return;
      }
      if (fault.kind === 'answer') {
        response.writeHead(fault.status, { 'Cache-Control': 'no-store', ...cors, 'Content-Type': fault.contentType }).end(fault.body);
        return;
      }
      if (fault.kind === 'fail') {
        send(response, problem(fault.code, { detail: 'Failure asked for by a test.' }), cors);
        return;
      }
    }
    const found = outsideOwnPrefix(request, prefix) ? null : router.find(method, url.pathname);
    if (typeof found !== 'object' || found === null) {
      const isApi = url.pathname.startsWith('/v1/') || url.pathname.startsWith('/api/');
      const file = options.webRoot && !isApi && (method === 'GET' || method === 'HEAD')
        ? await webAppFile(options.webRoot, url.pathname)
        : null;
      send(response, file ?? problem('NOT_FOUND'), file ? {} : cors);
      return;
    }
    const { body, rawBody } = await readBody(request);
    const reply = await found.handler({ request, url, params: found.params, body, rawBody, origin: listener.origin, prefix, state });
    for (const hold of holds) await hold;
    if (!response.destroyed) send(response, reply, cors);
  }

  function handlerFor(listener: () => Listener) {
    return (request: IncomingMessage, response: ServerResponse) => {
      answer(request, response, listener()).catch((error: unknown) => {
        const reply = error instanceof ProblemReply ? error.reply : problem('INTERNAL_ERROR');
        if (!(error instanceof ProblemReply)) console.error('test service: handler failed', error);
        if (!response.headersSent) send(response, reply, corsHeaders(request.headers.origin));
        else response.destroy();
      });
    };
  }

  async function listen(kind: 'http' | 'https', server: Server, port: number): Promise<Listener> {
    const listener: Listener = { kind, server, origin: '' };
    server.on('request', handlerFor(() => listener));
    server.on('upgrade', (request, socket, head) => {
      unprefix(request);
      if (!areas.some((area) => area.upgrade?.(request, socket, head, state))) socket.destroy();
    });
    await new Promise<void>((resolve, reject) => {
      server.once('error', reject);
      server.listen(port, LOOPBACK, resolve);
    });
    listener.origin = `${kind}://${LOOPBACK}:${(server.address() as AddressInfo).port}`;
    return listener;
  }

  const listeners = [await listen('http', createHttpServer(), options.port ?? 0)];
  let certificate: Certificate | null = null;
  if (options.httpsPort !== undefined) {
    certificate = options.certificate ?? (await makeLoopbackCertificate());
    const path = options.certificatePath ?? process.env.QIRO_DEV_CERTIFICATE;
    if (path) await publishCertificate(certificate, path);
    listeners.push(await listen('https', createHttpsServer(certificate), options.httpsPort));
  }

  return {
    origin: listeners[0]?.origin ?? '',
    organizations: state.organizations,
    httpsOrigin: listeners[1]?.origin ?? null,
    certificate,
    users,
    sessions: state.sessions,
    faults: state.faults,
    notifications: state.notifications,
    chat: state.chat,
    drive: state.drive,
    notificationSettings: notificationSettingsBook(state),
    requests,
    close: async () => {
      unwatchSessions();
      // Upgraded sockets are no longer the listeners' connections: end them first.
      state.notifications.disconnectAll();
      state.chat.socket.disconnectAll();
      await Promise.all(
        listeners.map(
          (listener) =>
            new Promise<void>((resolve) => {
              listener.server.close(() => resolve());
              listener.server.closeAllConnections();
            }),
        ),
      );
    },
  };
}
