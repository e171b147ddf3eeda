// Route tables: each area of the service keeps its own, keyed "METHOD /path" with {name}
// segments for path parameters. An area may also take WebSocket upgrades.
import type { IncomingMessage } from 'node:http';
import type { Duplex } from 'node:stream';
import type { Reply } from './replies.ts';
import type { ServiceState } from './state.ts';

export interface RouteContext {
  request: IncomingMessage;
  url: URL;
  params: Record<string, string>;
  // The parsed JSON body; undefined without one or for a file's body.
  body: unknown;
  // The body's bytes as they came.
  rawBody: Buffer;
  // The origin of the listener the request came in on (http or https).
  origin: string;
  // The path prefix of the organisation the request was addressed to ("" at the root).
  prefix: string;
  state: ServiceState;
}

export type RouteHandler = (context: RouteContext) => Reply | Promise<Reply>;
export type RouteTable = Record<string, RouteHandler>;

export interface ServiceArea {
  name: string;
  routes?: RouteTable;
  // Answers true when it took the socket.
  upgrade?(request: IncomingMessage, socket: Duplex, head: Buffer, state: ServiceState): boolean;
}

interface CompiledRoute {
  method: string;
  pattern: RegExp;
  names: string[];
  handler: RouteHandler;
}

function decodedSegment(segment: string): string | null {
  try {
    return decodeURIComponent(segment);
  } catch {
    return null;
  }
}

export class Router {
  readonly #routes: CompiledRoute[] = [];

  constructor(areas: ServiceArea[]) {
    for (const area of areas) {
      for (const [key, handler] of Object.entries(area.routes ?? {})) {
        const [method = '', path = ''] = key.split(' ');
        const names: string[] = [];
        const source = path
          .split('/')
          .map((segment) => {
            const name = /^\{(\w+)\}$/.exec(segment)?.[1];
            if (!name) return segment.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
            names.push(name);
            return '([^/]+)';
          })
          .join('/');
        this.#routes.push({ method, pattern: new RegExp(`^${source}$`), names, handler });
      }
    }
  }

  // A path that some route has, under another method, is still known.
  find(method: string, path: string): { handler: RouteHandler; params: Record<string, string> } | 'wrong-method' | null {
    let known = false;
    for (const route of this.#routes) {
      const match = route.pattern.exec(path);
      if (!match) continue;
      const values = route.names.map((_, index) => decodedSegment(match[index + 1] ?? ''));
      // A segment that is no valid escape names nothing this route could serve.
      if (values.includes(null)) continue;
      known = true;
      if (route.method !== method) continue;
      return { handler: route.handler, params: Object.fromEntries(route.names.map((name, index) => [name, values[index]!])) };
    }
    return known ? 'wrong-method' : null;
  }
}
