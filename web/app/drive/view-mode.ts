import { readStorage, writeStorage } from '../runtime/safe-storage';
import type { ViewMode } from './NodeViews';

export const VIEW_MODE_KEY = 'drive-file-manager-view-v1';

export const readViewMode = (): ViewMode => (readStorage(VIEW_MODE_KEY) === 'grid' ? 'grid' : 'table');
export const storeViewMode = (mode: ViewMode) => writeStorage(VIEW_MODE_KEY, mode);
