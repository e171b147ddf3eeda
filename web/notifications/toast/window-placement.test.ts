import { describe, expect, it } from 'vitest';
import { toastCornerOf } from '../presenter/toast-corner';
import { toastWindowBounds, type WorkArea } from './window-placement';

const area = (scaleFactor: number): WorkArea => ({ scaleFactor, left: 100, top: 50, right: 100 + 2560, bottom: 50 + 1400 });

describe('toast window bounds', () => {
  it.each([
    ['bottom-right', 1.5, 100, { width: 588, height: 192, x: 2660 - 588, y: 1450 - 192 }],
    ['bottom-right', 1, 100, { width: 392, height: 128, x: 2660 - 392, y: 1450 - 128 }],
    ['top-right', 2, 100.2, { width: 784, height: 257, x: 2660 - 784, y: 50 }],
    ['bottom-left', 1.25, 81, { width: 490, height: 137, x: 100, y: 1450 - 137 }],
  ] as const)('%s at scale %s with a stack of %s px', (corner, scale, height, expected) => {
    expect(toastWindowBounds(height, area(scale), corner)).toEqual(expected);
  });

  // Without transparency: the cards' own width and height, 14 px in from the corner.
  it.each([
    ['bottom-right', 1, 100, { width: 364, height: 100, x: 2660 - 14 - 364, y: 1450 - 14 - 100 }],
    ['top-right', 2, 100.2, { width: 728, height: 201, x: 2660 - 28 - 728, y: 50 + 28 }],
    ['bottom-left', 1.25, 81, { width: 455, height: 102, x: 100 + 18, y: 1450 - 18 - 102 }],
  ] as const)('on an opaque screen, %s at scale %s with a stack of %s px', (corner, scale, height, expected) => {
    expect(toastWindowBounds(height, area(scale), corner, true)).toEqual(expected);
  });

  it.each([['top-left'], ['TOP-RIGHT'], [''], [null]])('the corner %s means the bottom right', (value) => {
    expect(toastCornerOf(value)).toBe('bottom-right');
  });
});
