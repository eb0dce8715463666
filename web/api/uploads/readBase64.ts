export const READ_FAILED = "Failed to read file as base64";

/** The file's bytes as standard Base64 (the data URL's part after the comma). */
export function readFileAsBase64(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const result = reader.result;
      const data = typeof result === "string" ? result.slice(result.indexOf(",") + 1) : "";
      if (data) resolve(data);
      else reject(new Error(READ_FAILED));
    };
    reader.onerror = () => reject(new Error(READ_FAILED));
    reader.readAsDataURL(file);
  });
}
