// HEIC and HEIF photos go out as JPEG, which every viewer shows. The converter
// is large, so it loads in a chunk of its own the first time one is sent.

export const HEIC_FAILED = "Could not convert HEIC image to JPEG.";
const HEIC_NAME = /\.(heic|heif)$/i;

export function isHeic(file: { name: string; type: string }): boolean {
  const type = file.type.toLowerCase();
  return type === "image/heic" || type === "image/heif" || HEIC_NAME.test(file.name);
}

/** photo.HEIC → photo.jpg; a blank name becomes "image-<ms>.jpg". */
export function jpegName(name: string, now: number): string {
  if (name.trim() === "") return `image-${now}.jpg`;
  return HEIC_NAME.test(name) ? name.replace(HEIC_NAME, ".jpg") : `${name}.jpg`;
}

export type HeicConverter = (blob: Blob) => Promise<Blob>;

const loadConverter: () => Promise<HeicConverter> = async () => {
  const { heicTo } = await import("heic-to");
  return (blob) => heicTo({ blob, type: "image/jpeg", quality: 0.9 });
};

/** The file itself, or its JPEG form when it is a HEIC/HEIF image. */
export async function prepareForUpload(
  file: File,
  options: { convert?: HeicConverter; now?: () => number } = {},
): Promise<File> {
  if (!isHeic(file)) return file;
  try {
    const convert = options.convert ?? (await loadConverter());
    const jpeg = await convert(file);
    return new File([jpeg], jpegName(file.name, (options.now ?? Date.now)()), { type: "image/jpeg" });
  } catch (error) {
    console.error("[Composer] HEIC conversion failed:", error);
    throw new Error(HEIC_FAILED);
  }
}
