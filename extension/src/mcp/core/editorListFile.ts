// Whether a workspace's .vscode/mcp.json already has a "quillvane" server,
// which the editor then lists from that file. The editor allows comments and
// trailing commas there, and reads past errors; so does this walk of the
// file's tokens, which looks at the top object's last "servers" member only.
import { createScanner, SyntaxKind } from "jsonc-parser";

export function holdsOurServer(text: string | undefined): boolean {
  if (text === undefined) return false;
  const scanner = createScanner(text, true);
  if (scanner.scan() !== SyntaxKind.OpenBraceToken) return false;
  let depth = 1;
  let lastString = "";
  // The name of the top object's member whose value comes next.
  let member: string | undefined;
  let inServers = false;
  let holds = false;
  for (let token = scanner.scan(); token !== SyntaxKind.EOF; token = scanner.scan()) {
    if (token === SyntaxKind.ColonToken) {
      if (depth === 1) {
        member = lastString;
        if (member === "servers") holds = false;
      } else if (inServers && depth === 2 && lastString === "quillvane") {
        holds = true;
      }
      continue;
    }
    if (token === SyntaxKind.StringLiteral) lastString = scanner.getTokenValue();
    if (token === SyntaxKind.OpenBraceToken || token === SyntaxKind.OpenBracketToken) {
      if (depth === 1 && member === "servers" && token === SyntaxKind.OpenBraceToken) inServers = true;
      depth++;
    } else if (token === SyntaxKind.CloseBraceToken || token === SyntaxKind.CloseBracketToken) {
      depth--;
      if (depth === 1) inServers = false;
      if (depth === 0) break;
    }
    member = undefined;
  }
  return holds;
}
