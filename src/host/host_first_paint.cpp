/*
 * Injects a script that reports the page's first contentful paint through the bridge once, then
 * stops observing.
 */
#include "host_first_paint.h"

namespace qiro::lib {

// The buffered option also delivers a paint that happened before observing began.
const std::string_view kFirstPaintScript = R"JS((() => {
  const host = window.__QIRO_HOST__;
  if (!host || typeof PerformanceObserver !== 'function') return;
  const observer = new PerformanceObserver((list) => {
    if (!list.getEntries().some((entry) => entry.name === 'first-contentful-paint')) return;
    observer.disconnect();
    host.invoke('host_first_paint', {}).catch(() => {});
  });
  observer.observe({ type: 'paint', buffered: true });
})();
)JS";

}  // namespace qiro::lib
