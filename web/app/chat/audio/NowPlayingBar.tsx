// What plays now, above the panel's pages: skips, play, title with a way back to its message,
// the rail, the time, the speed and close.
import { useAtomValue, useStore } from 'jotai';
import { MicIcon, MusicIcon, PauseIcon, PlayIcon, RotateCcwIcon, RotateCwIcon, XIcon } from 'lucide-react';
import { useState } from 'react';
import { useNavigate } from 'react-router';
import { Button } from '../../kit/button';
import { cn } from '../../kit/cn';
import { chatMessagePath } from '../page/message-path';
import { formatTrackTime, nextSpeed } from './audio-rules';
import { getChatAttachment } from './endpoints';
import { audioMessages as text } from './messages';
import { audioPlayer, currentTrackAtom, playbackFailedAtom, playingAtom, positionAtom, probedDurationAtom, speedAtom, startTrack, stopTrack, type Track } from './now-playing';
import { SeekRail } from './player-pieces';
import { refreshedTrack } from './retry-track';

const SKIP_SECONDS = 15;

const fetchAddress = async (attachmentId: string) => (await getChatAttachment.request(attachmentId)).url;

function TrackTitle({ track, failed }: { track: Track; failed: boolean }) {
  const navigate = useNavigate();
  const Icon = track.category === 'voice' ? MicIcon : MusicIcon;
  const title = failed ? text.playbackFailed : track.title;
  const label = (
    <>
      <span className={cn('truncate font-medium', failed && 'text-destructive')}>{title}</span>
      {!failed && track.subtitle && <span className="hidden truncate text-xs text-muted-foreground sm:inline">{track.subtitle}</span>}
    </>
  );
  const { conversationId, messageId } = track;
  return (
    <div dir="rtl" className="flex min-w-0 flex-1 items-center gap-2">
      <Icon className="size-4 shrink-0 text-muted-foreground" aria-hidden />
      {conversationId && messageId ? (
        <button
          type="button"
          aria-label={text.goToMessage}
          data-slot="now-playing-title"
          onClick={() => void navigate(chatMessagePath(conversationId, messageId))}
          className="flex min-w-0 items-baseline gap-2 text-start hover:underline"
        >
          {label}
        </button>
      ) : (
        <span data-slot="now-playing-title" className="flex min-w-0 items-baseline gap-2">
          {label}
        </span>
      )}
    </div>
  );
}

export default function NowPlayingBar() {
  const track = useAtomValue(currentTrackAtom);
  const position = useAtomValue(positionAtom);
  const playing = useAtomValue(playingAtom);
  const failed = useAtomValue(playbackFailedAtom);
  const probed = useAtomValue(probedDurationAtom);
  const speed = useAtomValue(speedAtom);
  const [scrubbing, setScrubbing] = useState(false);
  const [retrying, setRetrying] = useState(false);
  const store = useStore();
  if (!track) return null;
  const duration = track.duration || probed;
  const player = audioPlayer();
  const retry = () => {
    setRetrying(true);
    void refreshedTrack(track, position, fetchAddress)
      .then((fresh) => startTrack(fresh, store))
      .finally(() => setRetrying(false));
  };
  return (
    <div
      data-slot="now-playing-bar"
      data-track-id={track.id}
      data-failed={failed || undefined}
      role="region"
      aria-label={text.nowPlaying}
      dir="ltr"
      className="flex shrink-0 items-center gap-2 border-b bg-background/95 px-3 py-1.5 text-sm"
    >
      <Button size="icon-sm" variant="ghost" aria-label={text.back15} disabled={failed} onClick={() => player?.skip(-SKIP_SECONDS)} className="hidden sm:inline-flex">
        <RotateCcwIcon aria-hidden />
      </Button>
      {failed ? (
        <Button size="sm" variant="destructive" disabled={retrying} onClick={retry}>
          {text.retry}
        </Button>
      ) : (
        <Button size="icon-sm" variant="ghost" aria-label={playing ? text.pause : text.play} onClick={() => player?.toggle()}>
          {playing ? <PauseIcon aria-hidden /> : <PlayIcon aria-hidden />}
        </Button>
      )}
      <Button size="icon-sm" variant="ghost" aria-label={text.forward15} disabled={failed} onClick={() => player?.skip(SKIP_SECONDS)} className="hidden sm:inline-flex">
        <RotateCwIcon aria-hidden />
      </Button>
      <TrackTitle track={track} failed={failed} />
      <SeekRail
        className="min-w-24"
        duration={duration}
        position={position}
        disabled={failed}
        scrubbing={scrubbing}
        setScrubbing={setScrubbing}
        seekToRatio={(ratio) => duration > 0 && player?.seekTo(ratio * duration)}
        toggle={() => player?.toggle()}
      />
      <span data-slot="now-playing-time" className="shrink-0 text-xs tabular-nums text-muted-foreground">
        {formatTrackTime(position)}
        {duration > 0 && ` / ${formatTrackTime(duration)}`}
      </span>
      <Button
        size="sm"
        variant={speed === 1 ? 'ghost' : 'secondary'}
        aria-label={text.speed(speed)}
        disabled={failed}
        onClick={() => player?.setSpeed(nextSpeed(speed))}
        className="hidden tabular-nums sm:inline-flex"
      >
        {`${speed}×`}
      </Button>
      <Button size="icon-sm" variant="ghost" aria-label={text.close} onClick={() => stopTrack(store)}>
        <XIcon aria-hidden />
      </Button>
    </div>
  );
}
