// The editor draws its dark theme by filtering its canvas (invert 93 %, then a half turn of hue),
// so stored colours read the same in both themes and a dark stroke shows light on the dark
// canvas. The canvas's own background goes through the filter too: to show the application's
// dark background it is given the colour the filter turns into it (or the nearest one it can).

type Rgb = readonly [number, number, number];

const INVERT = 0.93;
const HUE_TURN = Math.PI;

// The sRGB matrix of a hue rotation, as filters define it.
function hueRotation(angle: number): number[][] {
  const cos = Math.cos(angle);
  const sin = Math.sin(angle);
  return [
    [0.213 + cos * 0.787 - sin * 0.213, 0.715 - cos * 0.715 - sin * 0.715, 0.072 - cos * 0.072 + sin * 0.928],
    [0.213 - cos * 0.213 + sin * 0.143, 0.715 + cos * 0.285 + sin * 0.14, 0.072 - cos * 0.072 - sin * 0.283],
    [0.213 - cos * 0.213 - sin * 0.787, 0.715 - cos * 0.715 + sin * 0.715, 0.072 + cos * 0.928 + sin * 0.072],
  ];
}

const clamp = (value: number, low = 0, high = 1) => Math.min(high, Math.max(low, value));
const apply = (matrix: number[][], [r, g, b]: Rgb): Rgb => [0, 1, 2].map((row) => matrix[row]![0]! * r + matrix[row]![1]! * g + matrix[row]![2]! * b) as unknown as Rgb;

/** What the dark canvas shows for a colour drawn on it (channels 0–1). */
export function throughDarkFilter(colour: Rgb): Rgb {
  const inverted = colour.map((channel) => INVERT + channel * (1 - 2 * INVERT)) as unknown as Rgb;
  return apply(hueRotation(HUE_TURN), inverted).map((channel) => clamp(channel)) as unknown as Rgb;
}

/** The colour to draw so that the dark canvas shows `shown`, or the nearest it can show. */
export function drawnForDarkCanvas(shown: Rgb): Rgb {
  // A hue rotation is undone by the opposite one; the inversion by solving its line.
  const inverted = apply(hueRotation(-HUE_TURN), shown).map((channel) => clamp(channel, 1 - INVERT, INVERT));
  return inverted.map((channel) => clamp((INVERT - channel) / (2 * INVERT - 1))) as unknown as Rgb;
}
