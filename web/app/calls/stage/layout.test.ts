// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { fitGrid, layoutTiles, nextLatchedSpeaker, pickStageIdentity, stageOrientation, stripGeometry, wantsSubscription } from './layout';

const people = (count: number) => Array.from({ length: count }, (_, index) => ({ identity: `p${index}` }));

describe('fitting the grid', () => {
  it.each([
    ['3 tiles in 1000×500: two columns win the tie with one row of squares', 3, 1000, 500, 12, { columns: 2, rows: 2, tileWidth: 433.8, tileHeight: 244 }],
    ['2 tiles in 1280×720: square tiles side by side', 2, 1280, 720, 12, { columns: 2, rows: 1, tileWidth: 634, tileHeight: 634 }],
    ['1 tile in a wide box is limited by its height', 1, 1600, 450, 12, { columns: 1, rows: 1, tileWidth: 800, tileHeight: 450 }],
    ['4 tiles in a square box', 4, 800, 800, 12, { columns: 2, rows: 2, tileWidth: 394, tileHeight: 394 }],
  ])('%s', (_name, count, width, height, gap, expected) => {
    const fit = fitGrid(count, { width, height, gap })!;
    expect({ ...fit, tileWidth: Math.round(fit.tileWidth * 10) / 10, tileHeight: Math.round(fit.tileHeight * 10) / 10 }).toEqual(expected);
  });

  it.each([
    ['no tiles', 0, 800, 600],
    ['an unmeasured box', 3, 0, 600],
    ['gaps wider than the box', 3, 20, 10],
  ])('has no answer for %s', (_name, count, width, height) => {
    expect(fitGrid(count, { width, height, gap: 12 })).toBeNull();
  });
});

describe('the stage', () => {
  it.each([
    ['a screen share beats a pin', { screenShareIdentity: 'share', pinnedIdentity: 'pin', speakingIdentity: 'talk', participantCount: 8 }, 'share'],
    ['a pin beats the speaker', { screenShareIdentity: null, pinnedIdentity: 'pin', speakingIdentity: 'talk', participantCount: 8 }, 'pin'],
    ['the speaker takes it in a call of five', { screenShareIdentity: null, pinnedIdentity: null, speakingIdentity: 'talk', participantCount: 5 }, 'talk'],
    ['nobody takes it in a call of four', { screenShareIdentity: null, pinnedIdentity: null, speakingIdentity: 'talk', participantCount: 4 }, null],
    ['the speaker takes it when the count is not given', { screenShareIdentity: null, pinnedIdentity: null, speakingIdentity: 'talk' }, 'talk'],
  ])('%s', (_name, candidates, stage) => {
    expect(pickStageIdentity(candidates)).toBe(stage);
  });

  it.each([
    ['a new speaker replaces the latched one', 'a', 'b', false, 'b'],
    ['silence keeps the last speaker', 'a', null, false, 'a'],
    ['the end of a share restarts from whoever speaks', 'a', null, true, null],
    ['the end of a pin hands the stage to the current speaker', 'a', 'c', true, 'c'],
  ])('%s', (_name, latched, current, focusEnded, next) => {
    expect(nextLatchedSpeaker(latched, current, focusEnded)).toBe(next);
  });

  it.each([
    ['20 people on a wide screen', 12, 11, 8],
    ['20 people on a phone', 4, 3, 16],
  ])('%s with a stage: stage, %i tiles and the rest counted', (_name, budget, tiles, overflow) => {
    const layout = layoutTiles(people(20), { budget, stageIdentity: 'p5' });
    expect(layout.stage?.identity).toBe('p5');
    expect(layout.tiles).toHaveLength(tiles);
    expect(layout.tiles.some((tile) => tile.identity === 'p5')).toBe(false);
    expect(layout.overflow).toBe(overflow);
  });

  it('without a stage every tile counts against the budget, and an absent stage identity is no stage', () => {
    expect(layoutTiles(people(4), { budget: 12, stageIdentity: null })).toMatchObject({ stage: null, overflow: 0 });
    expect(layoutTiles(people(14), { budget: 12, stageIdentity: 'gone' })).toMatchObject({ stage: null, overflow: 2 });
  });

  it.each([
    ['no strip', { width: 1600, height: 900 }, 0, 'none'],
    ['an unmeasured stage', { width: 0, height: 900 }, 3, 'block'],
    ['a wide stage puts the strip beside it', { width: 1600, height: 900 }, 3, 'inline'],
    ['a tall stage puts the strip under it', { width: 900, height: 900 }, 3, 'block'],
  ])('orients %s', (_name, size, count, orientation) => {
    expect(stageOrientation(size, count)).toBe(orientation);
  });

  it.each([
    ['beside a wide stage, from the width', { width: 1600, height: 900 }, 3, 'inline', 12, 260 / (16 / 9)],
    ['under a tall stage, from the height', { width: 900, height: 900 }, 3, 'block', 12, 152],
    ['never lower than 56 px when many tiles share a narrow strip', { width: 400, height: 700 }, 11, 'block', 8, 56],
  ])('sizes the strip %s', (_name, size, count, orientation, gap, height) => {
    const strip = stripGeometry(size, count, true);
    expect(strip.orientation).toBe(orientation);
    expect(strip.gap).toBe(gap);
    expect(strip.tileHeight).toBeCloseTo(height, 5);
    expect(strip.tileWidth).toBeCloseTo(height * (16 / 9), 5);
  });

  it.each([
    ['a camera in the tiles', 'a', 'camera', true],
    ['a camera in the overflow', 'z', 'camera', false],
    ['the camera of the person whose share is on the stage', 's', 'camera', false],
    ['the share on the stage', 's', 'screen_share', true],
  ] as const)('subscribes to %s: %s', (_name, identity, source, wanted) => {
    expect(wantsSubscription(identity, source, { onScreen: new Set(['a', 's']), stageScreenSharer: 's' })).toBe(wanted);
  });
});
