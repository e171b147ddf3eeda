// Which content an opened board shows. The device's clock is never compared with the
// service's: a dirty copy wins while the service still holds the content it was taken from;
// once the service has moved on, the service's content is shown and the unsent copy is kept
// aside for the person to bring back, never dropped without a word.
import type { LocalBoardRecord } from './local-store';

export type LoadChoice = 'local' | 'server' | 'server-keeping-local';

export interface ServerStamp {
  updatedAt: string;
  version?: number;
}

function serverMovedOn(local: LocalBoardRecord, server: ServerStamp): boolean {
  if (local.serverVersion !== undefined && server.version !== undefined) return server.version !== local.serverVersion;
  if (local.serverUpdatedAt === undefined) return true;
  return Date.parse(server.updatedAt) > Date.parse(local.serverUpdatedAt);
}

export function chooseBoardContent(local: LocalBoardRecord | undefined, server: ServerStamp, serverContentJson: string): LoadChoice {
  if (!local || !local.dirty) return 'server';
  if (!serverMovedOn(local, server)) return 'local';
  return local.content === serverContentJson ? 'server' : 'server-keeping-local';
}
