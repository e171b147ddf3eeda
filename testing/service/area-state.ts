// State an area keeps beside the shared service state: made on first use, one per service.
import type { ServiceState } from './state.ts';

export function perService<T>(make: (state: ServiceState) => T): (state: ServiceState) => T {
  const made = new WeakMap<ServiceState, T>();
  return (state) => {
    let value = made.get(state);
    if (value === undefined) {
      value = make(state);
      made.set(state, value);
    }
    return value;
  };
}
