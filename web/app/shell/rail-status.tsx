// What the rail shows besides its items: the unread counts of the chat and mail items and
// whether the drive has uploads waiting or running. The areas that own these numbers provide
// them around the panel layout; without a provider nothing is shown.
import { createContext, useContext, type ReactNode } from 'react';

export interface RailStatus {
  chatUnread: number;
  mailUnread: number;
  uploadsActive: boolean;
}

const NO_STATUS: RailStatus = { chatUnread: 0, mailUnread: 0, uploadsActive: false };

const RailStatusContext = createContext<RailStatus>(NO_STATUS);

export function RailStatusProvider({ value, children }: { value: Partial<RailStatus>; children: ReactNode }) {
  return <RailStatusContext.Provider value={{ ...NO_STATUS, ...value }}>{children}</RailStatusContext.Provider>;
}

export function useRailStatus(): RailStatus {
  return useContext(RailStatusContext);
}
