// What the two people of a direct conversation shared: an overview of counts, and one section
// at a time.
import { useSetAtom } from 'jotai';
import {
  ArrowRightIcon,
  FileIcon,
  FilmIcon,
  ImageIcon,
  LinkIcon,
  Loader2Icon,
  MicIcon,
  PlayIcon,
  StickerIcon,
  UsersIcon,
  type LucideIcon,
} from 'lucide-react';
import { useMemo, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { openExternal } from '../../../desktop/open-external';
import { loggableError } from '../../api/loggable-error';
import type { ChatAttachment, ChatConversation } from '../../contracts/chat';
import { toPersianDigits } from '../../format/digits';
import { formatFaDateTime, formatFaPattern } from '../../format/dates';
import { Button } from '../../kit/button';
import { cn } from '../../kit/cn';
import { FileSizeText } from '../../kit/file-size-text';
import { Skeleton } from '../../kit/skeleton';
import { freshAttachment, useRefreshableAttachment } from '../attachments/fresh-attachment';
import { LazyAttachmentLightbox } from '../attachments/LazyAttachmentLightbox';
import { infoPanelOpenAtom } from '../atoms';
import { VoiceAttachment } from '../audio/players';
import { ConversationAvatar } from '../list/ConversationAvatar';
import { useConversationDirectory, presentConversation } from '../list/use-presentation';
import { infoPanelMessages as text, SECTION_TITLES } from './messages';
import { attachmentAddress, attachmentPicture, SECTION_ORDER, type SharedAttachment, type SharedLink, type SharedSection } from './shared-content';
import { useCommonGroupConversations, useConversationSharedContent } from './use-shared-content';

const SECTION_ICONS: Record<SharedSection, LucideIcon> = {
  visual: ImageIcon,
  files: FileIcon,
  links: LinkIcon,
  voice: MicIcon,
  gifs: StickerIcon,
  groups: UsersIcon,
};

interface SectionState {
  count: number;
  loading: boolean;
  failed: boolean;
  truncated: boolean;
}

const countText = (state: SectionState) => `${text.itemCount(toPersianDigits(state.count))}${state.truncated ? '+' : ''}`;

// Only web addresses leave the application; a file may also be the service's own path.
function webAddress(address: string | null): string | null {
  if (!address) return null;
  try {
    const { protocol } = new URL(address, window.location.href);
    return protocol === 'http:' || protocol === 'https:' ? address : null;
  } catch {
    return null;
  }
}

export interface ConversationSharedContentProps {
  conversation: ChatConversation;
  conversations: readonly ChatConversation[];
  peerId: string;
}

export function ConversationSharedContent({ conversation, conversations, peerId }: ConversationSharedContentProps) {
  const shared = useConversationSharedContent(conversation.id);
  const common = useCommonGroupConversations(conversations, peerId);
  const [open, setOpen] = useState<SharedSection | null>(null);
  const state = (section: SharedSection): SectionState =>
    section === 'groups'
      ? { count: common.groups.length, loading: common.loading, failed: common.failed, truncated: false }
      : { count: shared.content[section].length, loading: shared.loading, failed: shared.failed, truncated: shared.truncated };

  if (open === null) {
    return (
      <div data-slot="shared-overview" className="grid grid-cols-2 gap-2 px-4">
        {SECTION_ORDER.map((section) => {
          const Icon = SECTION_ICONS[section];
          const tile = state(section);
          return (
            <button
              key={section}
              type="button"
              data-section={section}
              onClick={() => setOpen(section)}
              className="flex flex-col items-start gap-1 rounded-lg border p-3 text-start hover:bg-accent"
            >
              <Icon className="size-5 text-primary" aria-hidden />
              <span className="text-sm font-medium">{SECTION_TITLES[section]}</span>
              <span data-slot="section-count" className="flex items-center gap-1 text-xs text-muted-foreground">
                {tile.loading ? (
                  <>
                    <Loader2Icon className="size-3 animate-spin" aria-hidden />
                    {text.counting}
                  </>
                ) : (
                  `${countText(tile)}${tile.failed ? text.incomplete : ''}`
                )}
              </span>
            </button>
          );
        })}
      </div>
    );
  }

  const section = state(open);
  const title = SECTION_TITLES[open];
  let body: ReactNode;
  if (section.loading && section.count === 0) {
    body = (
      <div className="flex flex-col gap-2" aria-hidden>
        {[0, 1, 2, 3].map((row) => (
          <Skeleton key={row} className="h-12 w-full" />
        ))}
      </div>
    );
  } else if (section.failed && section.count === 0) {
    body = <Notice title={text.loadFailed} hint={text.loadFailedHint} />;
  } else if (section.count === 0) {
    body = <Notice title={text.empty} hint={text.emptyHint(title)} />;
  } else if (open === 'visual' || open === 'gifs') {
    body = <MediaGrid entries={shared.content[open]} />;
  } else if (open === 'files') {
    body = <FileRows entries={shared.content.files} />;
  } else if (open === 'links') {
    body = <LinkRows entries={shared.content.links} />;
  } else if (open === 'voice') {
    body = (
      <ul className="flex flex-col gap-3">
        {shared.content.voice.map((entry) => (
          <li key={`${entry.messageId}:${entry.attachment.id}`} className="flex flex-col gap-1">
            <VoiceAttachment attachment={entry.attachment} />
            <span className="text-xs text-muted-foreground">{formatFaDateTime(entry.createdAt)}</span>
          </li>
        ))}
      </ul>
    );
  } else {
    body = <GroupRows groups={common.groups} />;
  }

  return (
    <div data-slot="shared-section" data-section={open} className="flex flex-col gap-3 px-4">
      <div className="flex items-center gap-2">
        <Button size="icon" variant="ghost" aria-label={text.back} onClick={() => setOpen(null)}>
          <ArrowRightIcon aria-hidden />
        </Button>
        <h3 className="font-medium">{title}</h3>
        <span className="text-sm text-muted-foreground">{countText(section)}</span>
      </div>
      {body}
    </div>
  );
}

function Notice({ title, hint }: { title: string; hint: string }) {
  return (
    <div className="flex flex-col items-center gap-1 py-8 text-center">
      <p className="font-medium">{title}</p>
      <p className="text-sm text-muted-foreground">{hint}</p>
    </div>
  );
}

function MediaGrid({ entries }: { entries: SharedAttachment[] }) {
  const [index, setIndex] = useState<number | null>(null);
  const viewable = useMemo(() => entries.filter((entry) => attachmentAddress(entry.attachment, 'url')).map((entry) => entry.attachment), [entries]);
  const months = useMemo(() => {
    const grouped = new Map<string, SharedAttachment[]>();
    for (const entry of entries) {
      const month = formatFaPattern(entry.createdAt, 'MMMM yyyy');
      grouped.set(month, [...(grouped.get(month) ?? []), entry]);
    }
    return [...grouped];
  }, [entries]);
  return (
    <>
      {months.map(([month, items]) => (
        <section key={month} className="flex flex-col gap-2">
          <h4 className="text-xs text-muted-foreground">{month}</h4>
          <div className="grid grid-cols-3 gap-1">
            {items.map((entry) => {
              const at = viewable.indexOf(entry.attachment);
              return (
                <button
                  key={`${entry.messageId}:${entry.attachment.id}`}
                  type="button"
                  aria-label={text.openNamed(entry.attachment.fileName)}
                  disabled={at < 0}
                  onClick={() => setIndex(at)}
                  className="relative aspect-square overflow-hidden rounded-md bg-muted"
                >
                  <SharedPicture attachment={entry.attachment} />
                  {entry.attachment.category === 'video' && (
                    <PlayIcon className="absolute inset-0 m-auto size-6 rounded-full bg-black/50 p-1 text-white" aria-hidden />
                  )}
                </button>
              );
            })}
          </div>
        </section>
      ))}
      <LazyAttachmentLightbox attachments={viewable} index={index} onClose={() => setIndex(null)} />
    </>
  );
}

// A picture the panel drew a while ago may have outlived its address: a failed one asks once for
// a fresh address, and one that fails again is left out rather than shown broken.
function SharedPicture({ attachment }: { attachment: ChatAttachment }) {
  const [shown, refresh] = useRefreshableAttachment(attachment);
  const picture = attachmentPicture(shown);
  const [failed, setFailed] = useState<string | null>(null);
  if (!picture || failed === picture) return null;
  const fail = () => {
    setFailed(picture);
    refresh();
  };
  return <img key={picture} src={picture} alt="" loading="lazy" onError={fail} className="size-full object-cover" />;
}

// The file opens from an address made now, not the one the message was listed with.
async function openSharedFile(attachment: ChatAttachment): Promise<void> {
  const address = webAddress(attachmentAddress(await freshAttachment(attachment), 'url'));
  if (address) await openExternal(address);
}

function FileRows({ entries }: { entries: SharedAttachment[] }) {
  return (
    <ul className="flex flex-col gap-1">
      {entries.map((entry) => {
        const address = webAddress(attachmentAddress(entry.attachment, 'url'));
        const Icon = entry.attachment.category === 'video' ? FilmIcon : FileIcon;
        const row = (
          <>
            <Icon className="size-5 shrink-0 text-muted-foreground" aria-hidden />
            <span className="flex min-w-0 flex-col">
              <span className="truncate text-sm">{entry.attachment.fileName}</span>
              <span className="text-xs text-muted-foreground">
                <FileSizeText bytes={typeof entry.attachment.fileSize === 'number' ? entry.attachment.fileSize : null} />
                {' · '}
                {formatFaDateTime(entry.createdAt)}
              </span>
            </span>
          </>
        );
        return (
          <li key={`${entry.messageId}:${entry.attachment.id}`}>
            {address ? (
              <button
                type="button"
                data-slot="shared-file"
                onClick={() => void openSharedFile(entry.attachment).catch((error: unknown) => console.error('Failed to open a shared file', loggableError(error)))}
                className="flex w-full items-center gap-2 rounded-md p-2 text-start hover:bg-accent"
              >
                {row}
              </button>
            ) : (
              <span className="flex items-center gap-2 p-2 opacity-60">{row}</span>
            )}
          </li>
        );
      })}
    </ul>
  );
}

function LinkRows({ entries }: { entries: SharedLink[] }) {
  return (
    <ul className="flex flex-col gap-1">
      {entries.map((entry) => (
        <li key={`${entry.messageId}:${entry.url}`}>
          <a href={entry.url} target="_blank" rel="noopener noreferrer" className="flex flex-col gap-0.5 rounded-md p-2 hover:bg-accent">
            <span dir="ltr" className="truncate text-start text-xs text-primary">
              {entry.host}
            </span>
            <span className="line-clamp-2 text-sm">{entry.label}</span>
            <span className="text-xs text-muted-foreground">{formatFaDateTime(entry.createdAt)}</span>
          </a>
        </li>
      ))}
    </ul>
  );
}

function GroupRows({ groups }: { groups: ChatConversation[] }) {
  const navigate = useNavigate();
  const setInfoOpen = useSetAtom(infoPanelOpenAtom);
  const { userId, directory } = useConversationDirectory();
  return (
    <ul className="flex flex-col gap-1">
      {groups.map((group) => {
        const { title, avatar } = presentConversation(group, userId, directory);
        return (
          <li key={group.id}>
            <button
              type="button"
              className={cn('flex w-full items-center gap-3 rounded-md p-2 text-start hover:bg-accent')}
              onClick={() => {
                setInfoOpen(false);
                navigate(`/panel/chat/${group.id}`);
              }}
            >
              <ConversationAvatar conversation={group} identity={avatar} />
              <span className="min-w-0 flex-1 truncate text-sm">{title}</span>
              <span className="text-xs text-muted-foreground">{text.memberCount(toPersianDigits(group.memberCount))}</span>
            </button>
          </li>
        );
      })}
    </ul>
  );
}
