import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import type { HostBridge } from '../../desktop/host-bridge';
import { installExternalLinkInterceptor } from './external-links';

let open: Mock<(url: string) => Promise<void>>;
let remove: () => void;
let pageSawClick: Mock<(event: Event) => void>;

function anchor(attributes: Record<string, string>, text = 'link'): HTMLAnchorElement {
  const element = document.createElement('a');
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
  element.innerHTML = `<span>${text}</span>`;
  document.body.append(element);
  return element;
}

function click(target: Element, init: MouseEventInit = {}): MouseEvent {
  const event = new MouseEvent('click', { bubbles: true, cancelable: true, composed: true, button: 0, ...init });
  target.dispatchEvent(event);
  return event;
}

beforeEach(() => {
  window.__QIRO_HOST__ = {} as HostBridge;
  open = vi.fn<(url: string) => Promise<void>>().mockResolvedValue(undefined);
  pageSawClick = vi.fn<(event: Event) => void>();
  document.addEventListener('click', pageSawClick);
  remove = installExternalLinkInterceptor(open);
});
afterEach(() => {
  remove();
  document.removeEventListener('click', pageSawClick);
  document.body.innerHTML = '';
  delete window.__QIRO_HOST__;
  vi.restoreAllMocks();
});

describe('the external-link interceptor', () => {
  it.each([
    ['a plain click on target _blank with https', { href: 'https://acme.example/a', target: '_blank' }, {}, true],
    ['a control-click on an in-page https link', { href: 'https://acme.example/b' }, { ctrlKey: true }, true],
    ['a shift-click on a mailto link', { href: 'mailto:a@acme.example' }, { shiftKey: true }, true],
    ['a tel link in a new window', { href: 'tel:+989120000000', target: '_blank' }, {}, true],
    ['an alt-click', { href: 'https://acme.example/c', target: '_blank' }, { altKey: true }, false],
    ['a meta-click', { href: 'https://acme.example/c', target: '_blank' }, { metaKey: true }, false],
    ['a middle-button click', { href: 'https://acme.example/c', target: '_blank' }, { button: 1 }, false],
    ['a plain click without a new-window target', { href: 'https://acme.example/d' }, {}, false],
    ['a javascript: link', { href: 'javascript:alert(1)', target: '_blank' }, {}, false],
    ['a file: link', { href: 'file:///etc/passwd', target: '_blank' }, {}, false],
    ['an anchor without an address', { target: '_blank' }, {}, false],
  ])('%s → handled %s', (_name, attributes, init, handled) => {
    const link = anchor(attributes);
    const event = click(link.querySelector('span') as Element, init);
    expect(event.defaultPrevented).toBe(handled);
    expect(open).toHaveBeenCalledTimes(handled ? 1 : 0);
    if (handled) expect(open).toHaveBeenCalledWith(link.href);
    expect(pageSawClick).toHaveBeenCalledTimes(handled ? 0 : 1);
  });

  it('leaves a click that the page already prevented', () => {
    const link = anchor({ href: 'https://acme.example/', target: '_blank' });
    const event = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 });
    event.preventDefault();
    link.dispatchEvent(event);
    expect(open).not.toHaveBeenCalled();
  });

  it('logs a failed opening and leaves the page as it is', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    open.mockRejectedValue(new Error('refused'));
    const event = click(anchor({ href: 'https://acme.example/', target: '_blank' }));
    expect(event.defaultPrevented).toBe(true);
    await vi.waitFor(() => expect(error).toHaveBeenCalledWith('Failed to open external URL', expect.any(Error)));
  });

  it('does nothing in a browser', () => {
    remove();
    delete window.__QIRO_HOST__;
    remove = installExternalLinkInterceptor(open);
    const event = click(anchor({ href: 'https://acme.example/', target: '_blank' }));
    expect(event.defaultPrevented).toBe(false);
    expect(open).not.toHaveBeenCalled();
  });

  it('stops intercepting once removed', () => {
    remove();
    click(anchor({ href: 'https://acme.example/', target: '_blank' }));
    expect(open).not.toHaveBeenCalled();
  });
});
