import { Pause, Play, Volume2, VolumeX } from "lucide-react";
import { useEffect, useRef, useState, type MouseEvent } from "react";
import { cn } from "../../app/ui/cn";
import { BAR_COUNT, clockText, isSameOrigin, restingBarHeights, seekTime, spectrumBarHeights, unmutedVolume } from "./audioWaveform";

const WAVE_HEIGHT = 32;
const RESTING = restingBarHeights(WAVE_HEIGHT);

interface Analysis {
  context: AudioContext;
  analyser: AnalyserNode;
  data: Uint8Array<ArrayBuffer>;
}

/** The live spectrum's graph, made on first play; null when it cannot be (logged). */
function setUpAnalysis(audio: HTMLAudioElement): Analysis | null {
  try {
    const context = new AudioContext();
    const source = context.createMediaElementSource(audio);
    const analyser = context.createAnalyser();
    analyser.fftSize = 256;
    analyser.smoothingTimeConstant = 0.8;
    source.connect(analyser);
    analyser.connect(context.destination);
    console.log("[CustomAudioPlayer] Audio analysis ready");
    return { context, analyser, data: new Uint8Array(analyser.frequencyBinCount) };
  } catch (error) {
    console.error("[CustomAudioPlayer] Failed to set up audio analysis:", error);
    return null;
  }
}

export interface CustomAudioPlayerProps {
  src: string;
  contentType: string;
  name: string;
}

export function CustomAudioPlayer({ src, contentType, name }: CustomAudioPlayerProps) {
  const audioRef = useRef<HTMLAudioElement>(null);
  const analysis = useRef<Analysis | null | undefined>(undefined);
  const frame = useRef<number | null>(null);
  const lastVolume = useRef(1);
  const [duration, setDuration] = useState(Number.NaN);
  const [current, setCurrent] = useState(0);
  const [playing, setPlaying] = useState(false);
  const [started, setStarted] = useState(false);
  const [failed, setFailed] = useState(false);
  const [volume, setVolume] = useState(1);
  const [live, setLive] = useState<number[] | null>(null);

  useEffect(
    () => () => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
      void analysis.current?.context.close().catch(() => {});
    },
    [],
  );

  const stopSpectrum = () => {
    if (frame.current !== null) cancelAnimationFrame(frame.current);
    frame.current = null;
    setLive(null);
  };

  const runSpectrum = () => {
    const graph = analysis.current;
    if (!graph) return;
    const draw = () => {
      graph.analyser.getByteFrequencyData(graph.data);
      setLive(spectrumBarHeights(graph.data, WAVE_HEIGHT));
      frame.current = requestAnimationFrame(draw);
    };
    frame.current = requestAnimationFrame(draw);
  };

  const handlePlayPause = async () => {
    const audio = audioRef.current;
    if (!audio) return;
    if (!audio.paused) {
      audio.pause();
      return;
    }
    if (analysis.current === undefined) {
      analysis.current = isSameOrigin(src, window.location.origin) ? setUpAnalysis(audio) : null;
    }
    try {
      if (analysis.current?.context.state === "suspended") await analysis.current.context.resume();
    } catch (error) {
      console.error("[CustomAudioPlayer] Failed to resume audio context:", error);
    }
    try {
      await audio.play();
    } catch (error) {
      console.error("Failed to play audio:", error);
    }
  };

  const handleSeek = (event: MouseEvent<HTMLDivElement>) => {
    const audio = audioRef.current;
    if (!audio || !Number.isFinite(duration)) return;
    const box = event.currentTarget.getBoundingClientRect();
    audio.currentTime = seekTime(event.clientX - box.left, box.width, duration);
    setCurrent(audio.currentTime);
    setStarted(true);
  };

  const applyVolume = (next: number) => {
    const audio = audioRef.current;
    if (!audio) return;
    audio.volume = next;
    audio.muted = next === 0;
    if (next > 0) lastVolume.current = next;
    setVolume(next);
  };

  const toggleMute = () => applyVolume(volume > 0 ? 0 : unmutedVolume(lastVolume.current));

  const known = Number.isFinite(duration) && duration > 0;
  const progress = known ? current / duration : 0;
  const heights = playing && live ? live : RESTING;

  return (
    <div className="group/audio flex w-fit max-w-full items-center gap-3 rounded-lg border border-hair bg-surface px-3 py-2" data-testid="audio-player">
      <audio
        ref={audioRef}
        preload="metadata"
        onLoadedMetadata={(event) => setDuration(event.currentTarget.duration)}
        onDurationChange={(event) => setDuration(event.currentTarget.duration)}
        onTimeUpdate={(event) => setCurrent(event.currentTarget.currentTime)}
        onPlay={() => {
          setPlaying(true);
          setStarted(true);
          runSpectrum();
        }}
        onPause={() => {
          setPlaying(false);
          stopSpectrum();
        }}
        onEnded={(event) => {
          event.currentTarget.currentTime = 0;
          setCurrent(0);
          setPlaying(false);
          stopSpectrum();
        }}
        onError={(event) => {
          console.error("Audio playback error:", event.currentTarget.error);
          setFailed(true);
        }}
      >
        <source src={src} type={contentType || undefined} />
      </audio>
      <button
        type="button"
        onClick={() => void handlePlayPause()}
        disabled={!known || failed}
        aria-label={playing ? "Pause" : "Play"}
        title={playing ? "Pause" : "Play"}
        className="flex size-8 shrink-0 items-center justify-center rounded-full bg-accent text-ink-inverse disabled:opacity-50"
      >
        {playing ? <Pause className="size-4" strokeWidth={1.75} /> : <Play className="size-4" strokeWidth={1.75} />}
      </button>
      <div
        role="presentation"
        onClick={handleSeek}
        className="flex cursor-pointer items-center justify-center"
        style={{ height: WAVE_HEIGHT, gap: 3 }}
        data-testid="audio-waveform"
        title={name}
      >
        {heights.slice(0, BAR_COUNT).map((height, index) => (
          <span
            key={index}
            className={cn("rounded-full", index / BAR_COUNT < progress ? "bg-accent" : "bg-ink-subtle/40")}
            style={{ width: 2.5, height }}
          />
        ))}
      </div>
      <span className="w-10 shrink-0 text-xs tabular-nums text-ink-muted" data-testid="audio-time">
        {clockText(playing || started ? current : duration)}
      </span>
      <div className="flex items-center gap-1 opacity-0 transition-opacity group-hover/audio:opacity-100 focus-within:opacity-100">
        <button type="button" onClick={toggleMute} aria-label={volume === 0 ? "Unmute" : "Mute"} title={volume === 0 ? "Unmute" : "Mute"} className="rounded p-1 text-ink-muted hover:bg-surface-sunken">
          {volume === 0 ? <VolumeX className="size-4" strokeWidth={1.75} /> : <Volume2 className="size-4" strokeWidth={1.75} />}
        </button>
        <input
          type="range"
          aria-label="Volume"
          min={0}
          max={1}
          step={0.01}
          value={volume}
          onChange={(event) => applyVolume(Number(event.currentTarget.value))}
          className="w-16 accent-[var(--accent)]"
        />
      </div>
    </div>
  );
}
