// The account profile's service side: avatar upload tickets, the storage stand-in the files are
// sent to (PUT/GET /storage/avatars/{key}), avatar deletion (only by the person who uploaded the
// picture), and the settings of the outside task service (GET/PUT /v1/me/integrations). Profile
// changes and the password change are the auth area's.
import { randomBytes } from 'node:crypto';
import {
  avatarDeleteQuerySchema,
  avatarUploadRequestSchema,
  integrationSettingsSchema,
  type AvatarUploadTicket,
  type IntegrationSettings,
} from '../../../web/app/contracts/profile.ts';
import { json, noContent, ProblemReply } from '../replies.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';
import { perService } from '../area-state.ts';
import { readBody, unrestricted } from './auth.ts';
import { isGroupOfCaller } from './people.ts';

export const STORAGE_PREFIX = '/storage/avatars/';

interface StoredAvatar {
  ownerId: string;
  contentType: string;
  contentLength: number;
  // One upload per ticket; a second PUT is refused.
  uploadToken: string | null;
  bytes: Buffer | null;
}

interface ProfileBook {
  avatars: Map<string, StoredAvatar>;
  integrations: Map<string, IntegrationSettings>;
}

const bookOf = perService((): ProfileBook => ({ avatars: new Map(), integrations: new Map() }));

function ticket(context: RouteContext, ownerId: string, folder: string): AvatarUploadTicket {
  const { contentType, contentLength } = readBody(avatarUploadRequestSchema, context.body);
  const key = `${folder}-${randomBytes(12).toString('hex')}`;
  const uploadToken = randomBytes(16).toString('base64url');
  bookOf(context.state).avatars.set(key, { ownerId, contentType, contentLength, uploadToken, bytes: null });
  const publicUrl = `${context.origin}${STORAGE_PREFIX}${key}`;
  return { uploadUrl: `${publicUrl}?upload=${uploadToken}`, method: 'PUT', headers: { 'Content-Type': contentType }, publicUrl };
}

// The key of an address of this storage, or null for any other address.
function storageKey(context: RouteContext, address: string): string | null {
  try {
    const url = new URL(address);
    if (url.origin !== context.origin || !url.pathname.startsWith(STORAGE_PREFIX)) return null;
    return url.pathname.slice(STORAGE_PREFIX.length);
  } catch {
    return null;
  }
}

export const profileArea: ServiceArea = {
  name: 'profile',
  routes: {
    'POST /v1/avatars/uploads': (context) => json(ticket(context, unrestricted(context).userId, 'user')),
    'POST /v1/avatars/groups/{groupId}/uploads': (context) => {
      const session = unrestricted(context);
      if (context.state.sessions.user(session.userId)?.role !== 'admin') throw new ProblemReply('FORBIDDEN');
      if (!isGroupOfCaller(context, context.params.groupId ?? '')) throw new ProblemReply('NOT_FOUND');
      return json(ticket(context, session.userId, 'group'));
    },
    'DELETE /v1/avatars': (context) => {
      const session = unrestricted(context);
      const { url } = readBody(avatarDeleteQuerySchema, Object.fromEntries(context.url.searchParams));
      const key = storageKey(context, url);
      const avatar = key ? bookOf(context.state).avatars.get(key) : undefined;
      if (!key || !avatar) throw new ProblemReply('NOT_FOUND');
      if (avatar.ownerId !== session.userId) throw new ProblemReply('FORBIDDEN', { detail: 'The picture belongs to someone else.' });
      bookOf(context.state).avatars.delete(key);
      return noContent;
    },
    [`PUT ${STORAGE_PREFIX}{key}`]: (context) => {
      const avatar = bookOf(context.state).avatars.get(context.params.key ?? '');
      const token = context.url.searchParams.get('upload');
      if (!avatar || avatar.uploadToken === null || token !== avatar.uploadToken) throw new ProblemReply('FORBIDDEN');
      if (context.request.headers['content-type'] !== avatar.contentType || context.rawBody.length !== avatar.contentLength) {
        throw new ProblemReply('VALIDATION_FAILED', { detail: 'The file is not the one the ticket was made for.' });
      }
      avatar.uploadToken = null;
      avatar.bytes = context.rawBody;
      return { status: 200 };
    },
    [`GET ${STORAGE_PREFIX}{key}`]: (context) => {
      const avatar = bookOf(context.state).avatars.get(context.params.key ?? '');
      if (!avatar?.bytes) throw new ProblemReply('NOT_FOUND');
      return { status: 200, body: avatar.bytes, contentType: avatar.contentType };
    },
    'GET /v1/me/integrations': (context) => {
      const { userId } = unrestricted(context);
      return json(bookOf(context.state).integrations.get(userId) ?? { quendorEnabled: false, quendorApiKey: null, quendorCollectionId: null });
    },
    'PUT /v1/me/integrations': (context) => {
      const { userId } = unrestricted(context);
      const settings = readBody(integrationSettingsSchema, context.body);
      bookOf(context.state).integrations.set(userId, settings);
      return json(settings);
    },
  },
};
