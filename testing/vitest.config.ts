import { availableParallelism } from 'node:os';
import { defineConfig } from 'vitest/config';
import { LongestFirstSequencer } from './longest-first-sequencer.ts';

// Every service and browser test file starts its own test service on a port of its own and its
// own browser, so those files run side by side. Half the cores: the media tests run four
// Chromiums with fake devices each, and with more files beside them a loaded machine starves
// their pages. Every desktop file drives the real client in a desktop session of its own
// (desktop/own-desktop-session.ts), so desktop files run side by side too, but only after all
// the others (a group of their own): beside four browser workers their calls and pictures
// competed with the browsers' (a call lost the other person's picture).
const workers = Number(process.env.QIRO_TEST_WORKERS ?? Math.max(2, Math.floor(availableParallelism() * 0.5)));
const desktopWorkers = Number(process.env.QIRO_DESKTOP_TEST_WORKERS ?? 3);

export default defineConfig({
  test: {
    root: import.meta.dirname,
    testTimeout: 60_000,
    // A file's start (its service, its browser, a probe page built from the application's
    // modules) waits for states only, and is slow on a loaded machine.
    hookTimeout: 120_000,
    // expect.poll waits for a state; a second is too little on a loaded machine.
    expect: { poll: { timeout: 20_000 } },
    sequence: { sequencer: LongestFirstSequencer },
    projects: [
      {
        extends: true,
        test: {
          name: 'service-and-browser',
          include: ['service/**/*.test.ts', 'e2e/**/*.test.ts'],
          setupFiles: ['e2e/harness/console-secret-check.ts'],
          maxWorkers: workers,
        },
      },
      {
        extends: true,
        test: {
          name: 'desktop',
          include: ['desktop/**/*.test.ts'],
          setupFiles: ['desktop/own-desktop-session.ts', 'e2e/harness/console-secret-check.ts'],
          maxWorkers: desktopWorkers,
          sequence: { groupOrder: 1 },
        },
      },
    ],
  },
});
