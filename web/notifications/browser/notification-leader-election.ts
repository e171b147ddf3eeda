// Lets the tabs of one session agree on one leader (preferring a visible tab) through local
// storage and a broadcast channel, and tells the leader whether every tab is hidden and which
// targets are on screen in any tab. A crashed tab sends nothing: its lease simply goes stale.
import {
  documentVisible,
  pageChannel,
  pageClock,
  pageStorage,
  pageStorageChanges,
  type ElectionChannel,
  type ElectionClock,
  type ElectionStorage,
  type SubscribeToStorageChanges,
} from './election-ports';
import {
  LEASE_STALE_MS,
  isStale,
  newTabId,
  parseJson,
  parsePresence,
  parseTabLease,
  type FocusedTarget,
  type TabLease,
} from './tab-lease';

export const ELECTION_CHECK_INTERVAL_MS = 5000;

export const leaderKey = (sessionId: string) => `qiro-notification-leader:${sessionId}`;
export const presenceKey = (sessionId: string) => `qiro-notification-presence:${sessionId}`;

export interface NotificationLeaderElectionOptions {
  sessionId: string;
  focusedTarget(): FocusedTarget | null;
  onLeadershipChange(isLeader: boolean): void;
  clock?: ElectionClock;
  // Present, even as null, replaces the page's local storage.
  storage?: ElectionStorage | null;
  channel?: ElectionChannel | null;
  tabId?: string;
  // True while this tab's document is not hidden.
  visibility?(): boolean;
  subscribeToStorageChanges?: SubscribeToStorageChanges;
}

type ElectionMessage =
  | { type: 'heartbeat'; sessionId: string; lease: TabLease }
  | { type: 'release'; sessionId: string; tabId: string };

function parseMessage(value: unknown): ElectionMessage | null {
  if (typeof value !== 'object' || value === null) return null;
  const message = value as Record<string, unknown>;
  if (typeof message.sessionId !== 'string') return null;
  if (message.type === 'heartbeat') {
    const lease = parseTabLease(message.lease);
    return lease ? { type: 'heartbeat', sessionId: message.sessionId, lease } : null;
  }
  if (message.type === 'release' && typeof message.tabId === 'string') {
    return { type: 'release', sessionId: message.sessionId, tabId: message.tabId };
  }
  return null;
}

// The presence map with the known peers laid over it (a peer's lease wins when it is at least as
// new), stale leases dropped, in map order.
function mergeLive(presence: Map<string, TabLease>, peers: Map<string, TabLease>, now: number): TabLease[] {
  const merged = new Map(presence);
  for (const [id, lease] of peers) {
    const stored = merged.get(id);
    if (!stored || lease.renewedAt >= stored.renewedAt) merged.set(id, lease);
  }
  return [...merged.values()].filter((lease) => !isStale(lease, now));
}

export class NotificationLeaderElection {
  readonly tabId: string;
  readonly #sessionId: string;
  readonly #focusedTarget: () => FocusedTarget | null;
  readonly #onLeadershipChange: (isLeader: boolean) => void;
  readonly #clock: ElectionClock;
  readonly #storage: ElectionStorage | null;
  readonly #channel: ElectionChannel | null;
  readonly #visibility: () => boolean;
  readonly #subscribeToStorageChanges: SubscribeToStorageChanges | null;
  #started = false;
  #destroyed = false;
  #leader = false;
  #timer: unknown = undefined;
  #unsubscribeStorage: (() => void) | null = null;
  #unsubscribeChannel: (() => void) | null = null;
  #peers = new Map<string, TabLease>();
  #published: TabLease | null = null;

  constructor(options: NotificationLeaderElectionOptions) {
    this.#sessionId = options.sessionId;
    this.#focusedTarget = options.focusedTarget;
    this.#onLeadershipChange = options.onLeadershipChange;
    this.#clock = options.clock ?? pageClock;
    const ownStorage = !('storage' in options);
    this.#storage = ownStorage ? pageStorage() : (options.storage ?? null);
    this.#channel = 'channel' in options ? (options.channel ?? null) : pageChannel();
    this.tabId = options.tabId ?? newTabId(this.#clock.now());
    this.#visibility = options.visibility ?? documentVisible;
    this.#subscribeToStorageChanges = options.subscribeToStorageChanges ?? (ownStorage ? pageStorageChanges : null);
  }

  get isLeader(): boolean {
    return this.#leader;
  }

  start(): void {
    if (this.#started || this.#destroyed) return;
    this.#started = true;
    this.#unsubscribeStorage = this.#subscribeToStorageChanges?.((key) => this.#storageChanged(key)) ?? null;
    this.#unsubscribeChannel = this.#channel?.subscribe((message) => this.#received(message)) ?? null;
    this.#tick();
  }

  reportState(): void {
    this.check();
  }

  check(): void {
    this.#check(true);
  }

  // A check answering another tab's storage write renews nothing that did not change: a fresh
  // renewal time would be a new write, which would make that tab check and write again, and so
  // on for as long as both tabs live.
  #check(renew: boolean): void {
    if (!this.#started || this.#destroyed) return;
    const now = this.#clock.now();
    const stored = this.#readLeader();
    let own: TabLease = { tabId: this.tabId, visible: this.#visibility(), focusedTarget: this.#focusedTarget(), renewedAt: now };
    const last = this.#published;
    if (!renew && last && !isStale(last, now) && last.visible === own.visible && JSON.stringify(last.focusedTarget) === JSON.stringify(own.focusedTarget)) {
      own = last;
    }
    this.#published = own;

    const presence = this.#withNewerHeard(this.#readPresence());
    for (const [id, lease] of presence) if (isStale(lease, now)) presence.delete(id);
    presence.set(this.tabId, own);
    this.#write(presenceKey(this.#sessionId), JSON.stringify(Object.fromEntries(presence)));
    this.#peers = new Map(presence);

    let holder: TabLease | null = null;
    if (stored && !isStale(stored, now)) holder = stored.tabId === this.tabId ? own : stored;

    const elected = this.#elect(presence, holder, now);
    if (holder?.tabId === this.tabId && elected !== this.tabId) {
      this.#setLeader(false);
      this.#removeLeaderIfNamed(this.tabId);
      this.#post({ type: 'release', sessionId: this.#sessionId, tabId: this.tabId });
    } else if (!holder && elected === this.tabId) {
      this.#write(leaderKey(this.#sessionId), JSON.stringify(own));
      this.#setLeader(this.#storage === null || this.#readLeader()?.tabId === this.tabId);
      this.#heartbeat(own);
    } else if (holder?.tabId === this.tabId) {
      this.#write(leaderKey(this.#sessionId), JSON.stringify(own));
      this.#setLeader(true);
      this.#heartbeat(own);
    } else {
      if (holder) this.#remember(holder);
      this.#setLeader(false);
      this.#heartbeat(own);
    }
  }

  allTabsHidden(): boolean {
    const live = mergeLive(this.#readPresence(), this.#peers, this.#clock.now());
    return live.length > 0 && live.every((lease) => !lease.visible);
  }

  focusedTargets(): FocusedTarget[] {
    const now = this.#clock.now();
    const seen = new Set<string>();
    const targets: FocusedTarget[] = [];
    for (const lease of mergeLive(this.#readPresence(), this.#peers, now)) {
      if (!lease.focusedTarget || now - lease.renewedAt > LEASE_STALE_MS) continue;
      const text = JSON.stringify(lease.focusedTarget);
      if (seen.has(text)) continue;
      seen.add(text);
      targets.push(lease.focusedTarget);
    }
    return targets;
  }

  destroy(): void {
    if (this.#destroyed) return;
    this.#destroyed = true;
    this.#clock.clearTimeout(this.#timer);
    this.#unsubscribeStorage?.();
    this.#unsubscribeChannel?.();
    this.#setLeader(false);
    this.#removeLeaderIfNamed(this.tabId);
    const presence = this.#readPresence();
    if (presence.delete(this.tabId)) this.#write(presenceKey(this.#sessionId), JSON.stringify(Object.fromEntries(presence)));
    this.#post({ type: 'release', sessionId: this.#sessionId, tabId: this.tabId });
    try {
      this.#channel?.close();
    } catch {
      // A channel that cannot close is gone already.
    }
  }

  // --- election ------------------------------------------------------------------------------

  #elect(presence: Map<string, TabLease>, holder: TabLease | null, now: number): string | undefined {
    const pool = new Map(presence);
    for (const [id, lease] of this.#peers) {
      const entry = pool.get(id);
      if (!entry || lease.renewedAt > entry.renewedAt) pool.set(id, lease);
    }
    if (holder) {
      const entry = pool.get(holder.tabId);
      if (!entry || entry.renewedAt < holder.renewedAt) pool.set(holder.tabId, holder);
    }
    const live = [...pool.values()].filter((lease) => !isStale(lease, now));
    const visible = live.filter((lease) => lease.visible);
    const candidates = visible.length > 0 ? visible : live;
    if (holder && candidates.some((lease) => lease.tabId === holder.tabId)) return holder.tabId;
    return candidates.map((lease) => lease.tabId).sort()[0];
  }

  #tick(): void {
    this.check();
    if (this.#destroyed) return;
    this.#timer = this.#clock.setTimeout(() => this.#tick(), ELECTION_CHECK_INTERVAL_MS);
  }

  #setLeader(leader: boolean): void {
    if (leader === this.#leader) return;
    this.#leader = leader;
    this.#onLeadershipChange(leader);
  }

  #remember(lease: TabLease): void {
    const known = this.#peers.get(lease.tabId);
    if (!known || lease.renewedAt >= known.renewedAt) this.#peers.set(lease.tabId, lease);
  }

  // --- other tabs ----------------------------------------------------------------------------

  // This tab's copy of local storage can lag behind another tab's write while that tab's heartbeat
  // has already arrived: what was heard stays, for the tabs the storage still lists.
  #withNewerHeard(presence: Map<string, TabLease>): Map<string, TabLease> {
    for (const [id, stored] of presence) {
      const heard = this.#peers.get(id);
      if (heard && heard.renewedAt > stored.renewedAt) presence.set(id, heard);
    }
    return presence;
  }

  #storageChanged(key: string | null): void {
    if (this.#destroyed) return;
    if (key === leaderKey(this.#sessionId)) {
      this.#check(false);
    } else if (key === presenceKey(this.#sessionId)) {
      this.#peers = this.#withNewerHeard(this.#readPresence());
      this.#check(false);
    }
  }

  #received(value: unknown): void {
    if (!this.#started || this.#destroyed) return;
    const message = parseMessage(value);
    if (!message || message.sessionId !== this.#sessionId) return;
    if (message.type === 'release') {
      this.#peers.delete(message.tabId);
      this.#removeLeaderIfNamed(message.tabId);
      this.check();
      return;
    }
    const { lease } = message;
    if (lease.tabId === this.tabId) return;
    this.#remember(lease);
    const storedLeader = this.#readLeader()?.tabId;
    if (!isStale(lease, this.#clock.now()) && storedLeader === lease.tabId) {
      this.#setLeader(false);
    } else if (this.#leader && storedLeader === this.tabId && !this.#visibility() && lease.visible) {
      this.check();
    }
  }

  // --- storage and channel; their failures count as if nothing happened ----------------------

  #read(key: string): string | null {
    try {
      return this.#storage?.getItem(key) ?? null;
    } catch {
      return null;
    }
  }

  #write(key: string, value: string): void {
    try {
      this.#storage?.setItem(key, value);
    } catch {
      // A failed write is as if it had not happened.
    }
  }

  #readLeader(): TabLease | null {
    return parseTabLease(parseJson(this.#read(leaderKey(this.#sessionId))));
  }

  #readPresence(): Map<string, TabLease> {
    return parsePresence(this.#read(presenceKey(this.#sessionId)));
  }

  #removeLeaderIfNamed(tabId: string): void {
    if (this.#readLeader()?.tabId !== tabId) return;
    try {
      this.#storage?.removeItem(leaderKey(this.#sessionId));
    } catch {
      // Left for the lease to go stale.
    }
  }

  #heartbeat(lease: TabLease): void {
    this.#post({ type: 'heartbeat', sessionId: this.#sessionId, lease });
  }

  #post(message: ElectionMessage): void {
    try {
      this.#channel?.postMessage(message);
    } catch {
      // Other tabs still meet through storage.
    }
  }
}
