// What a test tells the service to do to the next matching requests: answer a problem, answer
// a body of the test's own (a cut-off JSON text, a captive portal's HTML page, nothing), wait
// first, hold back the answer of a request it has already carried out, or drop the connection
// without an answer. A delay followed by a drop is an answer that never comes.
import type { ErrorCode } from '../../web/app/contracts/problem-details.ts';

export interface FaultMatch {
  path: string;
  method?: string;
  // How many matching requests the fault takes; 1 unless given.
  times?: number;
}

export type Fault =
  | (FaultMatch & { kind: 'fail'; code: ErrorCode })
  | (FaultMatch & { kind: 'answer'; status: number; body: string; contentType: string })
  | (FaultMatch & { kind: 'delay'; ms: number })
  | (FaultMatch & { kind: 'hold'; ms: number; released: Promise<void> })
  | (FaultMatch & { kind: 'drop' });

type Pending = Fault & { left: number };

export interface HeldAnswers {
  release(): void;
}

export class FaultPlan {
  readonly #pending: Pending[] = [];

  failNext(match: FaultMatch & { code: ErrorCode }): void {
    this.#add({ ...match, kind: 'fail' });
  }

  answerNext(match: FaultMatch & { body: string; status?: number; contentType?: string }): void {
    this.#add({ status: 200, contentType: 'application/json', ...match, kind: 'answer' });
  }

  delayNext(match: FaultMatch & { ms: number }): void {
    this.#add({ ...match, kind: 'delay' });
  }

  // The request is carried out at once (a refresh rotates the token); its answer leaves `ms`
  // after the request came, or when the test releases it if that is sooner (an answer that
  // never comes: a long `ms`, never released).
  holdAnswerNext(match: FaultMatch & { ms: number }): HeldAnswers {
    let release: () => void = () => undefined;
    const released = new Promise<void>((resolve) => (release = resolve));
    this.#add({ ...match, kind: 'hold', released });
    return { release };
  }

  dropNext(match: FaultMatch): void {
    this.#add({ ...match, kind: 'drop' });
  }

  clear(): void {
    this.#pending.length = 0;
  }

  #add(fault: Fault): void {
    this.#pending.push({ ...fault, left: fault.times ?? 1 });
  }

  // Every fault that matches this request, each used up once.
  take(method: string, path: string): Fault[] {
    const taken: Fault[] = [];
    for (const fault of this.#pending) {
      if (fault.left <= 0 || fault.path !== path || (fault.method && fault.method !== method)) continue;
      fault.left -= 1;
      taken.push(fault);
    }
    for (let index = this.#pending.length - 1; index >= 0; index--) {
      if ((this.#pending[index]?.left ?? 0) <= 0) this.#pending.splice(index, 1);
    }
    return taken;
  }
}
