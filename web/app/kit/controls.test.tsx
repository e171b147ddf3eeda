import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { cn } from './cn';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from './dropdown-menu';
import { Progress } from './progress';
import { ProgressRing } from './progress-ring';
import { RadioGroup, RadioGroupItem } from './radio-group';
import { ScrollArea } from './scroll-area';
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from './select';
import { Switch } from './switch';
import { Tabs, TabsContent, TabsList, TabsTrigger } from './tabs';
import { prepareBrowser } from './test-environment';
import { Textarea } from './textarea';

beforeEach(() => prepareBrowser());

describe('cn', () => {
  it('joins class lists and lets the later of two conflicting utilities win', () => {
    expect(cn('px-2 text-sm', false, undefined, ['font-bold'], 'px-4')).toBe('text-sm font-bold px-4');
  });
});

describe('Switch', () => {
  it('is laid out left to right and toggles', async () => {
    const onCheckedChange = vi.fn();
    render(<Switch aria-label="اعلان" onCheckedChange={onCheckedChange} />);
    const control = screen.getByRole('switch', { name: 'اعلان' });
    expect(control).toHaveAttribute('dir', 'ltr');
    await userEvent.click(control);
    expect(onCheckedChange).toHaveBeenCalledWith(true);
  });

  it('while loading is disabled, busy, marked and spinning', async () => {
    const onCheckedChange = vi.fn();
    render(<Switch aria-label="اعلان" loading onCheckedChange={onCheckedChange} />);
    const control = screen.getByRole('switch', { name: 'اعلان' });
    expect(control).toBeDisabled();
    expect(control).toHaveAttribute('aria-busy', 'true');
    expect(control).toHaveAttribute('data-loading', 'true');
    expect(control.querySelector('[data-slot="switch-thumb"] svg.animate-spin')).not.toBeNull();
    await userEvent.click(control);
    expect(onCheckedChange).not.toHaveBeenCalled();
  });
});

describe('right-to-left defaults', () => {
  it('sets right to left on radio groups and tabs unless told otherwise', () => {
    render(
      <>
        <RadioGroup aria-label="گروه">
          <RadioGroupItem value="a" aria-label="الف" />
        </RadioGroup>
        <RadioGroup aria-label="چپ" dir="ltr" />
        <Tabs defaultValue="a">
          <TabsList>
            <TabsTrigger value="a">الف</TabsTrigger>
          </TabsList>
          <TabsContent value="a">محتوا</TabsContent>
        </Tabs>
      </>,
    );
    expect(screen.getByRole('radiogroup', { name: 'گروه' })).toHaveAttribute('dir', 'rtl');
    expect(screen.getByRole('radiogroup', { name: 'چپ' })).toHaveAttribute('dir', 'ltr');
    expect(document.querySelector('[data-slot="tabs"]')).toHaveAttribute('dir', 'rtl');
  });

  it('opens dropdown menus right to left', async () => {
    render(
      <DropdownMenu>
        <DropdownMenuTrigger>منو</DropdownMenuTrigger>
        <DropdownMenuContent>
          <DropdownMenuItem variant="destructive" inset>
            حذف
          </DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>,
    );
    await userEvent.click(screen.getByRole('button', { name: 'منو' }));
    expect(screen.getByRole('menu')).toHaveAttribute('dir', 'rtl');
    const item = screen.getByRole('menuitem', { name: 'حذف' });
    expect(item).toHaveAttribute('data-variant', 'destructive');
    expect(item).toHaveAttribute('data-inset', 'true');
  });

  it('gives selects a right-to-left trigger of the chosen size and picks an item', async () => {
    function Choice() {
      const [value, setValue] = useState('a');
      return (
        <Select value={value} onValueChange={setValue}>
          <SelectTrigger size="sm" aria-label="انتخاب">
            <SelectValue />
          </SelectTrigger>
          <SelectContent position="popper">
            <SelectItem value="a">یک</SelectItem>
            <SelectItem value="b">دو</SelectItem>
          </SelectContent>
        </Select>
      );
    }
    render(<Choice />);
    const trigger = screen.getByRole('combobox', { name: 'انتخاب' });
    expect(trigger).toHaveAttribute('dir', 'rtl');
    expect(trigger).toHaveAttribute('data-size', 'sm');
    await userEvent.click(trigger);
    expect(document.querySelector('[data-slot="select-content"]')).toHaveClass('min-w-(--radix-select-trigger-width)');
    await userEvent.click(screen.getByRole('option', { name: 'دو' }));
    expect(trigger).toHaveTextContent('دو');
  });
});

describe('Tabs variant', () => {
  it('passes the root variant to the list and the triggers', () => {
    render(
      <Tabs defaultValue="a" variant="line">
        <TabsList>
          <TabsTrigger value="a">الف</TabsTrigger>
        </TabsList>
      </Tabs>,
    );
    expect(screen.getByRole('tablist')).toHaveAttribute('data-variant', 'line');
    expect(screen.getByRole('tab', { name: 'الف' })).toHaveAttribute('data-variant', 'line');
  });
});

describe('ScrollArea', () => {
  it('is right to left by default and left to right along the edge', () => {
    render(
      <>
        <ScrollArea data-testid="plain">متن</ScrollArea>
        <ScrollArea data-testid="edge" edge>
          متن
        </ScrollArea>
      </>,
    );
    expect(screen.getByTestId('plain')).toHaveAttribute('dir', 'rtl');
    expect(screen.getByTestId('edge')).toHaveAttribute('dir', 'ltr');
    expect(screen.getByTestId('edge')).toHaveClass('overflow-visible');
  });
});

describe('Progress', () => {
  it('reports its value and turns indeterminate without one', () => {
    const { rerender } = render(<Progress value={42} aria-label="بارگذاری" />);
    const bar = screen.getByRole('progressbar', { name: 'بارگذاری' });
    expect(bar).toHaveAttribute('aria-valuenow', '42');
    expect(bar.querySelector('[data-slot="progress-indicator"]')).toHaveStyle({ width: '42%' });
    rerender(<Progress aria-label="بارگذاری" />);
    expect(bar).not.toHaveAttribute('aria-valuenow');
    expect(bar).toHaveAttribute('data-indeterminate');
    expect(bar.querySelector('[data-slot="progress-indicator"]')).toHaveClass('animate-progress-sweep');
  });
});

describe('ProgressRing', () => {
  it.each([
    [0.456, '46'],
    [0, '0'],
    [1, '100'],
    [1.7, '100'],
    [-0.2, '0'],
  ])('shows %s as %s of 100', (progress, expected) => {
    render(<ProgressRing progress={progress} label="آپلود" />);
    expect(screen.getByRole('progressbar', { name: 'آپلود' })).toHaveAttribute('aria-valuenow', expected);
  });

  it('spins a quarter ring when indeterminate', () => {
    render(<ProgressRing indeterminate size={40} stroke={4} label="آپلود" />);
    const ring = screen.getByRole('progressbar', { name: 'آپلود' });
    expect(ring).not.toHaveAttribute('aria-valuenow');
    expect(ring.querySelector('svg')).toHaveClass('animate-spin');
    const circumference = 2 * Math.PI * 18;
    const arc = ring.querySelectorAll('circle')[1];
    expect(arc?.getAttribute('stroke-dasharray')).toBe(`${circumference / 4} ${circumference}`);
  });
});

describe('Textarea', () => {
  it('grows to its content height as the person types', async () => {
    const scrollHeight = vi.spyOn(HTMLTextAreaElement.prototype, 'scrollHeight', 'get').mockReturnValue(120);
    render(<Textarea aria-label="متن" />);
    const area = screen.getByRole('textbox', { name: 'متن' });
    scrollHeight.mockReturnValue(180);
    await userEvent.type(area, 'سطر');
    expect(area.style.height).toBe('180px');
    scrollHeight.mockRestore();
  });
});
