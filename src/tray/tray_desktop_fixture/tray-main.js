// The main window's side of the tray: every qiro:notification-tray event as the exact text
// received, a tray update it is not allowed to make, and the download commands' refusals.
(async () => {
  await window.__QIRO_HOST__.listen('qiro:notification-tray', (event) =>
    probe.report('tray-event', { text: JSON.stringify(event.payload), source: event.source }));
  await probe.report('denied', await probe.attempt('set_notification_tray_state', {
    trayState: { version: 1, totalUnread: 0, activeOrganizationId: null, organizations: [] },
  }));
  await probe.report('downloads', {
    scheme: await probe.attempt('save_download', { url: 'ftp://files.example/a.pdf', fileName: 'a.pdf' }),
    missing: await probe.attempt('save_download', { url: 'https://files.example/a.pdf' }),
    outside: await probe.attempt('open_downloaded_file', { path: '/etc/passwd' }),
  });
  await probe.report('main-ready');
})();
