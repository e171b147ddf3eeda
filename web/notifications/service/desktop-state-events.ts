// The shell's desktop state as the service window reads it: the snapshot and the change events.
import { z } from 'zod';

export const INVALID_SNAPSHOT_MESSAGE = 'Invalid desktop state snapshot';

const lockState = z.enum(['unknown', 'locked', 'unlocked']);
const powerState = z.enum(['active', 'suspended']);

export const desktopStateSnapshotSchema = z.strictObject({
  lockState,
  mainWindow: z.strictObject({ visible: z.boolean(), minimized: z.boolean(), focused: z.boolean() }),
  powerState,
  explicitQuit: z.boolean(),
});
export type DesktopStateSnapshot = z.output<typeof desktopStateSnapshotSchema>;

export const desktopStateEventSchema = z.discriminatedUnion('type', [
  z.strictObject({ version: z.literal(1), type: z.literal('lock-state'), state: lockState }),
  z.strictObject({
    version: z.literal(1),
    type: z.literal('main-window'),
    visible: z.boolean(),
    minimized: z.boolean(),
    focused: z.boolean(),
  }),
  z.strictObject({ version: z.literal(1), type: z.literal('power-state'), state: powerState }),
  z.strictObject({ version: z.literal(1), type: z.literal('explicit-quit') }),
]);
export type DesktopStateEvent = z.output<typeof desktopStateEventSchema>;

export function parseDesktopStateSnapshot(value: unknown): DesktopStateSnapshot {
  const parsed = desktopStateSnapshotSchema.safeParse(value);
  if (!parsed.success) throw new Error(INVALID_SNAPSHOT_MESSAGE);
  return parsed.data;
}
