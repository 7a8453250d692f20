/*
 * Builds the text of a command line from a list of arguments, in one form for an ordinary program
 * and another for a batch script run by cmd.exe. Both append argument by argument to one string,
 * and the batch form returns nullopt for input it does not accept. isBatchScript tells by the
 * extension whether a path is a batch script.
 */
#include "quote.h"

#include <algorithm>
#include <cctype>

namespace {

void appendExeArg(std::string& out, std::string_view arg)
{
    if (arg.empty()) {
        out += "\"\"";
        return;
    }
    const bool hasBlank = arg.find_first_of(" \t") != std::string_view::npos;
    const bool hasEscape = arg.find_first_of("\"\\") != std::string_view::npos;
    if (!hasEscape) {
        if (hasBlank)
            out += '"';
        out += arg;
        if (hasBlank)
            out += '"';
        return;
    }
    if (hasBlank)
        out += '"';
    // Length of the backslash run just before the current character. A quote needs that run
    // doubled plus one more to escape itself, so a\"b becomes a\\\"b.
    std::size_t slashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++slashes;
        } else {
            if (c == '"')
                out.append(slashes + 1, '\\');
            slashes = 0;
        }
        out += c;
    }
    if (hasBlank) {
        out.append(slashes, '\\');
        out += '"';
    }
}

bool needsBatchQuotes(std::string_view arg)
{
    if (arg.empty() || arg.back() == '\\')
        return true;
    constexpr std::string_view plain = "#$*+-./:?@\\_";
    for (std::size_t i = 0; i < arg.size(); ++i) {
        auto c = static_cast<unsigned char>(arg[i]);
        // C1 controls U+0080..U+009F, encoded 0xC2 0x80..0x9F, are quoted too.
        if (c == 0xC2 && i + 1 < arg.size() && static_cast<unsigned char>(arg[i + 1]) <= 0x9F)
            return true;
        if (c < 0x80 && !std::isalnum(c) && plain.find(static_cast<char>(c)) == std::string_view::npos)
            return true;
    }
    return false;
}

void appendBatchArg(std::string& out, std::string_view arg)
{
    const bool quote = needsBatchQuotes(arg);
    if (quote)
        out += '"';
    std::size_t slashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++slashes;
            out += c;
            continue;
        }
        if (c == '"') {
            out.append(slashes, '\\');
            out += "\"\"";
        } else if (c == '%') {
            // cmd.exe keeps the first percent sign and expands %cd:~,% to an empty substring, so
            // %PATH% stays text instead of becoming the variable's value. This needs the
            // extensions that /e:ON turns on.
            out += "%%cd:~,%";
        } else {
            out += c;
        }
        slashes = 0;
    }
    if (quote) {
        out.append(slashes, '\\');
        out += '"';
    }
}

} // namespace

std::string commandLine(const std::vector<std::string>& argv)
{
    std::string out;
    for (const std::string& arg : argv) {
        if (!out.empty())
            out += ' ';
        appendExeArg(out, arg);
    }
    return out;
}

std::optional<std::string> batchCommandLine(const std::vector<std::string>& argv)
{
    const std::string& script = argv.at(0);
    if (script.find('"') != std::string::npos || (!script.empty() && script.back() == '\\'))
        return std::nullopt;
    // The script path is quoted; only its `%` needs the same care as in arguments.
    std::string out = "cmd.exe /e:ON /v:OFF /d /c \"\"";
    for (char c : script)
        out += c == '%' ? std::string_view("%%cd:~,%") : std::string_view(&c, 1);
    out += '"';
    for (std::size_t i = 1; i < argv.size(); ++i) {
        // cmd.exe ends the command at a line break, even inside quotes.
        if (argv[i].find_first_of("\r\n") != std::string::npos)
            return std::nullopt;
        out += ' ';
        appendBatchArg(out, argv[i]);
    }
    // Closes the outer quote opened after /c; cmd.exe strips that pair and runs what is between.
    out += '"';
    return out;
}

bool isBatchScript(std::string_view path)
{
    if (path.size() < 4)
        return false;
    std::string ext(path.substr(path.size() - 4));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".cmd" || ext == ".bat";
}
