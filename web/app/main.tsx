import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles.css';

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <main className="flex h-screen items-center justify-center text-2xl">QiroDesk</main>
    </StrictMode>,
  );
}
