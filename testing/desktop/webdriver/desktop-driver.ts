// The real desktop client driven by WebDriver: WebKitGTK's own driver starts the development
// build of `qirodesk` for automation, and selenium-webdriver speaks to the driver. Every start
// of the client shares one private home and runtime folder, so a restart finds what the last
// run stored.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http';
import { recordConsoleOutput } from '../../e2e/harness/console-secrets.ts';

export const WEBKIT_WEBDRIVER = '/usr/bin/WebKitWebDriver';
export const CLIENT_EXECUTABLE = resolve(
  import.meta.dirname,
  '../../..',
  process.env.QIRO_BUILD_DIR ?? 'build',
  'src/app/qirodesk',
);

// A port the system handed out and released, for a program that cannot be told to take port 0.
export async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const address = server.address();
  await new Promise<void>((done) => server.close(() => done()));
  if (typeof address !== 'object' || address === null) throw new Error('no port was handed out');
  return address.port;
}

export interface ClientHome {
  root: string;
  environment: NodeJS.ProcessEnv;
  lockFile: string;
  remove(): Promise<void>;
}

// A home, data, configuration and runtime folder of the test's own.
export async function makeClientHome(extra: NodeJS.ProcessEnv): Promise<ClientHome> {
  const root = await mkdtemp(join(tmpdir(), 'qiro-desktop-'));
  const runtime = join(root, 'run');
  await mkdir(runtime, { mode: 0o700 });
  await mkdir(join(root, 'home'));
  return {
    root,
    environment: {
      ...process.env,
      NO_AT_BRIDGE: '1',
      HOME: join(root, 'home'),
      XDG_DATA_HOME: join(root, 'home/.local/share'),
      XDG_CONFIG_HOME: join(root, 'home/.config'),
      XDG_CACHE_HOME: join(root, 'home/.cache'),
      XDG_RUNTIME_DIR: runtime,
      ...extra,
    },
    lockFile: join(runtime, 'com.qiro.desk.lock'),
    remove: () => rm(root, { recursive: true, force: true }),
  };
}

export interface DesktopDriver {
  // Starts the client (or another build of it) and opens a session on its main window.
  startClient(executable?: string): Promise<WebDriver>;
  log(): string;
  stop(): Promise<void>;
}

async function answers(url: string): Promise<boolean> {
  try {
    return (await fetch(url)).ok;
  } catch {
    return false;
  }
}

export async function startDesktopDriver(home: ClientHome): Promise<DesktopDriver> {
  const port = await freePort();
  let output = '';
  // A process group of its own, so that the clients it starts go with it.
  const driver: ChildProcess = spawn(WEBKIT_WEBDRIVER, [`--port=${port}`, '--host=127.0.0.1'], {
    env: home.environment,
    detached: true,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  driver.stdout?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  driver.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  // The clients it starts write there too, their windows' consoles included.
  recordConsoleOutput(() => output, 'the desktop client');
  const server = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 10_000;
  while (!(await answers(`${server}/status`))) {
    if (driver.exitCode !== null || Date.now() > deadline) throw new Error(`WebKitWebDriver did not start:\n${output}`);
    await new Promise((done) => setTimeout(done, 100));
  }
  const executor = new Executor(new HttpClient(server));
  return {
    startClient: async (executable = CLIENT_EXECUTABLE) => {
      const client = WebDriver.createSession(
        executor,
        new Capabilities({ 'webkitgtk:browserOptions': { binary: executable, args: ['--automation'] } }),
      );
      // The session exists once the driver has started the client and it answers.
      await client.getSession();
      return client;
    },
    log: () => output,
    stop: async () => {
      if (driver.exitCode !== null || driver.pid === undefined) return;
      const ended = new Promise((done) => driver.once('exit', done));
      process.kill(-driver.pid, 'SIGTERM');
      await ended;
    },
  };
}
