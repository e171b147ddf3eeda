// The two uploads of the board sync: through the API client while the page lives, and as
// keep-alive requests that outlive a closing page (plain fetch with the bearer token).
import { activeAuthConfigOrNull } from '../api/auth-config';
import type { ServerStamp } from './load-rule';
import type { SyncMode } from './board-sync';
import { updateWhiteboard, uploadWhiteboardThumbnail } from './endpoints';

export async function dataUrlToBlob(dataUrl: string): Promise<Blob> {
  return (await fetch(dataUrl)).blob();
}

const thumbnailName = (blob: Blob) => (blob.type === 'image/webp' ? 'thumbnail.webp' : 'thumbnail.png');

export class BoardUploads {
  #thumbnailAbort: AbortController | null = null;

  // The latest access token, kept by the editor page for the keep-alive requests.
  constructor(private readonly token: () => string | null) {}

  abortThumbnail(): void {
    this.#thumbnailAbort?.abort();
    this.#thumbnailAbort = null;
  }

  async uploadThumbnail(boardId: string, dataUrl: string, mode: SyncMode): Promise<void> {
    const blob = await dataUrlToBlob(dataUrl);
    if (mode === 'keep-alive') {
      const form = new FormData();
      form.append('file', new File([blob], thumbnailName(blob), { type: blob.type }));
      if (!(await this.#keepAlive('PUT', `/v1/whiteboards/${encodeURIComponent(boardId)}/thumbnail`, form))) throw new Error('The thumbnail was not taken.');
      return;
    }
    this.abortThumbnail();
    const controller = new AbortController();
    this.#thumbnailAbort = controller;
    const board = await uploadWhiteboardThumbnail.request(boardId, { file: new File([blob], thumbnailName(blob), { type: blob.type }) }, undefined, controller.signal);
    if (!board.thumbnailUrl) throw new Error('The service kept no thumbnail.');
  }

  async sendContent(boardId: string, content: Record<string, unknown>, mode: SyncMode): Promise<ServerStamp | null> {
    if (mode === 'keep-alive') {
      if (!(await this.#keepAlive('PATCH', `/v1/whiteboards/${encodeURIComponent(boardId)}`, JSON.stringify({ content })))) {
        throw new Error('The content was not taken.');
      }
      return null;
    }
    const board = await updateWhiteboard.request(boardId, { content });
    return { updatedAt: board.updatedAt, ...(board.version !== undefined ? { version: board.version } : {}) };
  }

  async #keepAlive(method: 'PUT' | 'PATCH', path: string, body: FormData | string): Promise<boolean> {
    const token = this.token();
    const base = activeAuthConfigOrNull()?.baseURL;
    if (!token || !base) return false;
    try {
      const headers: Record<string, string> = { Authorization: `Bearer ${token}` };
      if (typeof body === 'string') headers['Content-Type'] = 'application/json';
      const response = await fetch(`${base.replace(/\/$/, '')}${path}`, { method, body, headers, keepalive: true });
      return response.ok;
    } catch {
      return false;
    }
  }
}
