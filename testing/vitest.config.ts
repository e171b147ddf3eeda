import { availableParallelism } from 'node:os';
import { defineConfig } from 'vitest/config';
import { LongestFirstSequencer } from './longest-first-sequencer.ts';

// Every service and browser test file starts its own test service on a port of its own and its
// own browser, so those files run side by side. The desktop files drive the real client under the
// one desktop session the test command gives them (display, session bus with the tray's panel,
// keyring), so they run one after another; vitest starts a one-worker project's files once every
// other file is done, where their calls and pictures do not compete with four browser workers.
// Half the cores: the media tests run four Chromiums with fake devices each, and with more files
// beside them a loaded machine starves their pages.
const workers = Number(process.env.QIRO_TEST_WORKERS ?? Math.max(2, Math.floor(availableParallelism() * 0.5)));

export default defineConfig({
  test: {
    root: import.meta.dirname,
    testTimeout: 60_000,
    // A file's start (its service, its browser, a probe page built from the application's
    // modules) waits for states only, and is slow on a loaded machine.
    hookTimeout: 120_000,
    // expect.poll waits for a state; a second is too little on a loaded machine.
    expect: { poll: { timeout: 20_000 } },
    maxWorkers: workers + 1,
    sequence: { sequencer: LongestFirstSequencer },
    projects: [
      {
        extends: true,
        test: { name: 'service-and-browser', include: ['service/**/*.test.ts', 'e2e/**/*.test.ts'], maxWorkers: workers },
      },
      {
        extends: true,
        test: { name: 'desktop', include: ['desktop/**/*.test.ts'], fileParallelism: false },
      },
    ],
  },
});
