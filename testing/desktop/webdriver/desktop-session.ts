// A desktop session of the process's own: scripts/with-desktop-session.sh (its display, its
// session bus, its unlocked keyring, a fresh home and runtime folder) holds a small program that
// reports the session's environment and stays until its input ends, and this process takes that
// environment as its own. The session ends when this process leaves it or ends.
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { createInterface } from 'node:readline';

const WITH_DESKTOP_SESSION = resolve(import.meta.dirname, '../../../scripts/with-desktop-session.sh');
const REPORT_AND_HOLD = 'process.stdout.write(JSON.stringify(process.env) + "\\n"); process.stdin.resume();';

export interface DesktopSession {
  // Ends the session and gives the process back the environment it had before.
  leave(): Promise<void>;
}

// Makes in process.env the changes that lead from `from` to `to`.
function changeEnvironment(from: NodeJS.ProcessEnv, to: NodeJS.ProcessEnv): void {
  for (const name of Object.keys(from)) if (!(name in to)) delete process.env[name];
  for (const [name, value] of Object.entries(to)) if (from[name] !== value) process.env[name] = value;
}

export async function enterDesktopSession(): Promise<DesktopSession> {
  const outside = { ...process.env };
  const holder = spawn('bash', [WITH_DESKTOP_SESSION, process.execPath, '-e', REPORT_AND_HOLD], {
    env: outside,
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const ended = new Promise<number | null>((done) => holder.once('exit', done));
  const firstLine = new Promise<string | undefined>((done) => {
    const lines = createInterface({ input: holder.stdout! });
    lines.once('line', (line) => {
      done(line);
      lines.close();
    });
    lines.once('close', () => done(undefined));
  });
  const reported = await Promise.race([firstLine, ended.then(() => undefined)]);
  if (reported === undefined) {
    holder.stdin!.end();
    throw new Error(`the desktop session did not start (exit code ${await ended})`);
  }
  const inside = JSON.parse(reported) as NodeJS.ProcessEnv;
  changeEnvironment(outside, inside);
  return {
    leave: async () => {
      changeEnvironment(inside, outside);
      holder.stdin!.end();
      const code = await ended;
      holder.stdout!.destroy();
      if (code !== 0) throw new Error(`the desktop session ended with exit code ${code}`);
    },
  };
}
