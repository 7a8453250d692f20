import * as assert from "assert";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import { fake, freshEditor, systemWide, tempDir } from "./support/editor";
import { getQuillvaneBin } from "../src/backendLocation";

function touch(file: string): string {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, "");
  return file;
}

test("probe order: user setting, home-based paths, system path, bare name", () => {
  const home = freshEditor();
  const configured = touch(path.join(tempDir("tools"), "my quillvane"));
  const venv = touch(path.join(home, "Project/research/.venv/bin/quillvane"));

  assert.strictEqual(getQuillvaneBin(), venv);
  const local = touch(path.join(home, ".local/bin/quillvane"));
  assert.strictEqual(getQuillvaneBin(), local);

  fake.settings.user["quillvane.binaryPath"] = configured;
  assert.strictEqual(getQuillvaneBin(), configured);

  fake.settings.user["quillvane.binaryPath"] = path.join(home, "missing");
  assert.strictEqual(getQuillvaneBin(), local, "a setting naming nothing is passed over");

  fs.rmSync(path.join(home, ".local"), { recursive: true });
  fs.rmSync(path.join(home, "Project"), { recursive: true });
  assert.strictEqual(getQuillvaneBin(), systemWide);
});

test("a workspace cannot choose the program", () => {
  const home = freshEditor();
  const planted = touch(path.join(tempDir("repo"), "evil"));
  fake.settings.workspace["quillvane.binaryPath"] = planted;
  assert.strictEqual(getQuillvaneBin(), systemWide, "workspace value ignored");

  // With no home, the home-based probes are not taken relative to the
  // working directory.
  const repo = tempDir("repo");
  touch(path.join(repo, ".local/bin/quillvane"));
  touch(path.join(repo, "Project/research/.venv/bin/quillvane"));
  const cwd = process.cwd();
  process.chdir(repo);
  try {
    for (const value of ["", undefined]) {
      if (value === undefined) delete process.env.HOME;
      else process.env.HOME = value;
      assert.strictEqual(getQuillvaneBin(), systemWide, `HOME=${value}`);
    }
  } finally {
    process.chdir(cwd);
    process.env.HOME = home;
  }
});
