import { BaseSequencer, type TestSpecification } from 'vitest/node';

// The files that take a minute or more. A fresh checkout has no timings of earlier runs, so vitest
// starts the largest files first, and a long but short-written file could start last and run
// alone at the end; these start first, and the rest keep vitest's order.
const LONGEST_FILES = [
  'e2e/failed-answers.test.ts',
  'e2e/whiteboard-pages.test.ts',
  'e2e/calls-media.test.ts',
  'e2e/mail-compose.test.ts',
  'e2e/calls-hands-mini.test.ts',
  'e2e/chat-live-room.test.ts',
  'e2e/shell-walk.test.ts',
  'e2e/chat-page.test.ts',
  'e2e/chat-offline-pages.test.ts',
  'e2e/mail-encrypted.test.ts',
  'e2e/service-faults.test.ts',
  'e2e/chat-info-panel.test.ts',
  'desktop/desktop-refresh-stall.test.ts',
  'desktop/desktop-sign-in.test.ts',
  'desktop/desktop-call-pip.test.ts',
];

const rank = (spec: TestSpecification) => {
  const index = LONGEST_FILES.findIndex((file) => spec.moduleId.endsWith(`/testing/${file}`));
  return index === -1 ? LONGEST_FILES.length : index;
};

export class LongestFirstSequencer extends BaseSequencer {
  override async sort(files: TestSpecification[]): Promise<TestSpecification[]> {
    const sorted = await super.sort(files);
    // Projects keep their place; array sort is stable, so unlisted files keep the base order.
    const projectPlace = new Map<string, number>();
    sorted.forEach((spec, index) => projectPlace.has(spec.project.name) || projectPlace.set(spec.project.name, index));
    const place = (spec: TestSpecification) => projectPlace.get(spec.project.name)!;
    return sorted.sort((a, b) => place(a) - place(b) || rank(a) - rank(b));
  }
}
