// The toasts an engine has on screen, in the order they were first shown, with an index by
// group key. Replacing a toast's model keeps its place.
import type { SanitizedDisplayModel } from '../../app/contracts/notifications/display-models';
import type { PresentationHandle } from './engine-dependencies';

export interface ShownToast {
  handle: PresentationHandle;
  model: SanitizedDisplayModel;
}

export class PresentationRegistry {
  readonly #toasts = new Map<string, ShownToast>();
  readonly #byGroupKey = new Map<string, string>();

  get(id: string): ShownToast | undefined {
    return this.#toasts.get(id);
  }

  byGroupKey(groupKey: string): ShownToast | undefined {
    const id = this.#byGroupKey.get(groupKey);
    return id === undefined ? undefined : this.#toasts.get(id);
  }

  add(handle: PresentationHandle, model: SanitizedDisplayModel): void {
    this.remove(handle.id);
    this.#toasts.set(handle.id, { handle, model });
    this.#byGroupKey.set(model.groupKey, handle.id);
  }

  replace(id: string, model: SanitizedDisplayModel): void {
    const toast = this.#toasts.get(id);
    if (!toast) return;
    if (this.#byGroupKey.get(toast.model.groupKey) === id) this.#byGroupKey.delete(toast.model.groupKey);
    toast.model = model;
    this.#byGroupKey.set(model.groupKey, id);
  }

  remove(id: string): ShownToast | undefined {
    const toast = this.#toasts.get(id);
    if (!toast) return undefined;
    this.#toasts.delete(id);
    if (this.#byGroupKey.get(toast.model.groupKey) === id) this.#byGroupKey.delete(toast.model.groupKey);
    return toast;
  }

  // Ordinary toasts are every kind but rings: notifications and the overflow toast.
  ordinary(organizationId?: string): ShownToast[] {
    return this.#all(organizationId).filter((toast) => toast.model.kind !== 'ring');
  }

  rings(organizationId?: string): ShownToast[] {
    return this.#all(organizationId).filter((toast) => toast.model.kind === 'ring');
  }

  #all(organizationId: string | undefined): ShownToast[] {
    const toasts = [...this.#toasts.values()];
    return organizationId === undefined ? toasts : toasts.filter((toast) => toast.model.organizationId === organizationId);
  }
}
