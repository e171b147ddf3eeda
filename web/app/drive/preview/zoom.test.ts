import { describe, expect, test } from 'vitest';
import { isPdfFile } from './is-pdf-file';
import { pageLayout, stepZoom, WheelZoomAccumulator, zoomKeyOf, ZOOM_MAX } from './zoom';

const key = (key: string, extra: Partial<KeyboardEvent> = {}) => ({ key, code: '', ctrlKey: true, metaKey: false, altKey: false, ...extra });

describe('pdf viewer rules', () => {
  test.each([
    ['application/PDF; x=y', 'a.txt', true],
    [null, 'REPORT.PDF', true],
    ['', 'a.pdf', true],
    ['text/plain', 'a.pdf', false],
    [null, 'a.pdfx', false],
  ])('isPdfFile(%j, %s) = %s', (type, name, expected) => expect(isPdfFile(type, name)).toBe(expected));

  test.each([
    [key('+'), 'in'],
    [key('x', { code: 'NumpadAdd' }), 'in'],
    [key('_'), 'out'],
    [key('0', { metaKey: true, ctrlKey: false }), 'reset'],
    [key('+', { altKey: true }), null],
    [key('+', { ctrlKey: false }), null],
  ])('%j zooms %s', (event, expected) => expect(zoomKeyOf(event)).toBe(expected));

  test('steps clamp to the range; ten wheel steps past the top stay at 3', () => {
    expect([stepZoom(0.5, -1), stepZoom(1, 1), stepZoom(2.9, 1)]).toEqual([0.5, 1.25, 3]);
    const wheel = new WheelZoomAccumulator();
    let zoom = ZOOM_MAX;
    for (let n = 0; n < 10; n++) zoom = stepZoom(zoom, wheel.push(-60, n * 10));
    expect(zoom).toBe(3);
  });

  test('wheel deltas keep their remainder and restart on a turn or a pause', () => {
    const wheel = new WheelZoomAccumulator();
    expect([wheel.push(-50, 0), wheel.push(-50, 10), wheel.push(-50, 20)]).toEqual([0, 1, 1]);
    expect(wheel.push(40, 30)).toBe(0);
    expect(wheel.push(30, 40)).toBe(-1);
    // The remainder of -10 is dropped after a pause.
    expect([wheel.push(50, 400), wheel.push(10, 410)]).toEqual([0, -1]);
  });

  test('page width follows the container and zoom; the canvas stays within 2048 pixels', () => {
    expect(pageLayout(824, 1, 2)).toEqual({ width: 800, pixelRatio: 2 });
    expect(pageLayout(1524, 3, 2)).toEqual({ width: 4500, pixelRatio: 2048 / 4500 });
    expect(pageLayout(10, 1, undefined)).toEqual({ width: 1, pixelRatio: 1 });
  });
});
