// A page's markup as a person reads it: tags dropped, entities decoded.
export function pageText(html: string): string {
  return html
    .replace(/<[^>]*>/g, "")
    .replace(/&#(\d+);/g, (_, code: string) => String.fromCharCode(Number(code)))
    .replace(/&lt;/g, "<")
    .replace(/&amp;/g, "&");
}
