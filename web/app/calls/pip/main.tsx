import '../../styles.css';
import '../call-stage.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { EmojiConfigProvider } from '../../emoji/EmojiConfigProvider';
import { PipWindowApp } from './window/PipWindowApp';

const root = document.getElementById('call-pip-root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <EmojiConfigProvider theme="apple">
        <PipWindowApp />
      </EmojiConfigProvider>
    </StrictMode>,
  );
}
