// Writing a new page of a highlight or editing one: title, rich-text content and the active flag.
import { useQueryClient } from '@tanstack/react-query';
import { ChevronLeft } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Link, useNavigate, useParams } from 'react-router';
import { apiErrorMessage } from '../../api/api-errors';
import { loggableError } from '../../api/loggable-error';
import { SimpleEditor } from '../../editor/SimpleEditor';
import { htmlFragmentText } from '../../rich-text/text';
import { Button } from '../../kit/button';
import { Input } from '../../kit/input';
import { Label } from '../../kit/label';
import { Skeleton } from '../../kit/skeleton';
import { Switch } from '../../kit/switch';
import { toast } from '../../kit/toast/toaster';
import { AccountPageLayout } from '../../profile/AccountPageLayout';
import { createHighlightPage, listAdminHighlightPages, readAdminHighlightPage, updateHighlightPage } from '../endpoints';
import { highlightsMessages as text } from '../messages';
import { highlightEditorPictures } from '../pictures';
import { useAdminHighlightPage, useLoadFailureToast } from '../queries';

export default function HighlightPageEditor() {
  const { highlightId, pageId } = useParams();
  if (!highlightId) {
    return (
      <AccountPageLayout title={text.addPage} description={text.editorDescription}>
        <p className="p-6 text-center text-muted-foreground">{text.invalidHighlight}</p>
      </AccountPageLayout>
    );
  }
  return <Editor key={pageId ?? 'new'} highlightId={highlightId} pageId={pageId ?? null} />;
}

function Editor({ highlightId, pageId }: { highlightId: string; pageId: string | null }) {
  const navigate = useNavigate();
  const client = useQueryClient();
  const loaded = useAdminHighlightPage(highlightId, pageId);
  const pictures = useMemo(() => highlightEditorPictures(highlightId), [highlightId]);
  const [title, setTitle] = useState<string | null>(null);
  const [isActive, setActive] = useState<boolean | null>(null);
  const [errors, setErrors] = useState<{ title?: string; content?: string }>({});
  const [saving, setSaving] = useState(false);
  const read = useRef<() => string>(() => '');
  const takeReader = useCallback((reader: () => string) => void (read.current = reader), []);
  const listPath = `/account/highlights/${encodeURIComponent(highlightId)}/pages`;
  const waiting = pageId !== null && !loaded.data;
  const shownTitle = title ?? loaded.data?.title ?? '';
  const shownActive = isActive ?? loaded.data?.isActive ?? true;

  useLoadFailureToast(loaded);
  useEffect(() => {
    if (loaded.error) console.error('Highlight page load failed:', loggableError(loaded.error));
  }, [loaded.error]);

  const save = async () => {
    const trimmed = shownTitle.trim();
    const content = read.current();
    const problems = {
      ...(trimmed === '' ? { title: text.titleRequired } : {}),
      ...(htmlFragmentText(content).trim() === '' && !/<img\b/i.test(content) ? { content: text.contentRequired } : {}),
    };
    setErrors(problems);
    if (problems.title || problems.content) return;
    setSaving(true);
    try {
      const body = { title: trimmed, content, contentFormat: 'html' as const, isActive: shownActive };
      if (pageId) {
        const saved = await updateHighlightPage.request(highlightId, pageId, body);
        client.setQueryData(readAdminHighlightPage.queryKey(highlightId, pageId), saved);
        toast.success(text.pageEdited);
      } else {
        await createHighlightPage.request(highlightId, { ...body, sortOrder: 0 });
        toast.success(text.pageCreated);
      }
      await client.invalidateQueries({ queryKey: listAdminHighlightPages.queryKey(highlightId) });
      void navigate(listPath);
    } catch (error) {
      console.error('Highlight page save failed:', loggableError(error));
      toast.error(apiErrorMessage(error));
    } finally {
      setSaving(false);
    }
  };

  const heading = pageId ? text.editPage : text.addPage;
  return (
    <AccountPageLayout
      title={heading}
      description={
        <nav className="flex items-center gap-1">
          <Link to="/account/highlights" className="hover:underline">
            {text.highlights}
          </Link>
          <ChevronLeft className="size-3" aria-hidden="true" />
          <Link to={listPath} className="hover:underline">
            {text.pages}
          </Link>
          <ChevronLeft className="size-3" aria-hidden="true" />
          <span>{heading}</span>
        </nav>
      }
      headerActions={
        <div className="flex items-center gap-2">
          <label className="flex items-center gap-2 text-sm">
            <Switch checked={shownActive} onCheckedChange={setActive} aria-label={shownActive ? text.active : text.inactive} />
            {shownActive ? text.active : text.inactive}
          </label>
          <Button variant="outline" onClick={() => void navigate(listPath)}>
            {text.cancel}
          </Button>
          <Button onClick={() => void save()} disabled={saving || waiting}>
            {saving ? text.saving : text.save}
          </Button>
        </div>
      }
    >
      {waiting ? (
        <div className="flex flex-col gap-3 p-6">
          <Skeleton className="h-9 w-full" />
          <Skeleton className="h-9 w-2/3" />
          <Skeleton className="h-64 w-full" />
        </div>
      ) : (
        <div className="flex flex-col gap-4 p-4 md:p-6">
          <div className="flex flex-col gap-2">
            <Label htmlFor="highlight-page-title">{text.titleLabel}</Label>
            <Input id="highlight-page-title" value={shownTitle} aria-invalid={errors.title !== undefined} onChange={(event) => setTitle(event.target.value)} />
            {errors.title && <p className="text-sm text-destructive">{errors.title}</p>}
          </div>
          <div className="flex flex-col gap-2">
            <Label>{text.contentLabel}</Label>
            <div className="rounded-lg border">
              <SimpleEditor pictures={pictures} initialContent={loaded.data?.content ?? ''} getContent={takeReader} />
            </div>
            {errors.content && <p className="text-sm text-destructive">{errors.content}</p>}
          </div>
        </div>
      )}
    </AccountPageLayout>
  );
}
