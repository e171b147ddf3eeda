import { _api, Icon } from '@iconify/react';
import { render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import '../test-environment';
import { configureIconService } from './icon-service';
import { BusyIcon, GoogleIcon } from './local-icons';

describe('local icons', () => {
  it('draw at once, without the network', () => {
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    const { container } = render(
      <>
        <BusyIcon data-testid="busy" />
        <GoogleIcon />
      </>,
    );
    const icons = container.querySelectorAll('svg');
    expect(icons).toHaveLength(2);
    expect(icons[0]?.querySelectorAll('circle')).toHaveLength(8);
    expect(icons[0]?.querySelector('animateTransform')).not.toBeNull();
    expect(icons[1]?.querySelectorAll('path')).toHaveLength(4);
    expect(fetchSpy).not.toHaveBeenCalled();
  });
});

describe('configureIconService', () => {
  it.each([
    [undefined, 'offline'],
    ['', 'offline'],
    ['   ', 'offline'],
    ['http://icons.example', 'offline'],
    ['not a url', 'offline'],
    ['https://icons.example', 'remote'],
  ])('%s → %s', (origin, mode) => {
    expect(configureIconService(origin)).toBe(mode);
  });

  it('refuses every remote request without a service, and the icon stays empty', async () => {
    configureIconService('');
    await expect(_api.getFetch()?.('https://api.example/mdi.json')).rejects.toThrow('no icon service is configured');
    const { container } = render(<Icon icon="mdi:home" />);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(container.querySelector('svg')).toBeNull();
  });

  it('sends requests to the configured origin', async () => {
    const fetchSpy = vi.spyOn(globalThis, 'fetch').mockRejectedValue(new Error('no network in tests'));
    configureIconService('https://icons.example/some/path');
    expect(_api.getAPIConfig('')?.resources).toEqual(['https://icons.example']);
    await _api.getFetch()?.('https://icons.example/mdi.json').catch(() => {});
    expect(fetchSpy).toHaveBeenCalledWith('https://icons.example/mdi.json', undefined);
    configureIconService('');
  });
});
