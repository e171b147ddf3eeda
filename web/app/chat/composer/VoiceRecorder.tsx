// The microphone button and, while recording, the bar with delete, levels, time, lock and send.
// Recording runs until send or delete.
import { LockIcon, MicIcon, SendIcon, Trash2Icon } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { Button } from '../../kit/button';
import { pauseNowPlaying } from '../audio/now-playing';
import { composerMessages as text } from '../messages';
import { pickRecordingType, voiceFileName } from './attachment-names';
import { extractWaveformFromBlob, WAVEFORM_SAMPLES } from './waveform';

export interface VoiceRecorderProps {
  onComplete: (file: File, waveform: string, durationMs: number) => void;
  onCancel?: () => void;
  onStart?: () => void;
}

interface Session {
  stream: MediaStream;
  recorder: MediaRecorder;
  chunks: Blob[];
  audio: AudioContext;
  frame: number;
  timer: ReturnType<typeof setInterval> | undefined;
  startedAt: number;
}

const LEVEL_BARS = 32;

const clock = (seconds: number) => `${String(Math.floor(seconds / 60)).padStart(2, '0')}:${String(seconds % 60).padStart(2, '0')}`;

export function VoiceRecorder({ onComplete, onCancel, onStart }: VoiceRecorderProps) {
  const [recording, setRecording] = useState(false);
  const [locked, setLocked] = useState(false);
  const [elapsed, setElapsed] = useState(0);
  const [levels, setLevels] = useState<number[]>([]);
  const session = useRef<Session | null>(null);

  const stopAll = () => {
    const current = session.current;
    session.current = null;
    if (!current) return;
    cancelAnimationFrame(current.frame);
    clearInterval(current.timer);
    current.stream.getTracks().forEach((track) => track.stop());
    void current.audio.close().catch(() => undefined);
    setRecording(false);
    setLocked(false);
    setLevels([]);
    setElapsed(0);
  };

  useEffect(() => stopAll, []);

  const start = async () => {
    if (session.current) return;
    onStart?.();
    pauseNowPlaying();
    try {
      const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
      const type = pickRecordingType((candidate) => MediaRecorder.isTypeSupported(candidate));
      const recorder = new MediaRecorder(stream, type ? { mimeType: type } : undefined);
      const audio = new AudioContext();
      const analyser = audio.createAnalyser();
      analyser.fftSize = 256;
      audio.createMediaStreamSource(stream).connect(analyser);
      const bins = new Uint8Array(analyser.frequencyBinCount);
      const current: Session = { stream, recorder, chunks: [], audio, frame: 0, timer: undefined, startedAt: Date.now() };
      recorder.ondataavailable = (event) => event.data.size && current.chunks.push(event.data);
      const draw = () => {
        analyser.getByteFrequencyData(bins);
        const level = bins.reduce((sum, value) => sum + value, 0) / (bins.length || 1);
        setLevels((previous) => [...previous, level].slice(-LEVEL_BARS));
        current.frame = requestAnimationFrame(draw);
      };
      current.frame = requestAnimationFrame(draw);
      current.timer = setInterval(() => setElapsed(Math.floor((Date.now() - current.startedAt) / 1000)), 250);
      recorder.start(100);
      session.current = current;
      setRecording(true);
    } catch (error) {
      console.error('Microphone could not be opened:', error instanceof Error ? error.name : 'unknown');
    }
  };

  const send = () => {
    const current = session.current;
    if (!current) return;
    const seconds = Math.floor((Date.now() - current.startedAt) / 1000);
    current.recorder.onstop = () => {
      const type = current.recorder.mimeType || 'audio/webm';
      const blob = new Blob(current.chunks, { type });
      const file = new File([blob], voiceFileName(type), { type });
      void extractWaveformFromBlob(blob, WAVEFORM_SAMPLES, seconds).then(({ waveform, durationMs }) => onComplete(file, waveform, durationMs));
    };
    current.recorder.stop();
    stopAll();
  };

  const discard = () => {
    session.current?.recorder.stop();
    stopAll();
    onCancel?.();
  };

  if (!recording) {
    return (
      <Button
        type="button"
        size="icon"
        variant="ghost"
        aria-label={text.record}
        data-slot="voice-record"
        onPointerDown={(event) => {
          event.currentTarget.setPointerCapture?.(event.pointerId);
          void start();
        }}
      >
        <MicIcon />
      </Button>
    );
  }

  return (
    <div data-slot="voice-recording" data-locked={locked} className="flex items-center gap-2">
      <Button type="button" size="icon" variant="ghost" aria-label={text.deleteRecording} onClick={discard}>
        <Trash2Icon />
      </Button>
      <div className="flex h-6 items-center gap-px" aria-hidden>
        {levels.map((level, index) => (
          <span key={index} className="w-0.5 rounded bg-primary" style={{ height: `${Math.max(8, Math.min(100, (level / 128) * 100))}%` }} />
        ))}
      </div>
      <span className="tabular-nums text-sm" dir="ltr">
        {clock(elapsed)}
      </span>
      <Button type="button" size="icon" variant="ghost" aria-label={text.lockRecording} aria-pressed={locked} onClick={() => setLocked(true)}>
        <LockIcon />
      </Button>
      <Button type="button" size="icon" aria-label={text.sendRecording} onClick={send}>
        <SendIcon />
      </Button>
    </div>
  );
}
