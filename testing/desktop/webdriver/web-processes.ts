// The client's WebKit web processes (one per page, each inside its sandbox), found through /proc
// among this test process's descendants, and stopped and continued as a stalled machine would
// stop them. The client's own process and its network process run on.
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { basename, resolve } from 'node:path';
import { CLIENT_EXECUTABLE } from './desktop-driver.ts';

const WEB_PROCESS = 'WebKitWebProcess';

interface ProcessEntry {
  pid: number;
  parent: number;
  // The kernel's one-letter state: T when stopped by a signal.
  state: string;
  executable: string | null;
}

function readEntry(pid: number): ProcessEntry | null {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The command name in parentheses may hold spaces and parentheses of its own.
    const [state, parent] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    let executable: string | null = null;
    try {
      executable = readlinkSync(`/proc/${pid}/exe`);
    } catch {
      // A process that is ending, or not ours to read.
    }
    return { pid, parent: Number(parent), state: state!, executable };
  } catch {
    return null;
  }
}

function descendantsOf(root: number): ProcessEntry[] {
  const entries = readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .map((name) => readEntry(Number(name)))
    .filter((entry): entry is ProcessEntry => entry !== null);
  const below = new Set([root]);
  // Parents may carry higher pids than their children once pids wrap, so walk until nothing is added.
  for (let grew = true; grew; ) {
    grew = false;
    for (const entry of entries) {
      if (!below.has(entry.pid) && below.has(entry.parent)) {
        below.add(entry.pid);
        grew = true;
      }
    }
  }
  return entries.filter((entry) => entry.pid !== root && below.has(entry.pid));
}

// The client this test process started (through its WebDriver), and the web processes below it.
export function clientWebProcesses(): number[] {
  const clients = descendantsOf(process.pid).filter((entry) => entry.executable === resolve(CLIENT_EXECUTABLE));
  if (clients.length !== 1) throw new Error(`expected one running client below this test, found ${clients.length}`);
  const pages = descendantsOf(clients[0]!.pid).filter((entry) => entry.executable !== null && basename(entry.executable) === WEB_PROCESS);
  return pages.map((entry) => entry.pid);
}

export interface StoppedProcesses {
  pids: readonly number[];
  allStopped(): boolean;
  // Continues every process; safe to call more than once.
  resume(): void;
}

export function stopProcesses(pids: readonly number[]): StoppedProcesses {
  const stopped: number[] = [];
  const resume = () => {
    for (const pid of stopped.splice(0)) {
      try {
        process.kill(pid, 'SIGCONT');
      } catch {
        // Gone already.
      }
    }
  };
  try {
    for (const pid of pids) {
      process.kill(pid, 'SIGSTOP');
      stopped.push(pid);
    }
  } catch (error) {
    resume();
    throw error;
  }
  return {
    pids: [...pids],
    allStopped: () => pids.every((pid) => readEntry(pid)?.state === 'T'),
    resume,
  };
}
