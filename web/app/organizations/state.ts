// Application-wide flags of the add-server road, written by the organisation screens. While
// either is true the route guards and the lost-session handling hold still.
import { atom, getDefaultStore } from 'jotai';

// The add-server dialog is open.
export const addServerDialogOpenAtom = atom(false);
// The add-server wizard has prepared its sign-in and not finished.
export const serverLoginPreparedAtom = atom(false);

export const organizationFlowHeldAtom = atom((get) => get(addServerDialogOpenAtom) || get(serverLoginPreparedAtom));

// For code outside React (the lost-session handling): the page's one store.
export function isOrganizationFlowHeld(store = getDefaultStore()): boolean {
  return store.get(organizationFlowHeldAtom);
}
