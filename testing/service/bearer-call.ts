// One JSON request to the test service as a signed-in person, for the service's own tests.
export interface BearerAnswer {
  status: number;
  body: unknown;
}

export async function bearerCall(origin: string, method: string, path: string, token: string, body?: unknown): Promise<BearerAnswer> {
  const response = await fetch(`${origin}${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  return { status: response.status, body: text ? (JSON.parse(text) as unknown) : undefined };
}
