// Platform on Win32; the only file of the setup program that calls Windows.
#pragma once

#include "platform.h"

// Lets the process load DLLs from the system folder only, never from the
// program's own folder (often Downloads) or the current one.
void loadDllsFromSystemFolderOnly();

class Win32Platform final : public Platform {
  public:
    std::optional<std::string> lookupEnv(const std::string& name) override;
    std::vector<std::string> environment() override;
    std::optional<bool> isDirectory(const std::string& path) override;
    std::optional<FileIdentity> fileIdentity(const std::string& path) override;
    std::string tempDirectory() override;
    std::string systemDirectory() override;
    MutexLock lockMutex(const std::string& name, std::uint32_t waitMilliseconds) override;
    void unlockMutex() override;
    std::optional<Error> writeFile(const std::string& path, std::span<const unsigned char> data) override;
    void removeFile(const std::string& path) override;
    FileRead readFile(const std::string& path, std::size_t limit) override;
    std::vector<std::string> subfolders(const std::string& path) override;
    std::optional<std::uint64_t> modifiedTime(const std::string& path) override;
    ProcessRun run(const std::wstring& applicationName, const std::wstring& commandLine,
                   const std::wstring& environmentBlock, std::uint32_t limitMilliseconds) override;
    std::string fromOemCodePage(std::string_view bytes) override;
    std::optional<std::string> systemMessage(std::uint32_t errorCode) override;
    void messageBox(const std::wstring* text, const std::wstring* caption, std::uint32_t type) override;

  private:
    void* mutex_ = nullptr; // the HANDLE that lockMutex holds
};
