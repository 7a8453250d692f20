// Whether a workspace's .vscode/mcp.json already has a "quillvane" server,
// which the editor then lists from that file. The editor allows comments and
// trailing commas there.
import { parse } from "jsonc-parser";

export function holdsOurServer(text: string | undefined): boolean {
  if (text === undefined) return false;
  const root: unknown = parse(text, undefined, { allowTrailingComma: true });
  return isRecord(root) && isRecord(root.servers) && Object.prototype.hasOwnProperty.call(root.servers, "quillvane");
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
