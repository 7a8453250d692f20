// What the extension and its uninstall script both run, bundled once into
// out/mcpShared.js, which both load: taking back our MCP entries, the record
// of them, and the reading, editing and replacing of client files. The build
// (scripts/bundle.mjs) points every import of these modules from the rest of
// the extension at that one module, and fails on an import of a module it
// holds that is not exported here.
export * from "./removal";
export * from "./registrationRecord";
export * from "./clientConfigFile";
export * from "./registrationLock";
export * from "./core/entryFormats";
export * from "./core/recordLocation";
export * from "./core/recordContents";
// The editor's MCP list reads the workspace's file, comments allowed, with it.
export { createScanner, SyntaxKind } from "jsonc-parser";
