// One editor window starting: the built extension activated under the fake
// editor, in a process of its own, at a given moment, so that several start
// together over one home folder (taken from the environment). Prints the
// lines its output channel got, as JSON, when the process ends: after its
// start-up pass.
import * as path from "path";
import { extensionRoot, fake, openWorkspace, standIn } from "./editor";

const [root, storage, startAt] = process.argv.slice(2);
openWorkspace(root);
fake.settings.user["quillvane.binaryPath"] = standIn;
const extension = require(path.join(extensionRoot, "out", "extension.js")) as {
  activate: (context: unknown) => void;
};
process.on("exit", () => process.stdout.write(JSON.stringify(fake.recorded.channels[0]?.lines ?? [])));
setTimeout(
  () =>
    extension.activate({
      subscriptions: [],
      extensionUri: fake.Uri.file(extensionRoot),
      globalStorageUri: fake.Uri.file(storage),
      globalState: new fake.Memento(),
    }),
  Math.max(0, Number(startAt) - Date.now()),
);
