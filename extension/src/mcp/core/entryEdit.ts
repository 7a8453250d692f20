// What adding our server entry to a client's configuration text, or taking it
// back out, comes to. The JSON and the TOML editors both answer in these terms.

// `createdServers`: the servers table was not there and the edit made it.
export type EntryEdit =
  { kind: "add"; text: string; createdServers: boolean } | { kind: "present" } | { kind: "unusable"; reason: string };

// Pointing our entry at another program. "changed": our entry is missing or
// no longer the value we wrote, and is left to the user.
export type EntryUpdate = { kind: "update"; text: string } | { kind: "changed" } | { kind: "unusable"; reason: string };

// `empty`: after the removal the document holds nothing at all.
// "changed": our entry is missing or no longer the value we wrote.
export type RemovalEdit =
  { kind: "remove"; text: string; empty: boolean } | { kind: "changed" } | { kind: "unusable"; reason: string };
