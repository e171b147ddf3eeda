// The session books of every service started in this process, so that a test's checks know each
// token issued, whoever started the service (a shared harness or the test file itself).
import type { SessionBook } from './sessions.ts';

const books = new Set<SessionBook>();

export function registerSessionBook(book: SessionBook): void {
  books.add(book);
}

export function everyIssuedToken(): string[] {
  return [...books].flatMap((book) => book.issuedTokens());
}
