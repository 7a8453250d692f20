/*
 * Turns the outcomes of the editor installs into the caption, text and error flag of one message
 * box. installReport joins the names of the editors that succeeded, counts the failures, and from
 * these picks a success text, a lone failure's exact text, or a mixed text made of blocks. From
 * there on, an empty name list stands for "nothing was installed".
 */
#include "report.h"

namespace {

// The error comes as its own argument because the callers have already checked that the outcome
// holds one.
std::string failureText(const InstallOutcome& outcome, const Error& error)
{
    std::string text = "Failed to install extension into ";
    text.append(outcome.editor->shortName).append(":\n").append(error.message);
    return text.append("\n\nDetails:\n").append(outcome.details);
}

// Blocks are set apart by one empty line; a block's own trailing line
// breaks would make that two or three.
std::string trimmed(std::string block)
{
    while (!block.empty() && (block.back() == '\n' || block.back() == '\r'))
        block.pop_back();
    return block;
}

} // namespace

std::string installedNames(std::span<const InstallOutcome> outcomes)
{
    std::size_t left = 0;
    // Counted before joining, since the separator after a name depends on how many names still
    // follow.
    for (const InstallOutcome& outcome : outcomes)
        left += outcome.error ? 0 : 1;
    std::string joined;
    for (const InstallOutcome& outcome : outcomes) {
        if (outcome.error)
            continue;
        joined.append(outcome.editor->displayName);
        --left;
        // With three names, left is 2 after the first (", "), 1 after the second (" and ") and 0
        // after the third.
        joined += left > 1 ? ", " : left == 1 ? " and " : "";
    }
    return joined;
}

Report installReport(std::span<const InstallOutcome> outcomes, std::string_view version)
{
    const std::string installed = installedNames(outcomes);
    std::size_t failed = 0;
    for (const InstallOutcome& outcome : outcomes)
        failed += outcome.error ? 1 : 0;

    if (failed == 0) {
        const std::string_view open = outcomes.size() == 1 ? outcomes[0].editor->shortName : "any of them";
        std::string text = "\U0001F389 Success!\n\nQuillVane AI Extension v";
        text.append(version).append(" has been successfully installed into ").append(installed);
        text.append("!\n\nYou can now open ").append(open);
        text.append(" to use the AST Reachability Slicer, zero-token Mermaid visualizer, and local MCP server.");
        return {"QuillVane AI Setup", text, false};
    }

    if (installed.empty() && failed == 1)
        for (const InstallOutcome& outcome : outcomes)
            if (outcome.error)
                return {"QuillVane AI Setup Error", failureText(outcome, *outcome.error), true};
    std::string text;
    if (!installed.empty())
        text.append("QuillVane AI Extension v").append(version).append(" was installed into ").append(installed + ".");
    // The gap goes in only when text already holds something, so with nothing installed the first
    // failure opens the message.
    for (const InstallOutcome& outcome : outcomes)
        if (outcome.error)
            text.append(text.empty() ? "" : "\n\n").append(trimmed(failureText(outcome, *outcome.error)));
    return {"QuillVane AI Setup Error", text, true};
}
