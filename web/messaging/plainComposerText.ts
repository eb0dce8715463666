function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

/** Plain typed text as the one-paragraph HTML fragment messages travel as. */
export function plainTextToMessageHtml(text: string): string {
  const lines = text.trim().split(/\r?\n/).map(escapeHtml);
  return `<p>${lines.join("<br>")}</p>`;
}
