// Every organisation's engine shows its toasts through one presenter: at most three ordinary
// toasts of all organisations together are shown or on their way; the rest wait in arrival
// order, and rings pass at once.
import type { SanitizedDisplayModel } from '../../app/contracts/notifications/display-models';
import type { NotificationPresenter, PresentationHandle } from '../engine/engine-dependencies';

export const MAX_ORDINARY_PRESENTATIONS = 3;

export class PresentationCoordinatorDisposedError extends Error {
  constructor() {
    super('Presentation coordinator disposed');
    this.name = 'PresentationCoordinatorDisposedError';
  }
}

export class OrganizationIdentityChangedError extends Error {
  constructor() {
    super('Organization notification identity changed');
    this.name = 'OrganizationIdentityChangedError';
  }
}

export class OrganizationMismatchError extends Error {
  constructor() {
    super('Organization mismatch');
    this.name = 'OrganizationMismatchError';
  }
}

interface Waiter {
  organizationId: string;
  model: SanitizedDisplayModel;
  resolve(handle: PresentationHandle): void;
  reject(error: unknown): void;
}

export class PresentationCoordinator {
  readonly #presenter: NotificationPresenter;
  readonly #shown = new Set<string>();
  readonly #tracked = new Map<string, { organizationId: string; handle: PresentationHandle }>();
  readonly #queue: Waiter[] = [];
  #inFlight = 0;
  #disposed = false;

  constructor(presenter: NotificationPresenter) {
    this.#presenter = presenter;
  }

  presenterFor(organizationId: string): NotificationPresenter {
    const check = (model: SanitizedDisplayModel) => {
      if (model.organizationId !== organizationId) throw new OrganizationMismatchError();
    };
    return {
      present: async (model) => {
        check(model);
        return this.#present(organizationId, model);
      },
      update: async (handle, model) => {
        check(model);
        await this.#presenter.update(handle, model);
      },
      dismiss: (handle) => this.#dismiss(handle),
    };
  }

  release(presentationId: string): void {
    if (this.#disposed) return;
    this.#forget(presentationId);
    this.#pump();
  }

  clearOrganization(organizationId: string): void {
    for (const waiter of this.#queue.filter((candidate) => candidate.organizationId === organizationId)) {
      this.#queue.splice(this.#queue.indexOf(waiter), 1);
      waiter.reject(new OrganizationIdentityChangedError());
    }
    for (const [id, entry] of [...this.#tracked]) {
      if (entry.organizationId !== organizationId) continue;
      this.#forget(id);
      this.#dismissQuietly(entry.handle);
    }
    this.#pump();
  }

  dispose(): void {
    if (this.#disposed) return;
    this.#disposed = true;
    for (const waiter of this.#queue.splice(0)) waiter.reject(new PresentationCoordinatorDisposedError());
    for (const entry of this.#tracked.values()) this.#dismissQuietly(entry.handle);
    this.#tracked.clear();
    this.#shown.clear();
  }

  async #present(organizationId: string, model: SanitizedDisplayModel): Promise<PresentationHandle> {
    if (model.kind === 'ring') {
      if (this.#disposed) throw new PresentationCoordinatorDisposedError();
      const handle = await this.#presenter.present(model);
      this.#tracked.set(handle.id, { organizationId, handle });
      return handle;
    }
    if (this.#hasRoom()) return this.#admit(organizationId, model);
    return new Promise<PresentationHandle>((resolve, reject) => {
      this.#queue.push({ organizationId, model, resolve, reject });
    });
  }

  async #admit(organizationId: string, model: SanitizedDisplayModel): Promise<PresentationHandle> {
    if (this.#disposed) throw new PresentationCoordinatorDisposedError();
    this.#inFlight += 1;
    let handle: PresentationHandle;
    try {
      handle = await this.#presenter.present(model);
    } catch (error) {
      this.#inFlight -= 1;
      this.#pump();
      throw error;
    }
    this.#inFlight -= 1;
    if (this.#disposed) {
      this.#dismissQuietly(handle);
      throw new PresentationCoordinatorDisposedError();
    }
    this.#shown.add(handle.id);
    this.#tracked.set(handle.id, { organizationId, handle });
    return handle;
  }

  async #dismiss(handle: PresentationHandle): Promise<void> {
    try {
      await this.#presenter.dismiss(handle);
    } finally {
      this.#forget(handle.id);
      this.#pump();
    }
  }

  #pump(): void {
    while (!this.#disposed && this.#hasRoom()) {
      const next = this.#queue.shift();
      if (!next) return;
      this.#admit(next.organizationId, next.model).then(next.resolve, next.reject).finally(() => this.#pump());
    }
  }

  #hasRoom(): boolean {
    return this.#shown.size + this.#inFlight < MAX_ORDINARY_PRESENTATIONS;
  }

  #forget(id: string): void {
    this.#tracked.delete(id);
    this.#shown.delete(id);
  }

  #dismissQuietly(handle: PresentationHandle): void {
    Promise.resolve()
      .then(() => this.#presenter.dismiss(handle))
      .catch(() => undefined);
  }
}
