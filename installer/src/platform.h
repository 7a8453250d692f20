// What the setup logic needs from the operating system. Texts are UTF-8;
// the implementation converts at the boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"

struct FileIdentity {
    std::uint32_t volumeSerial;
    std::uint64_t fileIndex;
    bool operator==(const FileIdentity&) const = default;
};

// What became of a child process. Start, wait and read failures are kept
// apart so that the caller can word them.
struct ProcessRun {
    std::optional<std::uint32_t> startError; // system error code of the failed start
    std::optional<Error> waitError;          // "call: reason"
    std::uint32_t exitCode = 0;
    std::optional<Error> readError; // "call: reason"
    std::string output;             // stdout and stderr, in the order written
    bool timedOut = false;          // ended, with all it started, at the time limit
};

// A whole small file, or why not.
struct FileRead {
    std::string bytes;
    std::optional<Error> error; // "op path: reason"; bytes are then empty
};

// What became of waiting for a named mutex: taken, still held by another
// process when the wait ran out (neither field set), or failed.
struct MutexLock {
    bool taken = false;
    std::optional<Error> error; // "call: reason" or "call name: reason"
};

class Platform {
  public:
    virtual ~Platform() = default;

    // nullopt when the variable does not exist; an empty value exists.
    virtual std::optional<std::string> lookupEnv(const std::string& name) = 0;
    // All entries "NAME=value" of this process's environment.
    virtual std::vector<std::string> environment() = 0;

    // File status, following links: nullopt when there is no such entry.
    virtual std::optional<bool> isDirectory(const std::string& path) = 0;
    // Volume serial and file index, the final link not followed.
    virtual std::optional<FileIdentity> fileIdentity(const std::string& path) = 0;

    // The user's temporary folder without a trailing `\` (unless a drive
    // root); empty when the system gives none.
    virtual std::string tempDirectory() = 0;
    // Folder holding the system's programs, such as cmd.exe.
    virtual std::string systemDirectory() = 0;

    // Waits up to `waitMilliseconds` until the named mutex of this session
    // is this process's; one left abandoned by a holder that was killed is
    // taken too.
    virtual MutexLock lockMutex(const std::string& name, std::uint32_t waitMilliseconds) = 0;
    // Releases the mutex that lockMutex took.
    virtual void unlockMutex() = 0;

    // Create or truncate, write all bytes, close; the first failure is
    // reported. Others may read the file meanwhile, not write or delete it.
    virtual std::optional<Error> writeFile(const std::string& path, std::span<const unsigned char> data) = 0;
    virtual void removeFile(const std::string& path) = 0;
    // The file's bytes when it is a file of at most `limit` bytes; a larger
    // one is an error and is not read.
    virtual FileRead readFile(const std::string& path, std::size_t limit) = 0;
    // The names of the folders directly inside `path`, in no particular
    // order; none when it cannot be listed.
    virtual std::vector<std::string> subfolders(const std::string& path) = 0;
    // Last write time of an entry (FILETIME units), following links; nullopt
    // when there is no such entry.
    virtual std::optional<std::uint64_t> modifiedTime(const std::string& path) = 0;

    // Start applicationName with commandLine and the UTF-16 environment
    // block, hidden, stdin from NUL, stdout and stderr into one pipe; wait
    // until it has exited and the pipe has reached its end, or until
    // `limitMilliseconds` have passed, when it and every process it started
    // are ended (timedOut) and the output read so far is kept.
    virtual ProcessRun run(const std::wstring& applicationName, const std::wstring& commandLine,
                           const std::wstring& environmentBlock, std::uint32_t limitMilliseconds) = 0;

    // Text in the OEM code page (GetOEMCP) as UTF-8.
    virtual std::string fromOemCodePage(std::string_view bytes) = 0;

    // FormatMessageW's text for a system error code (en-US, else the default
    // language), unchanged; nullopt when the system has none.
    virtual std::optional<std::string> systemMessage(std::uint32_t errorCode) = 0;

    // MessageBoxW from the system folder's user32.dll, looked up on each
    // call; a null text or caption is passed as a null pointer.
    virtual void messageBox(const std::wstring* text, const std::wstring* caption, std::uint32_t type) = 0;
};

// The system's reason text for an error code, as error messages carry it.
inline std::string systemReason(Platform& platform, std::uint32_t code)
{
    return reasonText(platform.systemMessage(code), code);
}
