// The files marked to run without a document test logic only and load none of this.
if (typeof document !== 'undefined') {
  await import('@testing-library/jest-dom/vitest');
  const { configure } = await import('@testing-library/react');
  // findBy… and waitFor wait for a state; on a loaded machine a lazily loaded page can take far
  // longer than the library's one second to appear.
  configure({ asyncUtilTimeout: 60_000 });
}

export {};
