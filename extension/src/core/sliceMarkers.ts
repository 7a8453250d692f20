// Reads the token and node counts that the slice run prints.

export interface SliceCounts {
  tokens: string;
  nodes: string;
}

// The count after the first occurrence of `marker` that is followed by
// whitespace (line breaks included, possibly none) and at least one digit
// 0-9. Case-insensitive; a longer label ending in the marker also matches.
// `[0-9]` rather than `\d`, which would be the same here but reads as if it
// might take other digits.
export function findCount(text: string, marker: string): string | undefined {
  const pattern = new RegExp(escapeRegExp(marker) + "\\s*([0-9]+)", "i");
  return pattern.exec(text)?.[1];
}

function firstCount(text: string, preferred: string, fallback: string, absent: string): string {
  // The fallback is consulted only when the preferred marker matches nowhere,
  // so "Final Sliced Prompt Tokens:" wins wherever it stands.
  return findCount(text, preferred) ?? findCount(text, fallback) ?? absent;
}

export function sliceCounts(text: string): SliceCounts {
  return {
    tokens: firstCount(text, "Final Sliced Prompt Tokens:", "Tokens:", "<1,200"),
    nodes: firstCount(text, "Selected Nodes:", "Nodes:", "AST"),
  };
}

export function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}
