// The desktop settings record as last read or written. Each hydration hands over a new settings
// object, which is read afresh; every change is written first and then becomes the snapshot.
import { useCallback, useState } from 'react';
import type {
  DesktopNotificationSettings,
  DesktopNotificationSettingsRecord,
} from '../../notifications/service/desktop-notification-settings';

type SettingsOperation = (settings: DesktopNotificationSettings) => DesktopNotificationSettingsRecord;

export function useSettingsSnapshot(settings: DesktopNotificationSettings, onCommitted: (record: DesktopNotificationSettingsRecord) => void) {
  const [state, setState] = useState(() => ({ source: settings, record: settings.read() }));
  let current = state;
  if (state.source !== settings) {
    current = { source: settings, record: settings.read() };
    setState(current);
  }
  const commit = useCallback(
    (operation: SettingsOperation) => {
      const record = operation(settings);
      setState({ source: settings, record });
      onCommitted(record);
    },
    [settings, onCommitted],
  );
  return { record: current.record, commit };
}
