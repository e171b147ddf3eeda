// The toast window's page: theme and corner from its address, then the card stack.
import '../../app/styles.css';
import './toast.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { EmojiConfigProvider } from '../../app/emoji/EmojiConfigProvider';
import { hostBridge } from '../../desktop/host-bridge';
import { toastCornerOf } from '../presenter/toast-corner';
import { createToastChannel } from './toast-channel';
import { createToastWindowFitter } from './toast-window-fitter';
import { applyTheme, ToastApp } from './ToastApp';

declare global {
  interface Window {
    // Set by the host where the screen cannot show a transparent window.
    __QIRO_OPAQUE_WINDOW__?: boolean;
  }
}

const query = new URLSearchParams(location.search);
applyTheme(query.get('theme') === 'dark' ? 'dark' : 'light');
const opaque = window.__QIRO_OPAQUE_WINDOW__ === true;
document.documentElement.classList.toggle('toast-opaque', opaque);
const host = hostBridge();
const root = document.getElementById('toast-root');
if (host && root) {
  createRoot(root).render(
    <StrictMode>
      <EmojiConfigProvider theme="apple">
        <ToastApp channel={createToastChannel(host)} fitter={createToastWindowFitter(host, toastCornerOf(query.get('position')), opaque)} />
      </EmojiConfigProvider>
    </StrictMode>,
  );
}
