import { Tabs as TabsPrimitive } from 'radix-ui';
import { createContext, useContext, type ComponentProps } from 'react';
import { cn } from './cn';

export type TabsVariant = 'default' | 'line';

// The root's variant, so the list and its triggers draw in the same style.
const TabsVariantContext = createContext<TabsVariant>('default');

export function Tabs({
  className,
  dir = 'rtl',
  variant = 'default',
  ...props
}: ComponentProps<typeof TabsPrimitive.Root> & { variant?: TabsVariant }) {
  return (
    <TabsVariantContext.Provider value={variant}>
      <TabsPrimitive.Root
        data-slot="tabs"
        data-variant={variant}
        dir={dir}
        className={cn('flex flex-col gap-2', className)}
        {...props}
      />
    </TabsVariantContext.Provider>
  );
}

const listClassNames: Record<TabsVariant, string> = {
  default: 'h-9 rounded-lg bg-muted p-[3px] text-muted-foreground',
  line: 'h-9 gap-2 border-b text-muted-foreground',
};

export function TabsList({ className, ...props }: ComponentProps<typeof TabsPrimitive.List>) {
  const variant = useContext(TabsVariantContext);
  return (
    <TabsPrimitive.List
      data-slot="tabs-list"
      data-variant={variant}
      className={cn('inline-flex w-fit items-center justify-center', listClassNames[variant], className)}
      {...props}
    />
  );
}

const triggerClassNames: Record<TabsVariant, string> = {
  default:
    'rounded-md border border-transparent data-[state=active]:bg-background data-[state=active]:shadow-sm dark:data-[state=active]:border-input dark:data-[state=active]:bg-input/30',
  line: '-mb-px rounded-none border-b-2 border-transparent data-[state=active]:border-primary',
};

export function TabsTrigger({ className, ...props }: ComponentProps<typeof TabsPrimitive.Trigger>) {
  const variant = useContext(TabsVariantContext);
  return (
    <TabsPrimitive.Trigger
      data-slot="tabs-trigger"
      data-variant={variant}
      className={cn(
        "inline-flex h-full flex-1 items-center justify-center gap-1.5 whitespace-nowrap px-2 py-1 text-sm font-medium text-foreground/70 transition-[color,box-shadow] focus-visible:outline-1 focus-visible:ring-[3px] focus-visible:ring-ring/50 disabled:pointer-events-none disabled:opacity-50 data-[state=active]:text-foreground [&_svg:not([class*='size-'])]:size-4 [&_svg]:pointer-events-none [&_svg]:shrink-0",
        triggerClassNames[variant],
        className,
      )}
      {...props}
    />
  );
}

export function TabsContent({ className, ...props }: ComponentProps<typeof TabsPrimitive.Content>) {
  return <TabsPrimitive.Content data-slot="tabs-content" className={cn('flex-1 outline-none', className)} {...props} />;
}
