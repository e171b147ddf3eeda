// A developer's look at the editor component alone: a sample scene in the Persian locale,
// with buttons that export it or replace it. Nothing here is stored.
import { convertToExcalidrawElements, Excalidraw, exportToBlob } from '@excalidraw/excalidraw';
import '@excalidraw/excalidraw/index.css';
import type { ExcalidrawImperativeAPI } from '@excalidraw/excalidraw/types';
import { useState } from 'react';
import { Button } from '../kit/button';

const sample = () =>
  convertToExcalidrawElements([
    { type: 'rectangle', x: 80, y: 80, width: 220, height: 120, label: { text: 'نمونه' } },
    { type: 'ellipse', x: 380, y: 100, width: 160, height: 100 },
    { type: 'arrow', x: 300, y: 140, width: 80, height: 0 },
  ]);

export default function WhiteboardTestPage() {
  const [api, setApi] = useState<ExcalidrawImperativeAPI | null>(null);
  const [picture, setPicture] = useState<string | null>(null);
  const exportPicture = async () => {
    if (!api) return;
    const blob = await exportToBlob({ elements: api.getSceneElements(), appState: api.getAppState(), files: api.getFiles(), mimeType: 'image/png' });
    setPicture((previous) => {
      if (previous) URL.revokeObjectURL(previous);
      return URL.createObjectURL(blob);
    });
  };
  return (
    <div className="flex h-svh flex-col" dir="rtl">
      <div className="flex gap-2 border-b p-2">
        <Button size="sm" onClick={() => void exportPicture()}>PNG</Button>
        <Button size="sm" variant="outline" onClick={() => api?.updateScene({ elements: sample() })}>Scene</Button>
        {picture && <img src={picture} alt="" className="h-8 border" />}
      </div>
      <div className="min-h-0 flex-1">
        <Excalidraw initialData={{ elements: sample() }} excalidrawAPI={setApi} langCode="fa-IR" />
      </div>
    </div>
  );
}
