// The icon collection "local": icons the interface needs without any network, registered
// when the kit loads. Other iconify names go to the icon service (see icon-service.ts).
import { addCollection, Icon, type IconifyJSON } from '@iconify/react';
import type { ComponentProps } from 'react';
// Loading the kit's icons also settles where every other iconify name may come from.
import './icon-service';

export const LOCAL_ICON_PREFIX = 'local';

// Eight dots on a circle, growing in size and opacity, turned one step at a time.
function eightDotsRotate(): string {
  const dots = Array.from({ length: 8 }, (_, index) => {
    const angle = (index * Math.PI) / 4;
    const x = (12 + 9 * Math.sin(angle)).toFixed(2);
    const y = (12 - 9 * Math.cos(angle)).toFixed(2);
    const radius = (1 + index * 0.15).toFixed(2);
    const opacity = (0.3 + index * 0.1).toFixed(2);
    return `<circle cx="${x}" cy="${y}" r="${radius}" opacity="${opacity}"/>`;
  }).join('');
  const steps = Array.from({ length: 8 }, (_, index) => `${index * 45} 12 12`).join(';');
  return `<g fill="currentColor">${dots}<animateTransform attributeName="transform" type="rotate" calcMode="discrete" dur="0.8s" repeatCount="indefinite" values="${steps}"/></g>`;
}

// A four-coloured "G" of circle arcs for the external sign-in button.
const googleMark =
  '<g fill="none" stroke-width="4">' +
  '<path stroke="#4285F4" d="M12 12h8a8 8 0 0 1-2.34 5.66"/>' +
  '<path stroke="#34A853" d="M17.66 17.66A8 8 0 0 1 5.07 16"/>' +
  '<path stroke="#FBBC05" d="M5.07 16A8 8 0 0 1 5.07 8"/>' +
  '<path stroke="#EA4335" d="M5.07 8a8 8 0 0 1 12.59-1.66"/>' +
  '</g>';

export const localIconCollection: IconifyJSON = {
  prefix: LOCAL_ICON_PREFIX,
  width: 24,
  height: 24,
  icons: {
    '8-dots-rotate': { body: eightDotsRotate() },
    google: { body: googleMark },
  },
};

addCollection(localIconCollection);

type LocalIconProps = Omit<ComponentProps<typeof Icon>, 'icon'>;

/** The busy indicator of lists and tables. */
export function BusyIcon(props: LocalIconProps) {
  return <Icon icon={`${LOCAL_ICON_PREFIX}:8-dots-rotate`} ssr aria-hidden="true" {...props} />;
}

export function GoogleIcon(props: LocalIconProps) {
  return <Icon icon={`${LOCAL_ICON_PREFIX}:google`} ssr aria-hidden="true" {...props} />;
}
