// Bundles the runtime into out/extension.js and the uninstall script, which
// the editor runs without its API, into out/uninstall.js. The code both need
// (src/mcp/mcpShared.ts and all it imports, the JSON and TOML parsers among it)
// is bundled once, into out/mcpShared.js, and both load it from there: every
// import of one of its modules in the other two bundles is pointed at it. The
// licences of the packages bundled into a file lead it: their notices must
// travel with every copy, and the bundles are the only copies we ship.
// esbuild's account of what went into the three is kept beside them
// (out/extension.meta.json) for the release's notices and bill of materials.
import * as esbuild from "esbuild";
import fs from "node:fs";
import { builtinModules, createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { bundledPackageDirs, packageNotice } from "./bundled-packages.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(import.meta.url);
const outdir = path.join(root, "out");
const sharedEntry = "src/mcp/mcpShared.ts";
const sharedModule = "./mcpShared.js";
// Held by the shared module too, but called by the program's finder at every
// start, also when no registration pass runs, and one line long: bundled into
// the extension as well rather than loading the shared module for it.
const alsoInExtension = new Set(["src/core/homeFolder.ts"]);

const options = {
  absWorkingDir: root,
  bundle: true,
  platform: "node",
  format: "cjs",
  target: "node16",
  mainFields: ["module", "main"],
  external: ["vscode"],
  minify: true,
  metafile: true,
  write: false,
  logOverride: { "import-is-undefined": "error" },
  outdir,
};

// `import * as fs from "fs"` would copy every member of the imported object
// into a namespace of the bundle's own as it loads, once per importing module;
// the editor's API alone has hundreds. Such an import is read instead as a
// module that names the members, so that each use becomes a property read of
// the object itself and loading copies nothing. A member used but missing from
// the list fails the build (see logOverride). The editor's members are the
// values that the typings of our oldest editor declare.
function memberNames(specifier) {
  if (specifier !== "vscode") return Object.keys(require(specifier)).filter((name) => /^[A-Za-z_$][\w$]*$/.test(name));
  const typings = fs.readFileSync(path.join(root, "node_modules/@types/vscode/index.d.ts"), "utf8");
  return [...typings.matchAll(/^\texport (?:namespace|class|enum|const) (\w+)/gm)].map((m) => m[1]);
}

const directMembers = {
  name: "direct-members",
  setup(build) {
    build.onResolve({ filter: /^[a-z_]+$/ }, (args) => {
      if (args.path !== "vscode" && !builtinModules.includes(args.path)) return undefined;
      // A require call yields the object itself already.
      if (args.namespace === "members" || args.kind === "require-call") return { path: args.path, external: true };
      return { path: args.path, namespace: "members" };
    });
    build.onLoad({ filter: /.*/, namespace: "members" }, (args) => ({
      contents: `export { ${memberNames(args.path).join(", ")} } from "${args.path}";`,
      loader: "js",
    }));
  },
};

const shared = await esbuild.build({ ...options, entryPoints: { mcpShared: sharedEntry }, plugins: [directMembers] });
// The modules and packages it holds; the other bundles may import those its
// entry exports from, and the names it exports, which esbuild lists for an
// ES module only.
const held = new Set(Object.keys(shared.metafile.outputs["out/mcpShared.js"].inputs));
const exported = new Set(shared.metafile.inputs[sharedEntry].imports.map((i) => i.path));
const { metafile: esmMetafile } = await esbuild.build({
  ...options,
  entryPoints: { mcpShared: sharedEntry },
  format: "esm",
  minify: false,
});
const exportedNames = esmMetafile.outputs["out/mcpShared.js"].exports;

// An import that lands in the shared module is read as one small module that
// re-exports from out/mcpShared.js all that it exports: esbuild then still
// fails the build on an imported name it does not export. In the extension
// they come through a module that loads out/mcpShared.js when one of them is
// first used: activation, which the editor waits for, needs none of it.
function useSharedModule({ onFirstUse }) {
  const source = onFirstUse ? "on-first-use" : sharedModule;
  return {
    name: "use-shared-module",
    setup(build) {
      build.onResolve({ filter: /.*/, namespace: "file" }, async (args) => {
        if (args.pluginData === "inner" || args.kind === "entry-point") return undefined;
        const resolved = await build.resolve(args.path, {
          kind: args.kind,
          importer: args.importer,
          resolveDir: args.resolveDir,
          pluginData: "inner",
        });
        if (resolved.external || resolved.errors.length > 0) return undefined;
        const input = path.relative(root, resolved.path).split(path.sep).join("/");
        if (!held.has(input) || (onFirstUse && alsoInExtension.has(input))) return undefined;
        if (!exported.has(input))
          return {
            errors: [
              { text: `${input} is in ${sharedModule} but not exported from it: export it from ${sharedEntry}` },
            ],
          };
        return { path: sharedModule, namespace: "shared" };
      });
      build.onLoad({ filter: /.*/, namespace: "shared" }, () => ({
        contents: `export { ${exportedNames.join(", ")} } from "${source}";`,
        loader: "js",
      }));
      build.onResolve({ filter: /.*/, namespace: "shared" }, (args) =>
        args.path === "on-first-use"
          ? { path: sharedModule, namespace: "lazy" }
          : { path: sharedModule, external: true },
      );
      build.onLoad({ filter: /.*/, namespace: "lazy" }, () => ({
        contents: [
          "let shared;",
          `for (const name of ${JSON.stringify(exportedNames)})`,
          `  Object.defineProperty(exports, name, { enumerable: true, get: () => (shared ||= require("${sharedModule}"))[name] });`,
        ].join("\n"),
        loader: "js",
      }));
      build.onResolve({ filter: /.*/, namespace: "lazy" }, () => ({ path: sharedModule, external: true }));
    },
  };
}

const [extension, uninstall] = await Promise.all(
  [
    { entryPoints: { extension: "src/extension.ts" }, plugins: [useSharedModule({ onFirstUse: true }), directMembers] },
    {
      entryPoints: { uninstall: "src/mcp/uninstall.ts" },
      plugins: [useSharedModule({ onFirstUse: false }), directMembers],
    },
  ].map((entry) => esbuild.build({ ...options, ...entry })),
);
const builds = [shared, extension, uninstall];
const metafile = {
  inputs: Object.assign({}, ...builds.map((b) => b.metafile.inputs)),
  outputs: Object.assign({}, ...builds.map((b) => b.metafile.outputs)),
};
// A namespace import used as a value would bring the copy back (directMembers):
// a member list taking more than its one require in a bundle shows one.
for (const [file, output] of Object.entries(metafile.outputs)) {
  for (const [input, { bytesInOutput }] of Object.entries(output.inputs)) {
    if (input.startsWith("members:") && bytesInOutput > 64)
      throw new Error(
        `bundle: ${file} copies the members of ${input.slice(8)}: a namespace import of it is used as a value`,
      );
  }
}
// The editor's API exists only inside the extension host.
for (const file of ["out/uninstall.js", "out/mcpShared.js"]) {
  if (metafile.outputs[file].imports.some((i) => i.path === "vscode"))
    throw new Error(`bundle: ${file} must not import vscode`);
}
fs.mkdirSync(outdir, { recursive: true });
for (const { path: file, text } of builds.flatMap((b) => b.outputFiles)) {
  const notices = bundledPackageDirs(metafile.outputs[path.relative(root, file)]).map((dir) => {
    const { name, version, text } = packageNotice(root, dir);
    if (text.includes("*/")) throw new Error(`bundle: the licence of ${name} cannot stand in a comment`);
    return `${name} ${version}\n\n${text}`;
  });
  const banner = notices.length
    ? `/*! Bundled third-party software and its licences:\n\n${notices.join("\n\n")}\n*/\n`
    : "";
  fs.writeFileSync(file, banner + text);
}
fs.writeFileSync(path.join(outdir, "extension.meta.json"), JSON.stringify(metafile, null, 2) + "\n");
