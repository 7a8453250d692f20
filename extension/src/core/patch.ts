// Takes the unified diff out of the repair run's output.

// Everything from the first "--- a/" to the end, provided a "+++ b/" follows
// it somewhere. Both markers are matched exactly, case included, anywhere in a
// line. When the first "--- a/" has no "+++ b/" after it, no later one has.
export function extractPatch(output: string): string | undefined {
  const start = output.indexOf("--- a/");
  if (start < 0 || output.indexOf("+++ b/", start) < 0) return undefined;
  return output.slice(start);
}
