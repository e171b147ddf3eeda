// The service window publishes a tray picture: first one the shell must refuse, then two
// organisations with the second active and five unread.
const organization = (id, name, unread) => ({
  organizationId: id,
  organizationName: name,
  logoUrl: null,
  unreadCount: unread,
  connectionState: 'connected',
  action: { type: 'switch-organization', organizationId: id },
});
const picture = {
  version: 1,
  totalUnread: 5,
  activeOrganizationId: 'beta.example',
  organizations: [organization('alpha.example', 'Alpha', 2), organization('beta.example', 'Beta', 3)],
};
(async () => {
  await window.__QIRO_HOST__.listen('qiro:desktop-state', (event) => probe.report('desktop-state', event.payload));
  await probe.report('refused', await probe.attempt('set_notification_tray_state', {
    trayState: { ...picture, totalUnread: 4 },
  }));
  await probe.report('tray-set', await probe.attempt('set_notification_tray_state', { trayState: picture }));
})();
