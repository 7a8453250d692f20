// The real Win32 platform with an environment of the test's choosing, for
// searches over real temporary trees.
#pragma once

#include <map>

#include "platform_win32.h"

// Passes its calls on to a Win32Platform, with three exceptions: lookupEnv answers from env,
// environment returns an empty list, and messageBox does nothing.
class TreePlatform : public Platform {
  public:
    // To be filled before the search. Names are compared exactly, unlike in Windows' own
    // environment, so "Path" does not answer for "PATH".
    std::map<std::string, std::string> env;

    // A variable with an empty value comes back as an empty string and not as nullopt, which keeps
    // it apart from an unset one.
    std::optional<std::string> lookupEnv(const std::string& name) override
    {
        auto it = env.find(name);
        return it == env.end() ? std::nullopt : std::optional(it->second);
    }
    // Stays empty even when env has entries, so the two must not be expected to agree.
    std::vector<std::string> environment() override { return {}; }
    std::optional<bool> isDirectory(const std::string& path) override { return real.isDirectory(path); }
    std::optional<FileIdentity> fileIdentity(const std::string& path) override { return real.fileIdentity(path); }
    std::string tempDirectory() override { return real.tempDirectory(); }
    std::string systemDirectory() override { return real.systemDirectory(); }
    MutexLock lockMutex(const std::string& name, std::uint32_t waitMilliseconds) override
    {
        return real.lockMutex(name, waitMilliseconds);
    }
    void unlockMutex() override { real.unlockMutex(); }
    std::optional<Error> writeFile(const std::string& path, std::span<const unsigned char> data) override
    {
        return real.writeFile(path, data);
    }
    void removeFile(const std::string& path) override { real.removeFile(path); }
    FileRead readFile(const std::string& path, std::size_t limit) override { return real.readFile(path, limit); }
    std::vector<std::string> subfolders(const std::string& path) override { return real.subfolders(path); }
    std::optional<std::uint64_t> modifiedTime(const std::string& path) override { return real.modifiedTime(path); }
    ProcessRun run(const std::wstring& application, const std::wstring& line, const std::wstring& block,
                   std::uint32_t limitMilliseconds) override
    {
        return real.run(application, line, block, limitMilliseconds);
    }
    std::string fromOemCodePage(std::string_view bytes) override { return real.fromOemCodePage(bytes); }
    std::optional<std::string> systemMessage(std::uint32_t code) override { return real.systemMessage(code); }
    // Shows nothing, since a modal box would hold up the test run until somebody closed it.
    void messageBox(const std::wstring*, const std::wstring*, std::uint32_t) override {}

  private:
    // One object takes all forwarded calls, so unlockMutex reaches the same one that lockMutex
    // used.
    Win32Platform real;
};
