// What the pages of a test's browsers and the desktop client's windows print to the console, and
// the credentials found in it. Every browser the harness launches is recorded, its uncaught page
// errors too, and so is the console output of every desktop client a test drives; after each
// test the check (console-secret-check.ts, a setup file of every project) fails the test whose
// pages printed an access or refresh token or an Authorization header, so a log line that hands a
// request error to the console whole is caught where it happens. A logged value is read to its
// depth in the page: a header sits deep inside an HTTP client's error (in a Headers object, or a
// Map), where the console's own one-line preview never shows it. The tokens looked for are those
// of every test service the process started (service/issued-tokens.ts).
import type { BrowserContext, ConsoleMessage, JSHandle, WebError } from 'playwright-core';
import { everyIssuedToken } from '../../service/issued-tokens.ts';

// One text a logged value holds: the value itself, or one member's name with its value when that is a text.
export interface LoggedText {
  name?: string;
  text?: string;
}

export interface ConsoleEntry {
  type: string;
  page: string;
  // The arguments as JSON where they can be read so (undefined where not).
  values: unknown[];
  texts: LoggedText[];
}

export interface ConsoleRecorder {
  // What the pages printed so far, once every message has been read.
  entries(): Promise<ConsoleEntry[]>;
}

// Runs in the page: the texts a value holds and the names of its own members, breadth enough for
// an HTTP client's error (its request configuration, headers and response).
function textsOf(root: unknown): LoggedText[] {
  const found: { name?: string; text?: string }[] = [];
  const seen = new Set<object>();
  const visit = (value: unknown, name: string | undefined, depth: number) => {
    if (found.length > 20_000) return;
    if (typeof value === 'string') {
      found.push(name === undefined ? { text: value } : { name, text: value });
      return;
    }
    if (name !== undefined) found.push({ name });
    if (value === null || (typeof value !== 'object' && typeof value !== 'function') || seen.has(value) || depth > 8) return;
    seen.add(value);
    // What a collection holds is none of its own members.
    if (typeof Headers !== 'undefined' && value instanceof Headers) {
      value.forEach((text, header) => visit(text, header, depth + 1));
      return;
    }
    if (value instanceof Map) {
      for (const [key, item] of value) {
        visit(key, undefined, depth + 1);
        visit(item, typeof key === 'string' ? key : undefined, depth + 1);
      }
    }
    if (value instanceof Set) for (const item of value) visit(item, undefined, depth + 1);
    let names: string[] = [];
    try {
      names = Object.getOwnPropertyNames(value);
    } catch {
      return;
    }
    for (const member of names) {
      // Data members only: a getter may do anything.
      const descriptor = Object.getOwnPropertyDescriptor(value, member);
      if (descriptor && 'value' in descriptor) visit(descriptor.value, member, depth + 1);
      else found.push({ name: member });
    }
  };
  visit(root, undefined, 0);
  return found;
}

async function readArgument(handle: JSHandle): Promise<{ value: unknown; texts: LoggedText[] }> {
  const [value, texts] = await Promise.all([
    handle.jsonValue().catch(() => undefined),
    handle.evaluate(textsOf).catch(() => null),
  ]);
  return { value, texts: texts ?? [] };
}

async function entryOf(message: ConsoleMessage): Promise<ConsoleEntry> {
  const read = await Promise.all(message.args().map(readArgument));
  return {
    type: message.type(),
    page: message.page()?.url() ?? '',
    values: read.map((argument) => argument.value),
    // The console's own text too: it is all there is when the page went before its values were read.
    texts: [{ text: message.text() }, ...read.flatMap((argument) => argument.texts)],
  };
}

// An uncaught error or rejection: its text and its stack are all the page left of it.
function entryOfError(error: WebError): ConsoleEntry {
  const thrown = error.error();
  return {
    type: 'pageerror',
    page: error.page()?.url() ?? '',
    values: [],
    texts: [{ text: thrown.message }, { text: thrown.stack ?? '' }],
  };
}

const recorders: ConsoleRecorder[] = [];

export function recordConsole(context: BrowserContext): ConsoleRecorder {
  const pending: Promise<ConsoleEntry>[] = [];
  context.on('console', (message) => pending.push(entryOf(message)));
  context.on('weberror', (error) => pending.push(Promise.resolve(entryOfError(error))));
  const recorder: ConsoleRecorder = { entries: () => Promise.all(pending) };
  recorders.push(recorder);
  return recorder;
}

// The desktop client writes every window's console messages to its output under automation, one
// line each ("CONSOLE", where the message came from, the message as text); `output` is all the
// program wrote so far.
const CONSOLE_LINE = /\bCONSOLE\b/;
export function recordConsoleOutput(output: () => string, where: string): ConsoleRecorder {
  const recorder: ConsoleRecorder = {
    entries: async () =>
      output()
        .split('\n')
        .filter((line) => CONSOLE_LINE.test(line))
        .map((line) => ({ type: 'log', page: where, values: [], texts: [{ text: line }] })),
  };
  recorders.push(recorder);
  return recorder;
}

const BEARER = /\bBearer\s+[\w.~+/=-]{8,}/i;
const SIGNED_TOKEN = /\beyJ[\w-]{2,}\.eyJ[\w-]{2,}\.[\w-]*/;
const AUTHORIZATION_NAME = /^(proxy-)?authorization$/i;
const AUTHORIZATION_LINE = /\bauthorization\s*["']?\s*[:=]/i;
const TOKEN_FIELD = /^(access|refresh|id)[_-]?token$/i;

// What of a credential each text shows; the credential itself is never repeated.
export function credentialsIn(texts: LoggedText[], issued: ReadonlySet<string>): string[] {
  const kinds = new Set<string>();
  for (const { name, text } of texts) {
    if (name !== undefined && AUTHORIZATION_NAME.test(name)) kinds.add('an Authorization header');
    if (name !== undefined && TOKEN_FIELD.test(name) && text) kinds.add(`a ${name} member`);
    if (!text) continue;
    if (AUTHORIZATION_LINE.test(text)) kinds.add('an Authorization header');
    if (BEARER.test(text)) kinds.add('a bearer credential');
    if (SIGNED_TOKEN.test(text)) kinds.add('a signed token');
    for (const token of issued) {
      if (text.includes(token)) {
        kinds.add('a token the test service issued');
        break;
      }
    }
  }
  return [...kinds];
}

let checked = new Map<ConsoleRecorder, number>();

// The console lines that printed a credential since the last check, each described without it.
export async function credentialsPrintedSinceLastCheck(): Promise<string[]> {
  const issued = new Set(everyIssuedToken());
  const findings: string[] = [];
  const next = new Map<ConsoleRecorder, number>();
  for (const recorder of recorders) {
    const entries = await recorder.entries();
    next.set(recorder, entries.length);
    for (const entry of entries.slice(checked.get(recorder) ?? 0)) {
      const kinds = credentialsIn(entry.texts, issued);
      const what = entry.type === 'pageerror' ? 'an uncaught error' : `console.${entry.type}`;
      if (kinds.length > 0) findings.push(`${what} on ${pathOf(entry.page)} printed ${kinds.join(', ')}`);
    }
  }
  checked = next;
  return findings;
}

function pathOf(address: string): string {
  try {
    return new URL(address).pathname;
  } catch {
    return address.split(/[?#]/)[0] ?? '';
  }
}
