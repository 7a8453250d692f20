// Command lines for CreateProcessW, built from argument vectors.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The convention that CommandLineToArgvW undoes, arguments joined by one blank:
// - an empty argument is written as "";
// - an argument with no blank, tab, `"` or `\` is written unchanged;
// - one with a blank or tab but no `"` or `\` is put between double quotes;
// - otherwise it is quoted only if it holds a blank or tab; each `"` becomes
//   `\"`, a run of `\` before a `"` is doubled, and so is a run of `\` at the
//   end of a quoted argument. Nothing else is escaped.
// argv[0] is written by the same rules.
std::string commandLine(const std::vector<std::string>& argv);

// Command line that runs a batch script through cmd.exe so that the script
// receives each argument unchanged in %1.. and %*. cmd.exe does not parse the
// way CommandLineToArgvW does: `&`, `|`, `(`, `^` and friends end or alter the
// command unless quoted, and `%var%` expands even inside quotes.
// - the result is `cmd.exe /e:ON /v:OFF /d /c ""script" args"`: the outer quote
//   pair is stripped by /c, /v:OFF keeps `!` literal, /d skips AutoRun
//   commands, /e:ON allows the `%` neutraliser below;
// - an argument is quoted when it is empty, ends with `\`, or holds any ASCII
//   character other than letters, digits and #$*+-./:?@\_ or a control
//   character;
// - inside an argument `"` is doubled (after doubling the `\` run before it),
//   and `%` is followed by `%cd:~,%`, which expands to nothing and so keeps
//   cmd.exe from reading `%name%` as a variable;
// - a `\` run ending a quoted argument is doubled;
// - the script path is always quoted and gets the same `%` treatment;
// - CR and LF end a cmd.exe command line and cannot be passed: nullopt, as
//   for a script name holding `"` or ending with `\`.
// argv[0] is the script path.
std::optional<std::string> batchCommandLine(const std::vector<std::string>& argv);

// Is the program a batch script, which CreateProcessW runs through cmd.exe?
bool isBatchScript(std::string_view path);
