// The editor's background is the application's own `--background`, as a colour text the
// editor's canvas understands (the theme's value may be oklch or a variable). On the dark theme's
// canvas it is the colour the canvas's filter shows as that background.
import { drawnForDarkCanvas } from './dark-canvas';

const WHITE = 'rgb(255, 255, 255)';

function throughCanvas(value: string): string {
  const context = document.createElement('canvas').getContext('2d');
  if (!context) return value.startsWith('#') || value.startsWith('rgb') ? value : WHITE;
  context.fillStyle = '#ffffff';
  context.fillStyle = value;
  const read = String(context.fillStyle);
  return read === '#ffffff' && !/^(#fff(fff)?|white|rgb\(255, 255, 255\))$/i.test(value) ? WHITE : read;
}

function resolvedBackground(): string {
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

function channelsOf(colour: string): [number, number, number] | null {
  const rgb = /^rgba?\((\d+(?:\.\d+)?),\s*(\d+(?:\.\d+)?),\s*(\d+(?:\.\d+)?)/.exec(colour);
  if (rgb) return [Number(rgb[1]) / 255, Number(rgb[2]) / 255, Number(rgb[3]) / 255];
  const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(colour);
  return hex ? [parseInt(hex[1]!, 16) / 255, parseInt(hex[2]!, 16) / 255, parseInt(hex[3]!, 16) / 255] : null;
}

export function resolveViewBackground(dark: boolean): string {
  const background = resolvedBackground();
  if (!dark) return background;
  const channels = channelsOf(throughCanvas(background));
  if (!channels) return WHITE;
  const [r, g, b] = drawnForDarkCanvas(channels).map((channel) => Math.round(channel * 255));
  return `rgb(${r}, ${g}, ${b})`;
}
