export type OrganizationSwitchPhase = 'checkpoint' | 'activation' | 'runtime' | 'session' | 'queries';

// A switch that stopped in one phase; the failure itself is the cause. A failure in
// "checkpoint" leaves everything unchanged; one after "activation" leaves the target active.
export class OrganizationSwitchError extends Error {
  override name = 'OrganizationSwitchError';
  readonly phase: OrganizationSwitchPhase;

  constructor(phase: OrganizationSwitchPhase, message: string, cause: unknown) {
    super(message, { cause });
    this.phase = phase;
  }
}

export const ACTIVE_SERVER_DELETE_MESSAGE =
  'Cannot delete the Active Organization while other servers remain; switch away first.';

export class ActiveServerDeleteError extends Error {
  override name = 'ActiveServerDeleteError';

  constructor() {
    super(ACTIVE_SERVER_DELETE_MESSAGE);
  }
}
