import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from './alert-dialog';
import { Dialog, DialogContent, DialogDescription, DialogTitle, DialogTrigger } from './dialog';
import { Sheet, SheetContent, SheetDescription, SheetTitle } from './sheet';
import { prepareBrowser } from './test-environment';
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from './tooltip';

beforeEach(() => prepareBrowser());

describe('Dialog', () => {
  it('opens centred over a dimmed overlay with a hidden close button that closes it', async () => {
    render(
      <Dialog>
        <DialogTrigger>باز</DialogTrigger>
        <DialogContent>
          <DialogTitle>عنوان</DialogTitle>
          <DialogDescription>شرح</DialogDescription>
        </DialogContent>
      </Dialog>,
    );
    await userEvent.click(screen.getByRole('button', { name: 'باز' }));
    const dialog = screen.getByRole('dialog', { name: 'عنوان' });
    expect(dialog).toHaveAttribute('data-slot', 'dialog-content');
    expect(document.querySelector('[data-slot="dialog-overlay"]')).toHaveClass('bg-black/50');
    await userEvent.click(screen.getByRole('button', { name: 'بستن' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('leaves the close button out on request', async () => {
    render(
      <Dialog defaultOpen>
        <DialogContent showCloseButton={false}>
          <DialogTitle>عنوان</DialogTitle>
          <DialogDescription>شرح</DialogDescription>
        </DialogContent>
      </Dialog>,
    );
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'بستن' })).toBeNull();
  });
});

describe('AlertDialog', () => {
  function Confirmation({ onConfirm = () => {} }: { onConfirm?: () => void }) {
    return (
      <AlertDialog defaultOpen>
        <AlertDialogContent>
          <AlertDialogHeader>
            <AlertDialogTitle>حذف شود؟</AlertDialogTitle>
            <AlertDialogDescription>این کار برگشت ندارد.</AlertDialogDescription>
          </AlertDialogHeader>
          <AlertDialogFooter>
            <AlertDialogCancel>انصراف</AlertDialogCancel>
            <AlertDialogAction onClick={onConfirm}>حذف</AlertDialogAction>
          </AlertDialogFooter>
        </AlertDialogContent>
      </AlertDialog>
    );
  }

  it('is right to left, starts on the cancel button and ignores a click outside', async () => {
    render(<Confirmation />);
    const dialog = screen.getByRole('alertdialog', { name: 'حذف شود؟' });
    expect(dialog).toHaveAttribute('dir', 'rtl');
    expect(dialog.querySelector('[data-slot="alert-dialog-header"]')).toHaveAttribute('dir', 'rtl');
    expect(screen.getByRole('button', { name: 'انصراف' })).toHaveFocus();
    const overlay = document.querySelector('[data-slot="alert-dialog-overlay"]') as HTMLElement;
    fireEvent.pointerDown(overlay);
    fireEvent.click(overlay);
    expect(screen.getByRole('alertdialog')).toBeInTheDocument();
  });

  it('closes after the action', async () => {
    const onConfirm = vi.fn();
    render(<Confirmation onConfirm={onConfirm} />);
    await userEvent.click(screen.getByRole('button', { name: 'حذف' }));
    expect(onConfirm).toHaveBeenCalledOnce();
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });
});

describe('Sheet', () => {
  it.each([
    ['right', undefined],
    ['left', 'left'],
  ] as const)('slides in from the %s side with a hidden close button', (side, prop) => {
    const container = document.createElement('div');
    document.body.append(container);
    render(
      <Sheet open>
        <SheetContent side={prop} container={container} overLayClassName="custom-overlay">
          <SheetTitle>پنل</SheetTitle>
          <SheetDescription>شرح</SheetDescription>
        </SheetContent>
      </Sheet>,
    );
    const sheet = screen.getByRole('dialog', { name: 'پنل' });
    expect(sheet).toHaveAttribute('data-side', side);
    expect(container).toContainElement(sheet);
    expect(container.querySelector('[data-slot="sheet-overlay"]')).toHaveClass('custom-overlay');
    expect(screen.getByRole('button', { name: 'بستن' })).toBeInTheDocument();
    container.remove();
  });
});

describe('Tooltip', () => {
  afterEach(() => vi.useRealTimers());

  function hover(trigger: HTMLElement) {
    fireEvent.pointerMove(trigger, { pointerType: 'mouse' });
  }

  it('opens after 700 ms by default, in its own provider', () => {
    vi.useFakeTimers();
    render(
      <Tooltip>
        <TooltipTrigger>راهنما</TooltipTrigger>
        <TooltipContent>متن راهنما</TooltipContent>
      </Tooltip>,
    );
    hover(screen.getByRole('button', { name: 'راهنما' }));
    act(() => vi.advanceTimersByTime(650));
    expect(screen.queryByRole('tooltip')).toBeNull();
    act(() => vi.advanceTimersByTime(100));
    expect(screen.getByRole('tooltip')).toHaveTextContent('متن راهنما');
  });

  it('takes the delay of a surrounding kit provider', () => {
    vi.useFakeTimers();
    render(
      <TooltipProvider delayDuration={0}>
        <Tooltip>
          <TooltipTrigger>راهنما</TooltipTrigger>
          <TooltipContent>متن راهنما</TooltipContent>
        </Tooltip>
      </TooltipProvider>,
    );
    hover(screen.getByRole('button', { name: 'راهنما' }));
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByRole('tooltip')).toHaveTextContent('متن راهنما');
  });
});
