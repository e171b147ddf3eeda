// A small number for each distinct object (a rule list, a candidate builder), given on first use,
// so caches can key on "which rules" without holding on to the object's text.
const numbers = new WeakMap<object, number>();
let next = 1;

export function identityOf(value: object): number {
  let number = numbers.get(value);
  if (number === undefined) {
    number = next++;
    numbers.set(value, number);
  }
  return number;
}
