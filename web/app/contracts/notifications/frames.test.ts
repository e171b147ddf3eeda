// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { notificationClientFrameSchema, notificationServerFrameSchema } from './frames';
import { testDelivery, testUuid } from './notification-fixtures';

const ids = (n: number) => Array.from({ length: n }, (_, i) => testUuid(i + 1));

describe('server frames', () => {
  it.each([
    ['hello', { type: 'hello', schemaVersion: 1, currentCursor: '41', oldestRetainedCursor: '3' }, true],
    ['hello without oldestRetainedCursor', { type: 'hello', schemaVersion: 1, currentCursor: '41' }, false],
    ['hello of schema version 2', { type: 'hello', schemaVersion: 2, currentCursor: '1', oldestRetainedCursor: '0' }, false],
    ['event', { type: 'event', schemaVersion: 1, cursor: '42', event: testDelivery(1) }, true],
    ['event with a bad cursor', { type: 'event', schemaVersion: 1, cursor: '042', event: testDelivery(1) }, false],
    ['live-event', { type: 'live-event', schemaVersion: 1, event: testDelivery(1) }, true],
    ['live-event with a cursor', { type: 'live-event', schemaVersion: 1, cursor: '1', event: testDelivery(1) }, false],
    ['alert-read of 10000 ids', { type: 'alert-read', schemaVersion: 1, cursor: '5', alertIds: ids(10000) }, true],
    ['alert-read of 10001 ids', { type: 'alert-read', schemaVersion: 1, cursor: '5', alertIds: ids(10001) }, false],
    ['alert-read of no ids', { type: 'alert-read', schemaVersion: 1, cursor: '5', alertIds: [] }, false],
    ['notifications-removed', { type: 'notifications-removed', schemaVersion: 1, cursor: '5', eventIds: ids(1) }, true],
    ['notifications-removed of no ids', { type: 'notifications-removed', schemaVersion: 1, cursor: '5', eventIds: [] }, false],
    ['resync-required', { type: 'resync-required', schemaVersion: 1 }, true],
    ['pong', { type: 'pong', schemaVersion: 1, nonce: 'browser-1' }, true],
    ['pong with a 129-unit nonce', { type: 'pong', schemaVersion: 1, nonce: 'n'.repeat(129) }, false],
    ['an unknown type', { type: 'welcome', schemaVersion: 1 }, false],
    ['an extra key', { type: 'resync-required', schemaVersion: 1, reason: 'x' }, false],
  ])('%s', (_label, frame, valid) => {
    expect(notificationServerFrameSchema.safeParse(frame).success).toBe(valid);
  });
});

describe('client frames', () => {
  it.each([
    [{ type: 'resume', schemaVersion: 1, cursor: '0' }, true],
    [{ type: 'ack', schemaVersion: 1, cursor: '12' }, true],
    [{ type: 'ping', schemaVersion: 1, nonce: 'browser-7' }, true],
    [{ type: 'ack', schemaVersion: 1, cursor: 12 }, false],
    [{ type: 'ping', schemaVersion: 1, nonce: 'a\tb' }, false],
    [{ type: 'hello', schemaVersion: 1 }, false],
  ])('%j → %s', (frame, valid) => {
    expect(notificationClientFrameSchema.safeParse(frame).success).toBe(valid);
  });
});
