// A card of the mail settings lists (signatures, templates): the kind's icon, the title with its
// badge, lines about the item, the item's menu, and a preview of its content.
import { IconDots } from '@tabler/icons-react';
import type { ReactNode } from 'react';
import { Button } from '../kit/button';
import { Card, CardContent, CardHeader, CardTitle } from '../kit/card';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../kit/dropdown-menu';

export interface SettingsItemAction {
  label: string;
  onSelect(): void;
  destructive?: boolean;
}

export function SettingsItemCard(props: {
  testId: string;
  icon: ReactNode;
  title: string;
  badge?: ReactNode;
  details: ReactNode;
  menuLabel: string;
  actions: SettingsItemAction[];
  children: ReactNode;
}) {
  return (
    <Card className="gap-2 py-4" data-testid={props.testId}>
      <CardHeader className="flex flex-row items-start gap-2 px-4">
        {props.icon}
        <div className="flex min-w-0 flex-1 flex-col gap-1">
          <CardTitle className="flex items-center gap-2 text-sm">
            {props.title}
            {props.badge}
          </CardTitle>
          {props.details}
        </div>
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button type="button" variant="ghost" size="icon-sm" aria-label={props.menuLabel}>
              <IconDots aria-hidden="true" />
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end">
            {props.actions.map((action) => (
              <DropdownMenuItem key={action.label} variant={action.destructive ? 'destructive' : 'default'} onSelect={action.onSelect}>
                {action.label}
              </DropdownMenuItem>
            ))}
          </DropdownMenuContent>
        </DropdownMenu>
      </CardHeader>
      <CardContent className="px-4">{props.children}</CardContent>
    </Card>
  );
}
