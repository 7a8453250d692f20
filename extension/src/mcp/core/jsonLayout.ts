// Writes a JSON value in the written layout of our client files (the layout
// of JSON.stringify(value, null, 2), number literals as they stand) straight
// from jsonc-parser's scanner. Most clients write their files in that layout
// already, so runs of the original text that stand as they would be written
// are copied as slices rather than token by token: a file of tens of
// megabytes then costs little more than its scan.
import { JSONScanner, SyntaxKind } from "jsonc-parser";

// The value at the scanner's token, laid out at `indent`, from a text that
// JSON.parse has accepted; on return the scanner stands on its last token.
export function layoutValue(scanner: JSONScanner, text: string, indent: string): string {
  const writer = new Writer(text, scanner.getTokenOffset());
  writeValue(scanner, writer, indent, "");
  return writer.finish();
}

// A token as written back: numbers, true, false and null as they stand; a
// string with only the escapes JSON requires.
export function writtenToken(scanner: JSONScanner, text: string): string {
  const offset = scanner.getTokenOffset();
  const end = offset + scanner.getTokenLength();
  return hasEscape(scanner, text) ? JSON.stringify(scanner.getTokenValue()) : text.slice(offset, end);
}

// Without a backslash a string has no escape to spare: the text is valid
// JSON decoded from UTF-8, so it holds no control character or lone
// surrogate. Other tokens have no escapes.
function hasEscape(scanner: JSONScanner, text: string): boolean {
  if (scanner.getToken() !== SyntaxKind.StringLiteral) return false;
  const end = scanner.getTokenOffset() + scanner.getTokenLength();
  for (let i = scanner.getTokenOffset(); i < end; i++) if (text.charCodeAt(i) === 0x5c) return true;
  return false;
}

function writeValue(scanner: JSONScanner, writer: Writer, indent: string, gap: string): void {
  const open = scanner.getToken();
  writer.token(gap, scanner);
  if (open !== SyntaxKind.OpenBraceToken && open !== SyntaxKind.OpenBracketToken) return;
  const close = open === SyntaxKind.OpenBraceToken ? SyntaxKind.CloseBraceToken : SyntaxKind.CloseBracketToken;
  const inner = indent + "  ";
  const lineBreak = lineBreakAt(inner);
  let empty = true;
  while (scanner.scan() !== close) {
    if (scanner.getToken() === SyntaxKind.CommaToken) {
      writer.token("", scanner);
      scanner.scan();
    }
    empty = false;
    if (open === SyntaxKind.OpenBraceToken) {
      writer.token(lineBreak, scanner); // the key
      scanner.scan();
      writer.token("", scanner); // the colon
      scanner.scan();
      writeValue(scanner, writer, inner, " ");
    } else {
      writeValue(scanner, writer, inner, lineBreak);
    }
  }
  writer.token(empty ? "" : lineBreakAt(indent), scanner);
}

// A line break and an indentation, made once per depth rather than once per
// object or array.
const lineBreaks: string[] = [];
function lineBreakAt(indent: string): string {
  return (lineBreaks[indent.length] ??= "\n" + indent);
}

// Collects the output as slices of the original text where it agrees with
// the layout, and as new text where it does not.
class Writer {
  private readonly pieces: string[] = [];
  // The original text from runStart to cursor is the output still to come.
  private runStart: number;
  private cursor: number;

  constructor(
    private readonly text: string,
    start: number,
  ) {
    this.runStart = start;
    this.cursor = start;
  }

  // The scanner's token, after `gap`: what the layout puts between it and
  // the token before.
  token(gap: string, scanner: JSONScanner): void {
    const start = scanner.getTokenOffset();
    const end = start + scanner.getTokenLength();
    if (start - this.cursor !== gap.length || !this.text.startsWith(gap, this.cursor)) {
      this.flush();
      this.pieces.push(gap);
      this.runStart = start;
    }
    if (hasEscape(scanner, this.text)) {
      const written = JSON.stringify(scanner.getTokenValue());
      if (written.length !== end - start || !this.text.startsWith(written, start)) {
        this.cursor = start;
        this.flush();
        this.pieces.push(written);
        this.runStart = end;
      }
    }
    this.cursor = end;
  }

  finish(): string {
    this.flush();
    return this.pieces.join("");
  }

  private flush(): void {
    if (this.cursor > this.runStart) this.pieces.push(this.text.slice(this.runStart, this.cursor));
    this.runStart = this.cursor;
  }
}
