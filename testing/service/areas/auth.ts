// Sign-in by password, token refresh, sign-out and the signed-in person's profile.
import type { z } from 'zod';
import {
  loginRequestSchema,
  refreshRequestSchema,
  type Profile,
  type SignInResponse,
} from '../../../web/app/contracts/auth.ts';
import { json, noContent, ProblemReply } from '../replies.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';

function readBody<Schema extends z.ZodType>(schema: Schema, body: unknown): z.output<Schema> {
  const parsed = schema.safeParse(body);
  if (parsed.success) return parsed.data;
  throw new ProblemReply('VALIDATION_FAILED', {
    errors: parsed.error.issues.map((issue) => ({
      pointer: `/${issue.path.map((part) => String(part).replace(/~/g, '~0').replace(/\//g, '~1')).join('/')}`,
      detail: issue.message,
    })),
  });
}

function profileOf(context: RouteContext, userId: string): Profile {
  const user = context.state.sessions.user(userId);
  if (!user) throw new ProblemReply('UNAUTHENTICATED');
  return {
    id: user.id,
    email: user.email,
    fullName: user.fullName,
    avatarUrl: user.avatarUrl,
    role: user.role,
    mustChangePassword: user.mustChangePassword,
  };
}

export const authArea: ServiceArea = {
  name: 'auth',
  routes: {
    'POST /v1/auth/login': (context) => {
      const { email, password } = readBody(loginRequestSchema, context.body);
      const userId = context.state.sessions.checkPassword(email, password);
      if (!userId) throw new ProblemReply('UNAUTHENTICATED', { detail: 'Wrong user name or password.' });
      const answer: SignInResponse = { ...context.state.sessions.open(userId), user: profileOf(context, userId) };
      return json(answer);
    },
    'POST /v1/auth/refresh': (context) => {
      const { refreshToken } = readBody(refreshRequestSchema, context.body);
      return json(context.state.sessions.refresh(refreshToken));
    },
    // An expired access token still names the session it ends.
    'POST /v1/auth/logout': (context) => {
      const session = context.state.sessions.authenticate(context.request.headers.authorization, { allowExpired: true });
      context.state.sessions.revoke(session);
      return noContent;
    },
    'GET /v1/me': (context) => {
      const session = context.state.sessions.authenticate(context.request.headers.authorization);
      return json(profileOf(context, session.userId));
    },
  },
};
