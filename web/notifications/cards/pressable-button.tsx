// The cards' button: it gives under the finger, swells under a hovering mouse and, with ripple
// on, draws a spreading circle from where it was pressed. None of it under reduced motion.
import { motion, useReducedMotion } from 'motion/react';
import { useEffect, useState, type ComponentProps, type PointerEvent } from 'react';
import { buttonVariants } from '../../app/kit/button';
import { cn } from '../../app/kit/cn';

const VARIANTS = { primary: 'default', secondary: 'secondary', ghost: 'ghost', outline: 'outline' } as const;
const SIZES = { sm: 'sm', md: 'default', lg: 'lg', icon: 'icon' } as const;
const SPRING = { type: 'spring', stiffness: 500, damping: 30, mass: 0.6 } as const;
const RIPPLE_MS = 1600;

interface Ripple {
  id: number;
  x: number;
  y: number;
  diameter: number;
}

type PressableButtonProps = Omit<ComponentProps<typeof motion.button>, 'children'> & {
  variant?: keyof typeof VARIANTS;
  size?: keyof typeof SIZES;
  ripple?: boolean;
  children?: React.ReactNode;
};

function useFinePointer(): boolean {
  const query = '(hover: hover) and (pointer: fine)';
  const [fine, setFine] = useState(() => typeof matchMedia === 'function' && matchMedia(query).matches);
  useEffect(() => {
    if (typeof matchMedia !== 'function') return;
    const list = matchMedia(query);
    const changed = () => setFine(list.matches);
    list.addEventListener('change', changed);
    return () => list.removeEventListener('change', changed);
  }, []);
  return fine;
}

let nextRipple = 1;

export function PressableButton({ variant = 'primary', size = 'md', ripple = false, className, children, onPointerDown, ...rest }: PressableButtonProps) {
  const reduced = useReducedMotion() ?? false;
  const fine = useFinePointer();
  const [ripples, setRipples] = useState<Ripple[]>([]);
  const press = (event: PointerEvent<HTMLButtonElement>) => {
    onPointerDown?.(event);
    if (!ripple || reduced) return;
    const box = event.currentTarget.getBoundingClientRect();
    const diameter = 2 * Math.max(box.width, box.height);
    setRipples((current) => [...current, { id: nextRipple++, x: event.clientX - box.left, y: event.clientY - box.top, diameter }]);
  };
  return (
    <motion.button
      type="button"
      className={cn(buttonVariants({ variant: VARIANTS[variant], size: SIZES[size] }), ripple && 'relative overflow-hidden', className)}
      whileTap={reduced ? undefined : { scale: 0.93 }}
      whileHover={reduced || !fine ? undefined : { scale: 1.02 }}
      transition={SPRING}
      onPointerDown={press}
      {...rest}
    >
      {children}
      {ripples.map((circle) => (
        <motion.span
          key={circle.id}
          aria-hidden
          className="pointer-events-none absolute rounded-full bg-current"
          style={{ left: circle.x - circle.diameter / 2, top: circle.y - circle.diameter / 2, width: circle.diameter, height: circle.diameter }}
          initial={{ scale: 0.05, opacity: 0.3 }}
          animate={{ scale: 1, opacity: 0 }}
          transition={{ duration: RIPPLE_MS / 1000, ease: [0.16, 1, 0.3, 1] }}
          onAnimationComplete={() => setRipples((current) => current.filter((entry) => entry.id !== circle.id))}
        />
      ))}
    </motion.button>
  );
}
