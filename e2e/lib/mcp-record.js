// The record of the MCP entries our extension wrote, where it keeps it on
// Linux: in the XDG state folder, or under the home folder when that is unset
// or empty.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

export function recordPath(dirs, stateHome) {
    return join(stateHome || join(dirs.home, ".local/state"), "quillvane/mcp-registrations.json");
}

// The lock a registration pass or removal holds for its whole run, beside the record.
export const lockPath = (record) => record.replace(/\.json$/, ".lock");

// The registrations the record lists; none when there is no record.
export function recorded(path) {
    if (!existsSync(path)) return [];
    return JSON.parse(readFileSync(path, "utf8")).registrations;
}

// The parts of a registration the record must hold.
export const registration = (r) => ({
    file: r.file,
    serversKey: r.serversKey,
    name: r.name,
    value: r.value,
    createdFile: r.createdFile,
    createdServers: r.createdServers,
});

// Registrations in a fixed order, to compare lists.
export const byFile = (a, b) => a.file.localeCompare(b.file);
