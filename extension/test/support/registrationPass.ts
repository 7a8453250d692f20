// Child process for the concurrency test: one editor window that activates the
// bundled extension on the workspace given as argument and prints the lines
// of its output channel as JSON.
import * as path from "path";
import { extensionRoot, fake, openWorkspace } from "./editor";

openWorkspace(process.argv[2]);
const extension = require(path.join(extensionRoot, "out", "extension.js")) as { activate(context: unknown): void };
extension.activate({ subscriptions: [], extensionUri: fake.Uri.file(extensionRoot) });
process.stdout.write(JSON.stringify(fake.recorded.channels[0].lines));
