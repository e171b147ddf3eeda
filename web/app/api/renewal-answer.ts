// How every window waits for a token renewal and keeps its answer. The service carries a renewal
// out when it arrives, so the token sent is spent from then on: the request is never cut off, and
// its answer is kept whenever it lands. The wait for it still ends: after a while the renewal
// gives up, takes what storage holds by then (another window may have stored a newer session)
// and lets the next need renew again; an answer that comes later is still kept.
import { awakeTimeLimit } from './awake-time-limit';

// How long a renewal waits for its answer, counted in time the page ran. Longer than answers
// seen late in practice, shorter than the service's grace for a just-replaced refresh token, so
// that renewing again after giving up still gets the same successor.
export const RENEWAL_ANSWER_WAIT_MS = 40_000;
export const RENEWAL_UNANSWERED_MESSAGE = 'The token renewal was not answered';

// Not a refusal: the session stays for the next need.
export class RenewalUnansweredError extends Error {
  override name = 'RenewalUnansweredError';

  constructor() {
    super(RENEWAL_UNANSWERED_MESSAGE);
  }
}

export interface RenewalAnswerRules<Answer, Value> {
  // The answer, whenever it lands. Settles it as storage stands then: stores it, takes a newer
  // stored session instead, or ends the answered session when the person signed out meanwhile.
  keep(answer: Answer): Value | Promise<Value>;
  // When the wait ends unanswered: a newer stored session, else a RenewalUnansweredError.
  unanswered(): Value | Promise<Value>;
  waitMs?: number;
}

export function awaitRenewalAnswer<Answer, Value>(request: Promise<Answer>, rules: RenewalAnswerRules<Answer, Value>): Promise<Value> {
  const kept = request.then((answer) => rules.keep(answer));
  // Nobody may be waiting any more when it lands; its outcome is its own.
  kept.catch(() => undefined);
  const limit = awakeTimeLimit(rules.waitMs ?? RENEWAL_ANSWER_WAIT_MS);
  const gaveUp = new Promise<Value>((resolve, reject) => {
    limit.signal.addEventListener('abort', () => {
      try {
        resolve(rules.unanswered());
      } catch (error) {
        reject(error);
      }
    });
  });
  return Promise.race([kept, gaveUp]).finally(() => limit.dispose());
}

export function unansweredUnlessStored<Value>(newer: Value | null): Value {
  if (newer === null) throw new RenewalUnansweredError();
  return newer;
}
