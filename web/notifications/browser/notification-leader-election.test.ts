// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ElectionWorld, type WorldTab } from './election-test-world';
import { leaderKey, presenceKey } from './notification-leader-election';
import type { FocusedTarget } from './tab-lease';

const CONVERSATION = '0b6f1a52-3c1e-4d2a-9f3b-7c8d9e0f1a2b';
const OTHER_CONVERSATION = '1c7a2b63-4d2f-4e3b-8a4c-8d9e0f1a2b3c';
const chatTarget = (conversationId: string): FocusedTarget => ({
  organizationId: 'demo.qiro.test',
  target: { type: 'chat-conversation', conversationId },
});

let world: ElectionWorld;

beforeEach(() => {
  vi.useFakeTimers({ now: 1_800_000_000_000 });
  world = new ElectionWorld();
});
afterEach(() => {
  vi.useRealTimers();
});

function leaders(tabs: WorldTab[]): string[] {
  return tabs.filter((tab) => tab.election.isLeader).map((tab) => tab.election.tabId);
}

// Starts the tabs in order, letting messages and storage events arrive between them.
async function open(...tabs: WorldTab[]): Promise<void> {
  for (const tab of tabs) {
    tab.election.start();
    await vi.advanceTimersByTimeAsync(1);
  }
}

function storedLeader(sessionId = 'session-1'): string | undefined {
  const text = world.data.get(leaderKey(sessionId));
  return text === undefined ? undefined : JSON.parse(text).tabId;
}

describe('electing a leader', () => {
  it('elects the smallest tab id of visible tabs when no tab holds the lease', async () => {
    const b = world.tab('tab-b');
    const a = world.tab('tab-a');
    // Both tabs are already present (their earlier leader went away): whoever checks first
    // elects the smaller id.
    const lease = (tabId: string) => ({ tabId, visible: true, focusedTarget: null, renewedAt: Date.now() });
    world.data.set(presenceKey('session-1'), JSON.stringify({ 'tab-a': lease('tab-a'), 'tab-b': lease('tab-b') }));
    await open(b, a);
    expect(leaders([a, b])).toEqual(['tab-a']);
    expect(b.changes).toEqual([]);
    expect(storedLeader()).toBe('tab-a');
  });

  it('keeps an unexpired visible holder when a visible tab with a smaller id opens', async () => {
    const m = world.tab('tab-m');
    await open(m);
    const a = world.tab('tab-a');
    await open(a);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(leaders([a, m])).toEqual(['tab-m']);
    expect(a.changes).toEqual([]);
  });

  it('hands leadership to a visible tab at its next heartbeat when the leader is hidden', async () => {
    const a = world.tab('tab-a');
    const b = world.tab('tab-b');
    await open(a, b);
    expect(leaders([a, b])).toEqual(['tab-a']);
    a.visible = false;
    // No report from tab a itself: tab b's periodic heartbeat makes the hidden leader step down.
    await vi.advanceTimersByTimeAsync(5000);
    expect(leaders([a, b])).toEqual(['tab-b']);
    expect(a.changes).toEqual([true, false]);
    expect(world.posted).toContainEqual({ type: 'release', sessionId: 'session-1', tabId: 'tab-a' });
    expect(storedLeader()).toBe('tab-b');
  });

  it('keeps the holder when every tab is hidden, and says so', async () => {
    const a = world.tab('tab-a', { visible: false });
    const b = world.tab('tab-b', { visible: false });
    await open(b, a);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(leaders([a, b])).toEqual(['tab-b']);
    expect(b.election.allTabsHidden()).toBe(true);
    a.visible = true;
    a.election.reportState();
    expect(b.election.allTabsHidden()).toBe(false);
    await vi.advanceTimersByTimeAsync(5000);
    expect(leaders([a, b])).toEqual(['tab-a']);
  });

  it("keeps a hidden tab's heartbeat over the older lease a lagging copy of the storage still holds", async () => {
    const a = world.tab('tab-a');
    const b = world.tab('tab-b');
    await open(a, b);
    const beforeHiding = world.data.get(presenceKey('session-1'))!;
    b.visible = false;
    b.election.reportState();
    await vi.advanceTimersByTimeAsync(1);
    // Tab a's copy has not caught up with tab b's write, so its own check reads the older one.
    world.data.set(presenceKey('session-1'), beforeHiding);
    a.visible = false;
    a.election.reportState();
    expect(a.election.allTabsHidden()).toBe(true);
    expect(JSON.parse(world.data.get(presenceKey('session-1'))!)['tab-b'].visible).toBe(false);
  });

  it('moves leadership within about 20 s when the leader vanishes without releasing', async () => {
    const z = world.tab('tab-z');
    const b = world.tab('tab-b');
    const c = world.tab('tab-c');
    await open(z, c, b);
    expect(leaders([z, b, c])).toEqual(['tab-z']);
    z.crash();
    await vi.advanceTimersByTimeAsync(14_000);
    expect(leaders([b, c])).toEqual([]);
    await vi.advanceTimersByTimeAsync(6_000);
    expect(leaders([b, c])).toEqual(['tab-b']);
    expect(c.changes).toEqual([]);
    const presence = JSON.parse(world.data.get(presenceKey('session-1'))!);
    expect(Object.keys(presence).sort()).toEqual(['tab-b', 'tab-c']);
  });

  it('releases at once when destroyed, and the next tab takes over', async () => {
    const a = world.tab('tab-a');
    const b = world.tab('tab-b');
    const c = world.tab('tab-c');
    await open(a, b, c);
    a.election.destroy();
    expect(a.changes).toEqual([true, false]);
    await vi.advanceTimersByTimeAsync(1);
    expect(leaders([b, c])).toEqual(['tab-b']);
    expect(Object.keys(JSON.parse(world.data.get(presenceKey('session-1'))!)).sort()).toEqual(['tab-b', 'tab-c']);
  });

  it('settles on one leader when two tabs elected themselves before seeing each other', async () => {
    const a = world.tab('tab-a');
    const b = world.tab('tab-b');
    // Both check in the same turn, before any storage event or message arrives.
    b.election.start();
    world.data.delete(leaderKey('session-1'));
    world.data.delete(presenceKey('session-1'));
    a.election.start();
    expect(leaders([a, b])).toEqual(['tab-a', 'tab-b']);
    await vi.advanceTimersByTimeAsync(1);
    expect(leaders([a, b])).toEqual(['tab-a']);
  });

  it('writes only at the periodic checks once the tabs have settled', async () => {
    await open(world.tab('tab-a'), world.tab('tab-b'), world.tab('tab-c'));
    await vi.advanceTimersByTimeAsync(100);
    const before = world.writes;
    await vi.advanceTimersByTimeAsync(10_000);
    // Two periodic checks per tab: a presence write each, and the leader's renewals. Storage
    // events answering these writes must not bounce between the tabs.
    expect(world.writes - before).toBeLessThanOrEqual(3 * 2 + 2);
  });

  it('lets every tab lead when there is no local storage', async () => {
    const a = world.tab('tab-a', { storage: false });
    const b = world.tab('tab-b', { storage: false });
    await open(a, b);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(a.election.isLeader && b.election.isLeader).toBe(true);
  });

  it('keeps sessions apart', async () => {
    const a = world.tab('tab-a', { sessionId: 'session-1' });
    const b = world.tab('tab-b', { sessionId: 'session-2' });
    await open(a, b);
    await vi.advanceTimersByTimeAsync(10_000);
    a.election.destroy();
    await vi.advanceTimersByTimeAsync(1);
    expect(b.election.isLeader).toBe(true);
    expect(b.changes).toEqual([true]);
    expect(storedLeader('session-2')).toBe('tab-b');
  });

  it('does nothing before start or after destroy', async () => {
    const a = world.tab('tab-a');
    a.election.check();
    expect(world.data.size).toBe(0);
    await open(a);
    a.election.destroy();
    a.election.check();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(a.changes).toEqual([true, false]);
    expect(world.data.has(leaderKey('session-1'))).toBe(false);
  });
});

describe('what the tabs report', () => {
  it('gathers focused targets of fresh leases once each', async () => {
    const a = world.tab('tab-a');
    const b = world.tab('tab-b');
    const c = world.tab('tab-c');
    a.focused = chatTarget(CONVERSATION);
    b.focused = chatTarget(CONVERSATION);
    c.focused = chatTarget(OTHER_CONVERSATION);
    await open(a, b, c);
    expect(a.election.focusedTargets()).toEqual([chatTarget(CONVERSATION), chatTarget(OTHER_CONVERSATION)]);
    c.crash();
    await vi.advanceTimersByTimeAsync(16_000);
    expect(a.election.focusedTargets()).toEqual([chatTarget(CONVERSATION)]);
  });

  it('ignores unparsable values and entries filed under another id or with a bad target', async () => {
    const now = Date.now();
    world.data.set(leaderKey('session-1'), '{not json');
    world.data.set(
      presenceKey('session-1'),
      JSON.stringify({
        'tab-0': { tabId: 'tab-x', visible: true, focusedTarget: null, renewedAt: now },
        'tab-1': { tabId: 'tab-1', visible: true, renewedAt: now, focusedTarget: { organizationId: 'o', target: { type: 'chat-conversation', conversationId: 'x' } } },
        'tab-2': { tabId: 'tab-2', visible: 'yes', focusedTarget: null, renewedAt: now },
      }),
    );
    const b = world.tab('tab-b', { visible: false });
    await open(b);
    expect(b.election.isLeader).toBe(true);
    expect(b.election.allTabsHidden()).toBe(true);
    expect(b.election.focusedTargets()).toEqual([]);
    expect(Object.keys(JSON.parse(world.data.get(presenceKey('session-1'))!))).toEqual(['tab-b']);
  });
});
