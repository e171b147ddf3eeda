// The same entries serve a dropdown menu and a context menu; these are each kind's parts.
import type { ComponentType, ReactNode } from 'react';
import { ContextMenuItem, ContextMenuSeparator, ContextMenuSub, ContextMenuSubContent, ContextMenuSubTrigger } from '../kit/context-menu';
import { DropdownMenuItem, DropdownMenuSeparator, DropdownMenuSub, DropdownMenuSubContent, DropdownMenuSubTrigger } from '../kit/dropdown-menu';

export type MenuKind = 'dropdown' | 'context';

interface ItemProps {
  children?: ReactNode;
  className?: string;
  disabled?: boolean;
  variant?: 'default' | 'destructive';
  onSelect?: (event: Event) => void;
  'aria-disabled'?: boolean;
  'aria-describedby'?: string;
}

export interface MenuParts {
  Item: ComponentType<ItemProps>;
  Sub: ComponentType<{ children?: ReactNode }>;
  SubTrigger: ComponentType<{ children?: ReactNode; className?: string }>;
  SubContent: ComponentType<{ children?: ReactNode; className?: string }>;
  Separator: ComponentType<object>;
}

export const MENU_PARTS: Record<MenuKind, MenuParts> = {
  dropdown: { Item: DropdownMenuItem, Sub: DropdownMenuSub, SubTrigger: DropdownMenuSubTrigger, SubContent: DropdownMenuSubContent, Separator: DropdownMenuSeparator },
  context: { Item: ContextMenuItem, Sub: ContextMenuSub, SubTrigger: ContextMenuSubTrigger, SubContent: ContextMenuSubContent, Separator: ContextMenuSeparator },
};
