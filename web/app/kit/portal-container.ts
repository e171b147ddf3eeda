// Where the kit's floating layers (popovers, tooltips, menus) are placed: the page's own body,
// unless a part of the page is drawn into another window (the call's picture-in-picture window).
import { createContext, useContext } from 'react';

export const PortalContainerContext = createContext<HTMLElement | undefined>(undefined);

export const usePortalContainer = () => useContext(PortalContainerContext);
