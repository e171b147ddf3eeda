import { Direction } from 'radix-ui';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppRoot } from './boot/AppRoot';
import { bootMainWindow, prepareMainModule } from './boot/boot';
import './styles.css';

prepareMainModule();

void bootMainWindow(() => {
  const root = document.getElementById('root');
  if (!root) return;
  createRoot(root).render(
    <StrictMode>
      <Direction.Provider dir="rtl">
        <AppRoot />
      </Direction.Provider>
    </StrictMode>,
  );
});
