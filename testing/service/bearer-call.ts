// Requests to the test service as a signed-in person, for the service's own tests.
import { signInResponseSchema } from '../../web/app/contracts/auth.ts';
import { ownOrigin, type TestService } from './server.ts';

export interface BearerAnswer {
  status: number;
  body: unknown;
}

// A JSON body is sent as JSON; form data goes as it is, with the boundary fetch gives it.
export async function bearerCall(origin: string, method: string, path: string, token: string, body?: unknown): Promise<BearerAnswer> {
  const isForm = body instanceof FormData;
  const response = await fetch(`${origin}${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, ...(body === undefined || isForm ? {} : { 'Content-Type': 'application/json' }) },
    body: body === undefined ? undefined : isForm ? body : JSON.stringify(body),
  });
  const text = await response.text();
  return { status: response.status, body: text ? (JSON.parse(text) as unknown) : undefined };
}

// Every seeded person signed in through the login route, as the client signs in: email → access token.
export async function signInEveryone(service: TestService): Promise<Record<string, string>> {
  const tokens: Record<string, string> = {};
  for (const user of service.users) {
    const response = await fetch(`${ownOrigin(service, user.email)}/v1/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: user.email, password: user.password }),
    });
    tokens[user.email] = signInResponseSchema.parse(await response.json()).accessToken;
  }
  return tokens;
}
