import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { bootstrapGateTarget } from './bootstrap-gate';
import { BootstrapGate } from './BootstrapGate';
import { resetDesktopBootstrap } from './desktop-bootstrap';
import { organizationMessages } from './messages';
import { forgetDesktopOrganizations } from './organization-store';
import { desktopHost, sampleProfile } from './test-organizations';

beforeEach(() => {
  localStorage.clear();
  forgetDesktopOrganizations();
  resetDesktopBootstrap();
});
afterEach(() => {
  cleanup();
  delete window.__QIRO_HOST__;
});

describe('bootstrapGateTarget', () => {
  it.each([
    ['/panel', '', false, false, '/auth/server-setup'],
    ['/auth/login/psw', '', false, true, '/auth/server-setup'],
    ['/auth/server-setup', '', false, false, null],
    ['/auth/server-setup', '', true, true, '/panel'],
    ['/auth/server-setup', '?add=1', true, true, null],
    ['/auth/server-setup', '', true, false, null],
    ['/panel', '', true, false, null],
  ])('%s%s, configured %s, signed in %s: %s', (path, search, runtimeConfigured, signedIn, target) => {
    expect(bootstrapGateTarget({ path, search, runtimeConfigured, signedIn })).toBe(target);
  });
});

function Where() {
  return <p data-testid="where">{useLocation().pathname}</p>;
}

function renderAt(path: string) {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <Routes>
        <Route element={<BootstrapGate />}>
          <Route path="*" element={<Where />} />
        </Route>
      </Routes>
    </MemoryRouter>,
  );
}

describe('BootstrapGate', () => {
  it('renders the routes at once in a browser', () => {
    renderAt('/panel');
    expect(screen.getByTestId('where')).toHaveTextContent('/panel');
  });

  it('in the desktop host with no organisation says it is preparing, then sends every path to the server setup', async () => {
    window.__QIRO_HOST__ = desktopHost([]);
    renderAt('/panel');
    expect(screen.getByRole('status')).toHaveTextContent(organizationMessages.preparing);
    expect(await screen.findByTestId('where')).toHaveTextContent('/auth/server-setup');
  });

  it('with an organisation renders the asked route', async () => {
    window.__QIRO_HOST__ = desktopHost([sampleProfile('acme')], 'acme.example');
    renderAt('/panel/chat');
    expect(await screen.findByTestId('where')).toHaveTextContent('/panel/chat');
  });

  it('shows a blocked start with its error and tries again on request', async () => {
    const host = desktopHost([sampleProfile('acme')], 'acme.example');
    host.failNext('profile file unreadable');
    window.__QIRO_HOST__ = host;
    renderAt('/panel');
    expect(await screen.findByRole('alert')).toHaveTextContent(organizationMessages.bootstrapFailed);
    await userEvent.click(screen.getByRole('button', { name: organizationMessages.tryAgain }));
    expect(await screen.findByTestId('where')).toHaveTextContent('/panel');
  });
});
