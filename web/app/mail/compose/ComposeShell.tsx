// The frame of the compose page and the draft editor: header with the save state and the send
// button, the conflict band, the form and editor panes (tabs on a narrow screen), and the
// questions asked before leaving with unsaved changes.
import { IconCloud, IconLoader2, IconLock, IconPencil, IconSend } from '@tabler/icons-react';
import { useRef, useState, type ReactNode } from 'react';
import { toast } from 'sonner';
import { loggableError } from '../../api/loggable-error';
import { SimpleEditor } from '../../editor/SimpleEditor';
import { mailPictures } from '../mail-pictures';
import { formatFaClock } from '../../format/dates';
import { Badge } from '../../kit/badge';
import { Button } from '../../kit/button';
import { ResizableHandle, ResizablePanel, ResizablePanelGroup } from '../../kit/resizable';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '../../kit/tabs';
import { useIsMobile } from '../../kit/use-is-mobile';
import { readPaneSizes } from '../mail-display';
import type { DraftCopyStore } from './draft-copy';
import { draftSession, useDraftSessionState, useLeaveGuard } from './draft-session-hooks';
import { LeaveDialog } from './LeaveDialog';
import { composeMessages as text } from './messages';
import type { ComposeForm } from './use-compose-form';

const DEFAULT_SIZES: [number, number] = [60, 40];
const PANE_MIN = 20;
const PANE_MAX = 80;

interface ComposeShellProps {
  title: string;
  form: ComposeForm;
  fields: ReactNode;
  copies: DraftCopyStore | null;
  sizesKey: string;
  sending: boolean;
  encrypted: boolean;
  onLeave: () => void;
  onReloadAfterConflict: () => Promise<void>;
  keptEdits: boolean;
  onRestoreEdits: () => void;
}

function SaveState() {
  const { saving, lastSavedAt } = useDraftSessionState();
  if (saving) {
    return (
      <Badge variant="secondary" className="gap-1" aria-label={text.saving}>
        <IconLoader2 className="size-3 animate-spin" aria-hidden="true" />
        <IconCloud className="size-3" aria-hidden="true" />
      </Badge>
    );
  }
  return lastSavedAt ? <span className="text-xs text-muted-foreground">{text.lastSaved(formatFaClock(lastSavedAt))}</span> : null;
}

function ConflictBand({ onReload }: { onReload: () => Promise<void> }) {
  const { conflict } = useDraftSessionState();
  const [reloading, setReloading] = useState(false);
  if (!conflict) return null;
  return (
    <div role="alert" className="flex items-center gap-2 bg-destructive/10 p-2 text-sm text-destructive">
      <span className="flex-1">{conflict.message}</span>
      <Button
        type="button"
        size="sm"
        variant="outline"
        disabled={reloading}
        onClick={() => {
          setReloading(true);
          void onReload().finally(() => setReloading(false));
        }}
      >
        {text.reload}
      </Button>
      <Button type="button" size="sm" variant="ghost" onClick={() => draftSession.clearConflict()}>
        {text.close}
      </Button>
    </div>
  );
}

function usePaneSizes(key: string) {
  const [sizes] = useState(() => readPaneSizes(localStorage, key, DEFAULT_SIZES));
  // The group reports panes in document order, the form first; stored from the left, editor first.
  const store = (inPaneOrder: number[]) => {
    const [formSize, editorSize] = inPaneOrder;
    if (formSize !== undefined && editorSize !== undefined) localStorage.setItem(key, JSON.stringify([editorSize, formSize]));
  };
  return { editorSize: sizes[0], formSize: sizes[1], store };
}

export function ComposeShell({ title, form, fields, copies, sizesKey, sending, encrypted, onLeave, onReloadAfterConflict, keptEdits, onRestoreEdits }: ComposeShellProps) {
  const session = useDraftSessionState();
  const narrow = useIsMobile();
  const panes = usePaneSizes(sizesKey);
  const released = useRef(false);
  const holds = () => !released.current && draftSession.state.dirty && draftSession.state.status !== 'sent' && !sending;
  const guard = useLeaveGuard(holds);
  const [asking, setAsking] = useState(false);

  const leave = () => {
    released.current = true;
    if (guard.blocked) guard.proceed();
    else onLeave();
  };
  const stay = () => {
    setAsking(false);
    if (guard.blocked) guard.stay();
  };
  const discard = () => {
    copies?.remove();
    setAsking(false);
    leave();
  };
  const saveAndLeave = async () => {
    try {
      await draftSession.performSave(copies);
      setAsking(false);
      leave();
      return true;
    } catch (error) {
      console.error('Save before exit failed:', loggableError(error));
      toast.error(text.saveFailed);
      return false;
    }
  };

  const editor = (
    <div className="flex h-full flex-col gap-2 p-4">
      <div>
        <p className="font-medium">{text.contentLabel}</p>
        <p className="text-xs text-muted-foreground">{text.contentHint}</p>
      </div>
      <SimpleEditor pictures={mailPictures} {...form.editorHandles} />
    </div>
  );
  const formPane = <div className="h-full overflow-y-auto">{fields}</div>;

  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="compose-shell">
      <ConflictBand onReload={onReloadAfterConflict} />
      {keptEdits && (
        <div role="status" className="flex items-center gap-2 bg-amber-50 p-2 text-sm text-amber-900 dark:bg-amber-950 dark:text-amber-100">
          <span className="flex-1">{text.keptEdits}</span>
          <Button type="button" size="sm" variant="outline" onClick={onRestoreEdits}>
            {text.restoreEdits}
          </Button>
        </div>
      )}
      <header className="flex flex-wrap items-center gap-2 border-b p-3">
        <IconPencil className="size-5" aria-hidden="true" />
        <h1 className="text-lg font-bold">{title}</h1>
        <SaveState />
        {encrypted && !narrow && (
          <Badge variant="outline" className="gap-1">
            <IconLock className="size-3" aria-hidden="true" />
            {text.encryptionActive}
          </Badge>
        )}
        <span className="ms-auto flex gap-2">
          <Button type="button" variant="outline" onClick={() => (holds() ? setAsking(true) : leave())}>
            {text.cancel}
          </Button>
          <Button type="submit" form="compose-form" disabled={sending || session.saving}>
            {sending ? <IconLoader2 className="animate-spin" aria-hidden="true" /> : encrypted ? <IconLock aria-hidden="true" /> : <IconSend aria-hidden="true" />}
            {sending ? text.sending : encrypted ? text.sendEncrypted : text.send}
          </Button>
        </span>
      </header>
      <div className="min-h-0 flex-1">
        {narrow ? (
          <Tabs defaultValue="form" className="h-full" dir="rtl">
            <TabsList>
              <TabsTrigger value="form">{text.formTab}</TabsTrigger>
              <TabsTrigger value="content">{text.contentTab}</TabsTrigger>
            </TabsList>
            {/* Both stay mounted so the form and the editor keep their state across tabs. */}
            <TabsContent value="form" forceMount className="data-[state=inactive]:hidden">
              {formPane}
            </TabsContent>
            <TabsContent value="content" forceMount className="data-[state=inactive]:hidden">
              {editor}
            </TabsContent>
          </Tabs>
        ) : (
          <ResizablePanelGroup direction="horizontal" onLayout={panes.store} className="h-full">
            <ResizablePanel id="compose-form-pane" defaultSize={panes.formSize} minSize={PANE_MIN} maxSize={PANE_MAX}>
              {formPane}
            </ResizablePanel>
            <ResizableHandle withHandle />
            <ResizablePanel id="compose-editor-pane" defaultSize={panes.editorSize} minSize={PANE_MIN} maxSize={PANE_MAX}>
              {editor}
            </ResizablePanel>
          </ResizablePanelGroup>
        )}
      </div>
      <LeaveDialog open={asking || guard.blocked} sealed={encrypted} onStay={stay} onDiscard={discard} onSave={saveAndLeave} />
    </div>
  );
}
