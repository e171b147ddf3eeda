// Sign-in by password, by one-time code and through the sign-in provider; token refresh,
// password change, sign-out and the signed-in person's profile. The provider is played by this
// service too: its sign-in page signs in the demo organisation's first person at once.
import type { z } from 'zod';
import {
  changePasswordRequestSchema,
  loginRequestSchema,
  otpSendRequestSchema,
  otpVerifyRequestSchema,
  profileChangesSchema,
  providerCallbackRequestSchema,
  providerUrlQuerySchema,
  refreshRequestSchema,
  type Profile,
  type SignInResponse,
} from '../../../web/app/contracts/auth.ts';
import { json, noContent, ProblemReply, type Reply } from '../replies.ts';
import { organizationOf } from '../demo.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';
import type { Session } from '../sessions.ts';
import { sessionDeviceOf } from '../session-device.ts';
import { ONE_TIME_CODE_TTL_SECONDS } from '../sign-in-codes.ts';

export const PROVIDER_AUTHORIZE_PATH = '/oauth/authorize';
// Where the provider sends the browser back: the password page of the web application.
export const PROVIDER_RETURN_PATH = '/auth/login/psw';
export const NEW_PASSWORD_MIN_LENGTH = 8;

function pointer(path: readonly PropertyKey[]): string {
  return `/${path.map((part) => String(part).replace(/~/g, '~0').replace(/\//g, '~1')).join('/')}`;
}

export function readBody<Schema extends z.ZodType>(schema: Schema, body: unknown): z.output<Schema> {
  const parsed = schema.safeParse(body);
  if (parsed.success) return parsed.data;
  throw new ProblemReply('VALIDATION_FAILED', {
    errors: parsed.error.issues.map((issue) => ({ pointer: pointer(issue.path), detail: issue.message })),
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
    phone: user.phone,
    unit: user.unit,
    theme: user.theme,
  };
}

function signedIn(context: RouteContext, userId: string): Reply {
  const answer: SignInResponse = { ...context.state.sessions.open(userId, sessionDeviceOf(context.request)), user: profileOf(context, userId) };
  return json(answer);
}

// A person signs in only on their own organisation's page, as its own service knows only them;
// elsewhere they are refused as a stranger is.
function signsInHere(context: RouteContext, userId: string): boolean {
  const own = organizationOf(context.state.organizations, context.state.sessions.user(userId)?.email ?? '');
  return own !== undefined && (own.pathPrefix ?? '') === context.prefix;
}

export function authenticated(context: RouteContext): Session {
  return context.state.sessions.authenticate(context.request.headers.authorization);
}

// A person who must change the password may read the profile and change the password, nothing else.
export function unrestricted(context: RouteContext): Session {
  const session = authenticated(context);
  if (context.state.sessions.user(session.userId)?.mustChangePassword) throw new ProblemReply('PASSWORD_CHANGE_REQUIRED');
  return session;
}

export const authArea: ServiceArea = {
  name: 'auth',
  routes: {
    'POST /v1/auth/login': (context) => {
      const { email, password } = readBody(loginRequestSchema, context.body);
      const userId = context.state.sessions.checkPassword(email, password);
      if (!userId || !signsInHere(context, userId)) throw new ProblemReply('UNAUTHENTICATED', { detail: 'Wrong user name or password.' });
      return signedIn(context, userId);
    },
    'POST /v1/auth/refresh': (context) => {
      const { refreshToken } = readBody(refreshRequestSchema, context.body);
      const { userId, ...tokens } = context.state.sessions.refresh(refreshToken);
      return json({ ...tokens, user: profileOf(context, userId) });
    },
    // An expired access token still names the session it ends.
    'POST /v1/auth/logout': (context) => {
      const session = context.state.sessions.authenticate(context.request.headers.authorization, { allowExpired: true });
      context.state.sessions.revoke(session);
      return noContent;
    },
    'POST /v1/auth/change-password': (context) => {
      const session = authenticated(context);
      const { currentPassword, newPassword } = readBody(changePasswordRequestSchema, context.body);
      if (newPassword.length < NEW_PASSWORD_MIN_LENGTH) {
        throw new ProblemReply('VALIDATION_FAILED', { errors: [{ pointer: '/newPassword', detail: 'The new password is too short.' }] });
      }
      if (!context.state.sessions.changePassword(session.userId, currentPassword, newPassword)) {
        throw new ProblemReply('VALIDATION_FAILED', { errors: [{ pointer: '/currentPassword', detail: 'The current password is wrong.' }] });
      }
      return noContent;
    },
    // Every well-formed number gets the same answer, so the answer tells nobody who is a person
    // here; only a person's number receives a code.
    'POST /v1/auth/otp/send': (context) => {
      const { phone } = readBody(otpSendRequestSchema, context.body);
      const { codes } = context.state.sessions;
      let expiresAt = Date.now() + ONE_TIME_CODE_TTL_SECONDS * 1000;
      if (context.state.sessions.userIdByPhone(phone)) {
        expiresAt = codes.issueOneTimeCode(phone);
        context.state.log(`one-time code for ${phone}: ${codes.oneTimeCode(phone)}`);
      }
      return json({ expiresAt: new Date(expiresAt).toISOString(), codeLength: 5 });
    },
    'POST /v1/auth/otp/verify': (context) => {
      const { phone, code } = readBody(otpVerifyRequestSchema, context.body);
      const userId = context.state.sessions.userIdByPhone(phone);
      if (!userId || !signsInHere(context, userId) || !context.state.sessions.codes.checkOneTimeCode(phone, code)) {
        throw new ProblemReply('UNAUTHENTICATED', { detail: 'The code is wrong or has expired.' });
      }
      return signedIn(context, userId);
    },
    'GET /v1/auth/google/url': (context) => {
      const { browserChallenge } = readBody(providerUrlQuerySchema, Object.fromEntries(context.url.searchParams));
      const here = context.state.organizations.find((organization) => (organization.pathPrefix ?? '') === context.prefix);
      const userId = here ? context.state.sessions.firstUserIdOf(here.domain) : null;
      if (!userId) throw new ProblemReply('NOT_IMPLEMENTED', { detail: 'No person can sign in through the provider.' });
      const state = context.state.sessions.codes.openProviderGrant(browserChallenge, userId);
      return json({ url: `${context.origin}${PROVIDER_AUTHORIZE_PATH}?state=${encodeURIComponent(state)}` });
    },
    // The provider's own page: the person is signed in there at once and sent back with a code.
    [`GET ${PROVIDER_AUTHORIZE_PATH}`]: (context) => {
      const state = context.url.searchParams.get('state') ?? '';
      const code = context.state.sessions.codes.authorizeProviderGrant(state);
      const back = new URL(PROVIDER_RETURN_PATH, context.origin);
      if (code) {
        back.searchParams.set('code', code);
        back.searchParams.set('state', state);
      } else {
        back.searchParams.set('error', 'access_denied');
      }
      return { status: 302, headers: { Location: back.href } };
    },
    'POST /v1/auth/google/callback': (context) => {
      const { code, state, browserVerifier } = readBody(providerCallbackRequestSchema, context.body);
      const userId = context.state.sessions.codes.redeemProviderGrant(state, code, browserVerifier);
      if (!userId || !signsInHere(context, userId)) throw new ProblemReply('UNAUTHENTICATED', { detail: 'The sign-in could not be confirmed.' });
      return signedIn(context, userId);
    },
    'GET /v1/me': (context) => json(profileOf(context, authenticated(context).userId)),
    'PATCH /v1/me': (context) => {
      const session = unrestricted(context);
      const changes = readBody(profileChangesSchema, context.body);
      context.state.sessions.updateUser(session.userId, changes);
      return json(profileOf(context, session.userId));
    },
  },
};
