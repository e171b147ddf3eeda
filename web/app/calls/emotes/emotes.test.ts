// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { EmoteExchange } from './emote-exchange';
import { decodeEmote, emoteChoices, emoteParticles, encodeEmote, LIVE_EMOTE_MS, stringHash, takeEmoteToken } from './emote-rules';
import { LiveEmoteList } from './live-emotes';

const bytes = (text: string) => new TextEncoder().encode(text);

describe('the emote payload', () => {
  it('round-trips every choice', () => {
    for (const emoji of emoteChoices) expect(decodeEmote(encodeEmote(emoji))).toBe(emoji);
  });

  it.each([
    ['a version other than 1', '{"v":2,"emoji":"👍"}'],
    ['an emoji outside the ten', '{"v":1,"emoji":"🐙"}'],
    ['not JSON', '{"v":1,'],
    ['null', 'null'],
    ['a list', '[1,"👍"]'],
    ['a number', '1'],
    ['over 256 bytes', JSON.stringify({ v: 1, emoji: '👍', pad: 'x'.repeat(240) })],
  ])('drops %s', (_case, text) => {
    expect(decodeEmote(bytes(text))).toBeNull();
  });

  it('drops bytes that are not UTF-8', () => {
    expect(decodeEmote(new Uint8Array([0x7b, 0xff, 0x7d]))).toBeNull();
  });
});

describe('the token bucket of a sender', () => {
  it.each([
    // [tokens before, ms since, admitted, tokens after]
    [undefined, 0, true, 4],
    [0.5, 0, false, 0.5],
    [0.5, 200, true, 0],
    [0, 399, false, 399 / 400],
    [4.5, 10_000, true, 4],
  ])('from %j tokens after %i ms: admitted %j, %j left', (tokens, elapsed, admitted, left) => {
    const result = takeEmoteToken(tokens === undefined ? undefined : { tokens, at: 1000 }, 1000 + elapsed);
    expect(result.admitted).toBe(admitted);
    expect(result.bucket.tokens).toBeCloseTo(left);
    expect(result.bucket.at).toBe(1000 + elapsed);
  });
});

describe('the emotes on screen', () => {
  let now = 0;
  let list: LiveEmoteList;
  let published: Uint8Array[];
  let exchange: EmoteExchange;
  beforeEach(() => {
    vi.useFakeTimers();
    now = 10_000;
    list = new LiveEmoteList();
    published = [];
    exchange = new EmoteExchange({ list, publish: async (payload) => void published.push(payload), localIdentity: () => 'me', now: () => now });
  });
  afterEach(() => {
    list.dispose();
    vi.useRealTimers();
  });
  const from = (sender: string, text = '{"v":1,"emoji":"🎉"}', topic: string | undefined = 'emote') => exchange.receive({ payload: bytes(text), topic, sender });

  it('six from one sender at once: five shown; 400 ms later one more is admitted', () => {
    for (let index = 0; index < 6; index += 1) from('a');
    expect(list.entries()).toHaveLength(5);
    now += 399;
    from('a');
    expect(list.entries()).toHaveLength(5);
    now += 401;
    from('a');
    expect(list.entries()).toHaveLength(6);
    from('b');
    expect(list.entries().map((entry) => entry.identity)).toEqual(['a', 'a', 'a', 'a', 'a', 'a', 'b']);
  });

  it('a bad payload shows nothing but still costs its sender a token', () => {
    for (const text of ['{"v":2,"emoji":"🎉"}', '{"v":1,"emoji":"🐙"}', 'x'.repeat(300), 'null']) from('a', text);
    expect(list.entries()).toHaveLength(0);
    from('a');
    from('a');
    expect(list.entries()).toHaveLength(1);
  });

  it('ignores other topics and messages without a sender, without spending tokens', () => {
    from('a', '{"v":1,"emoji":"🎉"}', 'chat');
    exchange.receive({ payload: encodeEmote('🎉'), topic: 'emote', sender: undefined });
    for (let index = 0; index < 5; index += 1) from('a');
    expect(list.entries()).toHaveLength(5);
  });

  it('forgets the bucket of a sender who left', () => {
    for (let index = 0; index < 5; index += 1) from('a');
    exchange.forgetAllBut(new Set(['me']));
    from('a');
    expect(list.entries()).toHaveLength(6);
  });

  it('sends at most one emote per 500 ms, showing it at once under the local identity', () => {
    exchange.send('👍');
    now += 499;
    exchange.send('👍');
    now += 1;
    exchange.send('🔥');
    expect(list.entries().map((entry) => `${entry.identity} ${entry.emoji}`)).toEqual(['me 👍', 'me 🔥']);
    expect(published.map((payload) => decodeEmote(payload))).toEqual(['👍', '🔥']);
  });

  it('keeps the newest 30 and removes each 3 s after it came', () => {
    for (let index = 0; index < 31; index += 1) list.add(`p${index}`, '👏');
    expect(list.entries()).toHaveLength(30);
    expect(list.entries()[0]!.identity).toBe('p1');
    vi.advanceTimersByTime(LIVE_EMOTE_MS - 1);
    expect(list.entries()).toHaveLength(30);
    vi.advanceTimersByTime(1);
    expect(list.entries()).toHaveLength(0);
  });

  it('gives every emote its own id and stops its removals when disposed', () => {
    list.add('a', '👏');
    list.add('a', '👏');
    expect(new Set(list.entries().map((entry) => entry.id)).size).toBe(2);
    list.dispose();
    vi.advanceTimersByTime(LIVE_EMOTE_MS);
    expect(list.entries()).toHaveLength(2);
  });
});

describe('the burst of an emote', () => {
  it('hashes like a 32-bit string hash', () => {
    expect(stringHash('')).toBe(0);
    expect(stringHash('a')).toBe(97);
    expect(stringHash('ab')).toBe(97 * 31 + 98);
    // Wraps to a signed 32-bit integer.
    expect(stringHash('user-0123456789:17')).toBe(Number(BigInt.asIntN(32, [...'user-0123456789:17'].reduce((h, c) => h * 31n + BigInt(c.charCodeAt(0)), 0n))));
  });

  it('places seven particles within their bases, the same for the same id', () => {
    const particles = emoteParticles('a:1');
    expect(particles).toEqual(emoteParticles('a:1'));
    expect(particles).not.toEqual(emoteParticles('a:2'));
    const bases = [[-36, 135, 19], [-20, 165, 23], [-7, 190, 25], [7, 150, 21], [20, 175, 24], [36, 140, 18], [-12, 160, 22]];
    particles.forEach((particle, k) => {
      const [x, y, size] = bases[k]!;
      expect(Math.abs(particle.x - x!)).toBeLessThanOrEqual(7);
      expect(Math.abs(-particle.y - y!)).toBeLessThanOrEqual(9);
      expect(particle.size).toBe(size);
      expect(Math.abs(particle.rotate)).toBeLessThanOrEqual(17);
      expect(particle.delay).toBeGreaterThanOrEqual(k * 0.02);
      expect(particle.delay).toBeLessThanOrEqual(k * 0.02 + 0.025);
      expect(particle.duration).toBeGreaterThanOrEqual(1.85);
      expect(particle.duration).toBeLessThanOrEqual(2.03);
    });
  });

  it('computes a particle exactly from the hash', () => {
    const hash = stringHash('a:1');
    const r = (j: number) => {
      const x = Math.sin(hash + j) * 10000;
      return x - Math.floor(x);
    };
    const [first] = emoteParticles('a:1');
    expect(first).toEqual({
      x: Math.round(-36 + (r(0) - 0.5) * 14),
      y: -Math.round(135 + (r(1) - 0.5) * 18),
      rotate: Math.round((r(2) - 0.5) * 34),
      delay: Math.round(r(0) * 0.025 * 1000) / 1000,
      duration: Math.round((1.85 + r(1) * 0.18) * 100) / 100,
      size: 19,
    });
  });
});
