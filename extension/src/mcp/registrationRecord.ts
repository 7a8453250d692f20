// The record of the MCP entries our registration pass wrote, so that exactly
// those, and only while they are as we wrote them, can be taken back. Passes
// and removals change it under the registration lock; each change reads the
// file afresh and replaces it whole, as client files are.
//
// It also remembers each client file as it was when a pass last found or
// wrote our entry there, so that a start can pass over the files that have
// not changed since without reading them.
import * as fs from "fs";
import * as path from "path";
import { ChangedWhileUpdating, ConfigFile, NotText, openConfigFile, replaceConfigFile } from "./clientConfigFile";
import { parseRecord, RecordContents, Registration, sameRegistration, SeenFiles } from "./core/recordContents";

export type { Registration, SeenFile } from "./core/recordContents";

export class RegistrationRecord {
  constructor(
    readonly file: string,
    private readonly log: (line: string) => void,
  ) {}

  list(): Registration[] {
    return this.read().registrations;
  }

  find(file: string, serversKey: string, name: string): Registration | undefined {
    return this.list().find((r) => sameRegistration(r, { file, serversKey, name }, process.platform));
  }

  // Adds `registration`, replacing any earlier one for the same file and key.
  put(registration: Registration): void {
    this.update(({ registrations, seen }) => ({
      registrations: [
        ...registrations.filter((r) => !sameRegistration(r, registration, process.platform)),
        registration,
      ],
      seen,
    }));
  }

  drop(...registrations: Registration[]): void {
    this.update(({ registrations: list, seen }) => ({ registrations: without(list, registrations), seen }));
  }

  // After a removal: the records of the entries dealt with go, and the
  // files it changed are read afresh at the next start.
  takeBack(...registrations: Registration[]): void {
    this.update(({ registrations: list }) => ({ registrations: without(list, registrations), seen: {} }));
  }

  seenFiles(): SeenFiles {
    return this.read().seen;
  }

  setSeenFiles(seen: SeenFiles): void {
    this.update(({ registrations }) => ({ registrations, seen }));
  }

  private read(): RecordContents {
    if (!fs.existsSync(path.dirname(this.file))) return { registrations: [], seen: {} };
    return this.load().contents;
  }

  private update(change: (contents: RecordContents) => RecordContents): void {
    // Our own folder, unlike a client's, is made when needed.
    fs.mkdirSync(path.dirname(this.file), { recursive: true });
    // The lock keeps other passes out; an older version of ours that takes no
    // lock may still write between our read and our replacement once.
    for (let attempt = 1; ; attempt++) {
      const { file, contents } = this.load();
      try {
        replaceConfigFile(file, JSON.stringify(change(contents), null, 2) + "\n");
        return;
      } catch (error) {
        if (!(error instanceof ChangedWhileUpdating) || attempt === 2) throw error;
      }
    }
  }

  // A record that is not JSON, not text, or not the shape of a record is
  // moved aside and a new one started: nothing then proves the entries it
  // listed are ours. One that cannot be read is an error: it may well be
  // sound, and moving it would lose the entries it proves ours.
  private load(): { file: ConfigFile; contents: RecordContents } {
    let reason: string;
    try {
      const file = openConfigFile(this.file);
      if (file.text === undefined) return { file, contents: { registrations: [], seen: {} } };
      const contents = parseRecord(file.text);
      if (contents) return { file, contents };
      reason = "not a record of MCP registrations";
    } catch (error) {
      if (!(error instanceof SyntaxError || error instanceof NotText)) throw error;
      reason = error.message;
    }
    this.log(`[QuillVane] Skipping ${this.file}: ${reason}`);
    const aside = `${this.file}.bad`;
    fs.rmSync(aside, { recursive: true, force: true });
    fs.renameSync(this.file, aside);
    return { file: openConfigFile(this.file), contents: { registrations: [], seen: {} } };
  }
}

function without(list: Registration[], gone: Registration[]): Registration[] {
  return list.filter((r) => !gone.some((g) => sameRegistration(r, g, process.platform)));
}
