// Where an area's pictures live and how their addresses are asked for: the kit stores a picture
// as a reference to its file and leaves both to the area that embeds the editor or shows the text.
import { createContext, useContext } from 'react';

// Sends a chosen picture to the area's store and answers the source to insert (a reference);
// progress in whole percent.
export type UploadFunction = (file: File, onProgress: (percent: number) => void, signal: AbortSignal) => Promise<string>;

export interface PictureSource {
  // Names the source in the address cache: an address asked for through one source is never
  // handed to another.
  readonly key: readonly string[];
  // A download address for the file, or null when this reader may not read it; addresses expire.
  address(fileId: string): Promise<string | null>;
  // Absent where the text is only read.
  readonly upload?: UploadFunction;
}

// The source of the editor being drawn, for what the kit shows inside it (a template's preview).
export const PictureSourceContext = createContext<PictureSource | null>(null);

export function useEditorPictureSource(): PictureSource {
  const source = useContext(PictureSourceContext);
  if (!source) throw new Error('The editor was drawn without a picture source');
  return source;
}
