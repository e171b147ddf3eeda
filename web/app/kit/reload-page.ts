/** Reloads the whole page (the route error fallback's way out). */
export function reloadPage(): void {
  window.location.reload();
}
