// ESLint for the whole tree: typescript-eslint's strict type-checked rules on
// the extension's TypeScript (through its test tsconfig) and on the JavaScript
// of the e2e suite, the benchmarks and the package scripts (through the root
// tsconfig). Run it with `make lint`.
import js from "@eslint/js";
import { defineConfig } from "eslint/config";
import globals from "globals";
import tseslint from "typescript-eslint";

// The test runner's calls report their own failures.
const testRunnerCalls = [{ from: "package", package: "node:test", name: ["test", "describe", "it", "suite"] }];

export default defineConfig(
  {
    ignores: ["**/node_modules/", "build/", "dist/", "extension/out/", "extension/out-test/"],
  },
  js.configs.recommended,
  tseslint.configs.strictTypeChecked,
  {
    languageOptions: {
      parserOptions: {
        project: ["extension/tsconfig.test.json", "tsconfig.json"],
        tsconfigRootDir: import.meta.dirname,
      },
    },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      "@typescript-eslint/no-floating-promises": [
        "error",
        { checkThenables: true, allowForKnownSafeCalls: testRunnerCalls },
      ],
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_" }],
      "@typescript-eslint/restrict-template-expressions": ["error", { allowNumber: true }],
      // A callback written `(resolve) => setTimeout(resolve, ms)` or
      // `() => output.show()` hands back a value nobody reads; spelling each
      // with braces adds noise and catches nothing.
      "@typescript-eslint/no-confusing-void-expression": "off",
      // The command handlers are asynchronous by contract (the editor and the
      // quick menu await each one), including those that start their work and
      // return without waiting for anything.
      "@typescript-eslint/require-await": "off",
    },
  },
  {
    // Untyped JavaScript: every parameter is `any` and a callback's parameter
    // cannot be declared `unknown`, so these rules would flag each use of one;
    // the type-aware rules that matter (promises, conditions) still run.
    files: ["**/*.js", "**/*.mjs"],
    languageOptions: { globals: globals.node },
    rules: {
      "@typescript-eslint/no-unsafe-argument": "off", // every value read from an `any` is `any`
      "@typescript-eslint/no-unsafe-assignment": "off", // the same, assigned
      "@typescript-eslint/no-unsafe-call": "off", // the same, called
      "@typescript-eslint/no-unsafe-member-access": "off", // the same, its members read
      "@typescript-eslint/no-unsafe-return": "off", // the same, returned
      "@typescript-eslint/restrict-plus-operands": "off", // an `any` joined to a text
      "@typescript-eslint/use-unknown-in-catch-callback-variable": "off", // JavaScript cannot declare it `unknown`
    },
  },
  {
    files: ["extension/test/**", "extension/test-package/**", "e2e/**", "bench/**"],
    rules: {
      // Tests and benchmarks load the built bundle by its path at run time and
      // hook Node's module resolver, which only require() reaches.
      "@typescript-eslint/no-require-imports": "off",
      // `delete process.env[name]` is how a variable is unset; assigning
      // undefined would set the text "undefined".
      "@typescript-eslint/no-dynamic-delete": "off",
    },
  },
);
