// The editor's background is the application's own `--background`, as a colour text the
// editor's canvas understands (the theme's value may be oklch or a variable).
const WHITE = 'rgb(255, 255, 255)';

function throughCanvas(value: string): string {
  const context = document.createElement('canvas').getContext('2d');
  if (!context) return value.startsWith('#') || value.startsWith('rgb') ? value : WHITE;
  context.fillStyle = '#ffffff';
  context.fillStyle = value;
  const read = String(context.fillStyle);
  return read === '#ffffff' && !/^(#fff(fff)?|white|rgb\(255, 255, 255\))$/i.test(value) ? WHITE : read;
}

export function resolveViewBackground(): string {
  const value = getComputedStyle(document.documentElement).getPropertyValue('--background').trim();
  if (!value) return WHITE;
  const probe = document.createElement('div');
  probe.style.cssText = 'position:absolute;visibility:hidden;pointer-events:none;width:1px;height:1px';
  probe.style.background = value;
  document.body.append(probe);
  const computed = getComputedStyle(probe).backgroundColor;
  probe.remove();
  if (computed && computed !== 'transparent' && computed !== 'rgba(0, 0, 0, 0)' && !computed.includes('var(')) return computed;
  return throughCanvas(value);
}
