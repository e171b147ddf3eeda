// @vitest-environment node
import { expect, it } from 'vitest';
import { sampleSignatures, withCreated, withDefault, without } from './signature-book';

it('starts with ten samples, the first the only default', () => {
  const samples = sampleSignatures();
  expect(samples).toHaveLength(10);
  expect(samples.filter((signature) => signature.isDefault).map((signature) => signature.name)).toEqual([samples[0]!.name]);
});

it.each([
  { name: 'on an empty page becomes the default', list: [], isDefault: true },
  { name: 'beside others does not', list: sampleSignatures(), isDefault: false },
])('a new signature $name and comes first', ({ list, isDefault }) => {
  const created = withCreated(list, 'تازه', '<p>x</p>', new Date(5));
  expect(created[0]).toMatchObject({ id: '5', name: 'تازه', isDefault });
  expect(created).toHaveLength(list.length + 1);
});

it('exactly one signature is the default after a change, and deleting takes only that one', () => {
  const samples = sampleSignatures();
  const third = samples[2]!.id;
  expect(withDefault(samples, third).filter((signature) => signature.isDefault).map((signature) => signature.id)).toEqual([third]);
  expect(without(samples, third).map((signature) => signature.id)).toEqual(samples.filter((signature) => signature.id !== third).map((signature) => signature.id));
});
