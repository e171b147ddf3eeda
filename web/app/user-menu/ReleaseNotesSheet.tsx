// The release notes from the left edge. The list is asked for only while the sheet is open.
import { ReadFailed } from '../api/read-failed';
import { Badge } from '../kit/badge';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '../kit/card';
import { ScrollArea } from '../kit/scroll-area';
import { Sheet, SheetContent, SheetDescription, SheetHeader, SheetTitle } from '../kit/sheet';
import { Skeleton } from '../kit/skeleton';
import { CHANGELOG_QUERY, changelogEndpoint, releaseNoteDate } from './changelog';
import { userMenuMessages as text } from './messages';

export interface ReleaseNotesSheetProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

function ReleaseNotesList({ enabled }: { enabled: boolean }) {
  const query = changelogEndpoint.useQuery(CHANGELOG_QUERY, { enabled });
  if (query.isPending) {
    return (
      <div className="flex flex-col gap-3" data-slot="release-notes-loading">
        {[0, 1, 2].map((index) => (
          <Skeleton key={index} className="h-28 w-full rounded-xl" />
        ))}
      </div>
    );
  }
  if (!query.data) return <ReadFailed read={query} title={text.releaseNotesFailed} className="w-auto" />;
  if (query.data.items.length === 0) return <p className="text-sm text-muted-foreground">{text.releaseNotesEmpty}</p>;
  return (
    <ul className="flex flex-col gap-3">
      {query.data.items.map((note) => (
        <li key={note.id}>
          <Card>
            <CardHeader>
              <CardTitle className="flex flex-wrap items-center gap-2">
                {note.title}
                <Badge variant="outline" dir="ltr">
                  {note.version}
                </Badge>
              </CardTitle>
              <CardDescription>{releaseNoteDate(note.publishedAt)}</CardDescription>
            </CardHeader>
            <CardContent className="flex flex-col gap-2 text-sm">
              <p>{note.description}</p>
              {note.highlights && note.highlights.length > 0 && (
                <ul className="list-disc ps-5">
                  {note.highlights.map((highlight, index) => (
                    <li key={index}>{highlight}</li>
                  ))}
                </ul>
              )}
            </CardContent>
          </Card>
        </li>
      ))}
    </ul>
  );
}

export function ReleaseNotesSheet({ open, onOpenChange }: ReleaseNotesSheetProps) {
  return (
    <Sheet open={open} onOpenChange={onOpenChange}>
      <SheetContent side="left" dir="rtl" className="w-full sm:max-w-md">
        <SheetHeader>
          <SheetTitle>{text.releaseNotesTitle}</SheetTitle>
          <SheetDescription>{text.releaseNotesLine}</SheetDescription>
        </SheetHeader>
        <ScrollArea className="min-h-0 flex-1 px-4 pb-4">{open && <ReleaseNotesList enabled={open} />}</ScrollArea>
      </SheetContent>
    </Sheet>
  );
}
