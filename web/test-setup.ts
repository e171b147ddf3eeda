import '@testing-library/jest-dom/vitest';
import { configure } from '@testing-library/react';

// findBy… and waitFor wait for a state; on a loaded machine a lazily loaded page can take far
// longer than the library's one second to appear.
configure({ asyncUtilTimeout: 60_000 });
