// Adding or editing a highlight: name, icon, colour, order, status and the groups that see it.
import { useQueryClient } from '@tanstack/react-query';
import { X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { apiErrorMessage } from '../../api/api-errors';
import type { Highlight, HighlightBody } from '../../contracts/highlights';
import type { Group } from '../../contracts/people';
import { Button } from '../../kit/button';
import { Checkbox } from '../../kit/checkbox';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../../kit/dialog';
import { Input } from '../../kit/input';
import { Label } from '../../kit/label';
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '../../kit/select';
import { toast } from '../../kit/toast/toaster';
import { createHighlight, listAdminHighlights, updateHighlight } from '../endpoints';
import { HIGHLIGHT_COLOURS, HIGHLIGHT_ICONS, HighlightIconTile } from '../icons';
import { highlightsMessages as text } from '../messages';

const NONE = '__none__';

const emptyForm = (): HighlightBody => ({ name: '', color: null, icon: null, sortOrder: 0, isActive: true, groupIds: [] });
const formOf = (highlight: Highlight): HighlightBody => ({
  name: highlight.name,
  color: highlight.color,
  icon: highlight.icon,
  sortOrder: highlight.sortOrder,
  isActive: highlight.isActive,
  groupIds: highlight.groupIds,
});

export interface HighlightFormDialogProps {
  open: boolean;
  editing: Highlight | null;
  groups: Group[];
  groupsLoading: boolean;
  onClose(): void;
}

export function HighlightFormDialog({ open, editing, groups, groupsLoading, onClose }: HighlightFormDialogProps) {
  const client = useQueryClient();
  const [form, setForm] = useState<HighlightBody>(emptyForm);
  const [order, setOrder] = useState('0');
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!open) return;
    const start = editing ? formOf(editing) : emptyForm();
    setForm(start);
    setOrder(String(start.sortOrder));
    setError(null);
  }, [open, editing]);

  const change = (patch: Partial<HighlightBody>) => setForm((current) => ({ ...current, ...patch }));
  const toggleGroup = (id: string, on: boolean) =>
    change({ groupIds: on ? [...new Set([...form.groupIds, id])] : form.groupIds.filter((groupId) => groupId !== id) });

  const submit = async () => {
    const name = form.name.trim();
    if (name === '') return setError(text.nameRequired);
    const sortOrder = order.trim() === '' ? 0 : Math.trunc(Number(order)) || 0;
    const body = { ...form, name, sortOrder };
    setSaving(true);
    try {
      if (editing) {
        const saved = await updateHighlight.request(editing.id, body);
        client.setQueryData<Highlight[]>(listAdminHighlights.queryKey(), (list) => list?.map((item) => (item.id === saved.id ? saved : item)));
        toast.success(text.updated);
      } else {
        await createHighlight.request(body);
        toast.success(text.created);
        await client.invalidateQueries({ queryKey: listAdminHighlights.queryKey() });
      }
      setForm(emptyForm());
      onClose();
    } catch (failure) {
      toast.error(apiErrorMessage(failure));
    } finally {
      setSaving(false);
    }
  };

  const chosen = groups.filter((group) => form.groupIds.includes(group.id));
  return (
    <Dialog open={open} onOpenChange={(next) => !next && !saving && onClose()}>
      <DialogContent dir="rtl" className="max-h-[90vh] overflow-y-auto">
        <DialogHeader>
          <DialogTitle>{editing ? text.editTitle : text.addTitle}</DialogTitle>
          <DialogDescription>{editing ? text.editText : text.addText}</DialogDescription>
        </DialogHeader>
        <div className="flex flex-col gap-4">
          <div className="flex flex-col gap-2">
            <Label htmlFor="highlight-name">{text.nameLabel}</Label>
            <Input id="highlight-name" value={form.name} placeholder={text.namePlaceholder} onChange={(event) => (change({ name: event.target.value }), setError(null))} />
            {error && <p className="text-sm text-destructive">{error}</p>}
          </div>
          <div className="grid grid-cols-2 gap-3">
            <div className="flex flex-col gap-2">
              <Label>{text.iconLabel}</Label>
              <div className="flex items-center gap-2">
                <HighlightIconTile icon={form.icon} color={form.color} alpha="20" fallback="admin" />
                <Select value={form.icon ?? NONE} onValueChange={(value) => change({ icon: value === NONE ? null : value })}>
                  <SelectTrigger aria-label={text.iconLabel} className="flex-1">
                    <SelectValue placeholder={text.iconPlaceholder} />
                  </SelectTrigger>
                  <SelectContent>
                    <SelectItem value={NONE}>{text.noIcon}</SelectItem>
                    {HIGHLIGHT_ICONS.map((choice) => (
                      <SelectItem key={choice.value} value={choice.value}>
                        <choice.icon aria-hidden="true" />
                        {choice.label}
                      </SelectItem>
                    ))}
                  </SelectContent>
                </Select>
              </div>
            </div>
            <div className="flex flex-col gap-2">
              <Label>{text.colourLabel}</Label>
              <Select value={form.color ?? NONE} onValueChange={(value) => change({ color: value === NONE ? null : value })}>
                <SelectTrigger aria-label={text.colourLabel}>
                  <SelectValue placeholder={text.colourPlaceholder} />
                </SelectTrigger>
                <SelectContent>
                  <SelectItem value={NONE}>{text.noColour}</SelectItem>
                  {HIGHLIGHT_COLOURS.map((choice) => (
                    <SelectItem key={choice.value} value={choice.value}>
                      <span className="size-3 rounded-full" style={{ backgroundColor: choice.value }} aria-hidden="true" />
                      {choice.label}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
            </div>
            <div className="flex flex-col gap-2">
              <Label htmlFor="highlight-order">{text.orderLabel}</Label>
              <Input id="highlight-order" type="number" inputMode="numeric" value={order} onChange={(event) => setOrder(event.target.value)} />
            </div>
            <div className="flex flex-col gap-2">
              <Label>{text.statusLabel}</Label>
              <Select value={form.isActive ? 'active' : 'inactive'} onValueChange={(value) => change({ isActive: value === 'active' })}>
                <SelectTrigger aria-label={text.statusLabel}>
                  <SelectValue />
                </SelectTrigger>
                <SelectContent>
                  <SelectItem value="active">{text.active}</SelectItem>
                  <SelectItem value="inactive">{text.inactive}</SelectItem>
                </SelectContent>
              </Select>
            </div>
          </div>
          <fieldset className="flex flex-col gap-2">
            <div className="flex items-center justify-between">
              <legend className="text-sm font-medium">{text.groupsLabel}</legend>
              <div className="flex gap-1">
                <Button size="sm" variant="ghost" onClick={() => change({ groupIds: groups.map((group) => group.id) })}>
                  {text.selectAll}
                </Button>
                <Button size="sm" variant="ghost" onClick={() => change({ groupIds: [] })}>
                  {text.clearAll}
                </Button>
              </div>
            </div>
            {chosen.length > 0 && (
              <div className="flex flex-wrap gap-1">
                {chosen.map((group) => (
                  <span key={group.id} className="flex items-center gap-1 rounded-full bg-muted px-2 py-0.5 text-xs">
                    {group.name}
                    <button type="button" aria-label={text.removeGroup(group.name)} onClick={() => toggleGroup(group.id, false)}>
                      <X className="size-3" aria-hidden="true" />
                    </button>
                  </span>
                ))}
              </div>
            )}
            <div className="max-h-40 overflow-y-auto rounded-md border p-2">
              {groupsLoading ? (
                <p className="text-sm text-muted-foreground">{text.loadingGroups}</p>
              ) : groups.length === 0 ? (
                <p className="text-sm text-muted-foreground">{text.noGroups}</p>
              ) : (
                groups.map((group) => (
                  <label key={group.id} className="flex items-center gap-2 py-1 text-sm">
                    <Checkbox checked={form.groupIds.includes(group.id)} onCheckedChange={(checked) => toggleGroup(group.id, checked === true)} />
                    {group.name}
                  </label>
                ))
              )}
            </div>
            <p className="text-xs text-muted-foreground">{text.groupsNote}</p>
          </fieldset>
          {form.name.trim() !== '' && (
            <div className="flex flex-col gap-2 rounded-lg border p-3">
              <span className="text-xs text-muted-foreground">{text.preview}</span>
              <div className="flex items-center gap-2">
                <HighlightIconTile icon={form.icon} color={form.color} alpha="20" fallback="admin" />
                <span className="font-bold">{form.name}</span>
                <span className="text-xs text-muted-foreground">{form.isActive ? text.active : text.inactive}</span>
              </div>
            </div>
          )}
        </div>
        <DialogFooter>
          <Button variant="outline" onClick={onClose} disabled={saving}>
            {text.cancel}
          </Button>
          <Button onClick={() => void submit()} disabled={saving}>
            {saving ? text.saving : editing ? text.saveChanges : text.create}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
