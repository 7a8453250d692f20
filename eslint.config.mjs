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
      "@typescript-eslint/no-non-null-assertion": "off",
      "@typescript-eslint/no-confusing-void-expression": "off",
      "@typescript-eslint/no-misused-spread": "off",
      "@typescript-eslint/require-await": "off",
      "@typescript-eslint/no-unnecessary-type-conversion": "off",
    },
  },
  {
    // Untyped JavaScript: every parameter is `any` and a callback's parameter
    // cannot be declared `unknown`, so these rules would flag each use of one;
    // the type-aware rules that matter (promises, conditions) still run.
    files: ["**/*.js", "**/*.mjs"],
    languageOptions: { globals: globals.node },
    rules: {
      "@typescript-eslint/no-unsafe-argument": "off",
      "@typescript-eslint/no-unsafe-assignment": "off",
      "@typescript-eslint/no-unsafe-call": "off",
      "@typescript-eslint/no-unsafe-member-access": "off",
      "@typescript-eslint/no-unsafe-return": "off",
      "@typescript-eslint/restrict-plus-operands": "off",
      "@typescript-eslint/use-unknown-in-catch-callback-variable": "off",
    },
  },
  {
    files: ["extension/test/**", "extension/test-package/**", "e2e/**", "bench/**"],
    rules: {
      "@typescript-eslint/no-require-imports": "off",
      "@typescript-eslint/no-dynamic-delete": "off",
    },
  },
);
