// Folding one entity's queued operations into the fewest that leave the service in the state
// the user last chose.
import type { OutboxOp } from './offline-database';

export type OperationClass = 'create' | 'edit' | 'delete' | 'set';

export function operationClass(type: string): OperationClass {
  if (type.endsWith('.send') || type.endsWith('.create')) return 'create';
  if (type.endsWith('.edit') || type.endsWith('.update')) return 'edit';
  if (type.endsWith('.delete')) return 'delete';
  return 'set';
}

function layered(create: OutboxOp, edit: OutboxOp): OutboxOp {
  const base = (create.payload ?? {}) as Record<string, unknown>;
  const over = (edit.payload ?? {}) as Record<string, unknown>;
  return { ...create, payload: { ...base, ...over } };
}

// `ops` are one entity's operations in seq order; the kept ones come back in seq order.
export function defaultCoalesce(ops: OutboxOp[]): OutboxOp[] {
  if (ops.length <= 1) return ops;
  const lastSetOfType = new Map<string, OutboxOp>();
  let create: OutboxOp | undefined;
  let lastEdit: OutboxOp | undefined;
  let lastDelete: OutboxOp | undefined;
  for (const op of ops) {
    const kind = operationClass(op.type);
    if (kind === 'set') lastSetOfType.set(op.type, op);
    else if (kind === 'create') create ??= op;
    else if (kind === 'edit') lastEdit = op;
    else lastDelete = op;
  }
  const kept = [...lastSetOfType.values()];
  // A create and a delete cancel out: what was never sent needs no deleting.
  if (lastDelete && !create) kept.push(lastDelete);
  else if (create && !lastDelete) kept.push(lastEdit ? layered(create, lastEdit) : create);
  else if (lastEdit && !create && !lastDelete) kept.push(lastEdit);
  return kept.sort((a, b) => a.seq - b.seq);
}
