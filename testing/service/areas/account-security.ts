// The signed-in person's sessions and API keys. A key's secret is kept only as a digest: the
// full key is in the answer that creates it and nowhere else.
import { createHash, randomBytes, randomUUID } from 'node:crypto';
import { createApiKeyRequestSchema, ADMIN_ONLY_API_KEY_PERMISSIONS, revokeOtherSessionsQuerySchema, type AccountSession, type ApiKey } from '../../../web/app/contracts/account-security.ts';
import { perService } from '../area-state.ts';
import { json, noContent, ProblemReply } from '../replies.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';
import type { Session } from '../sessions.ts';
import type { ServiceState } from '../state.ts';
import { readBody, unrestricted } from './auth.ts';

const KEY_PREFIX_LENGTH = 12;

interface StoredKey extends ApiKey {
  userId: string;
  digest: string;
}

const keysOf = perService((_state: ServiceState) => new Map<string, StoredKey>());
const iso = (time: number) => new Date(time).toISOString();

function sessionAnswer(session: Session, current: Session): AccountSession {
  return {
    id: session.id,
    isCurrent: session.id === current.id,
    ...session.device,
    lastActiveAt: iso(session.lastActiveAt),
    createdAt: iso(session.createdAt),
  };
}

function keyAnswer({ userId: _userId, digest: _digest, ...key }: StoredKey): ApiKey {
  return key;
}

function ownKey(context: RouteContext, userId: string): StoredKey {
  const key = keysOf(context.state).get(context.params.keyId ?? '');
  if (!key || key.userId !== userId || key.status !== 'active') throw new ProblemReply('NOT_FOUND');
  return key;
}

export const accountSecurityArea: ServiceArea = {
  name: 'account-security',
  routes: {
    'GET /v1/me/sessions': (context) => {
      const current = unrestricted(context);
      return json({ items: context.state.sessions.sessionsOf(current.userId).map((session) => sessionAnswer(session, current)) });
    },
    'DELETE /v1/me/sessions/{sessionId}': (context) => {
      const current = unrestricted(context);
      const session = context.state.sessions.sessionsOf(current.userId).find((candidate) => candidate.id === context.params.sessionId);
      if (!session) throw new ProblemReply('NOT_FOUND');
      // This device signs out instead.
      if (session.id === current.id) throw new ProblemReply('UNPROCESSABLE');
      context.state.sessions.revoke(session);
      return noContent;
    },
    'DELETE /v1/me/sessions': (context) => {
      const current = unrestricted(context);
      readBody(revokeOtherSessionsQuerySchema, Object.fromEntries(context.url.searchParams));
      for (const session of context.state.sessions.sessionsOf(current.userId)) if (session.id !== current.id) context.state.sessions.revoke(session);
      return noContent;
    },
    'GET /v1/api-keys': (context) => {
      const { userId } = unrestricted(context);
      return json({ items: [...keysOf(context.state).values()].filter((key) => key.userId === userId).map(keyAnswer) });
    },
    'POST /v1/api-keys': (context) => {
      const { userId } = unrestricted(context);
      const { name, description, permissions } = readBody(createApiKeyRequestSchema, context.body);
      const isAdministrator = context.state.sessions.user(userId)?.role === 'admin';
      if (!isAdministrator && permissions.some((permission) => ADMIN_ONLY_API_KEY_PERMISSIONS.includes(permission))) throw new ProblemReply('FORBIDDEN');
      const plainKey = `qk_${randomBytes(24).toString('base64url')}`;
      const keyPrefix = plainKey.slice(0, KEY_PREFIX_LENGTH);
      const key: StoredKey = {
        id: randomUUID(),
        userId,
        digest: createHash('sha256').update(plainKey).digest('hex'),
        name: name.trim(),
        description,
        keyPrefix,
        maskedKey: `${keyPrefix}${'•'.repeat(8)}${plainKey.slice(-4)}`,
        permissions: [...new Set(permissions)],
        status: 'active',
        createdAt: iso(Date.now()),
        lastUsedAt: null,
        expiresAt: null,
      };
      keysOf(context.state).set(key.id, key);
      return json({ ...keyAnswer(key), plainKey }, 201);
    },
    'DELETE /v1/api-keys/{keyId}': (context) => {
      const { userId } = unrestricted(context);
      ownKey(context, userId).status = 'revoked';
      return noContent;
    },
  },
};
