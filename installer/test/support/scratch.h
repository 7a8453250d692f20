// Temporary folders and files for tests that use the real file system.
#pragma once

#include <string>
#include <vector>

// A fresh folder under the temporary directory, removed with its contents
// when the object goes.
class ScratchDir {
  public:
    explicit ScratchDir(const std::wstring& name);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::wstring& path() const { return path_; }
    // path() + "\" + relative
    std::wstring operator/(const std::wstring& relative) const { return path_ + L"\\" + relative; }

  private:
    std::wstring path_;
};

// Creates the folder and its missing parents.
void makeDirs(const std::wstring& path);
// Writes the file (parents created), replacing it.
void writeFile(const std::wstring& path, const std::string& content);
std::string readFile(const std::wstring& path);
bool exists(const std::wstring& path);
void copyFile(const std::wstring& from, const std::wstring& to);
void removeTree(const std::wstring& path);
// Names of the entries in a folder, "." and ".." left out.
std::vector<std::wstring> folderEntries(const std::wstring& path);
// Polls for the entry; false when it has not appeared within the time.
bool waitForEntry(const std::wstring& path, int timeoutSeconds);

// The Windows form of a host path: Wine maps drive Z: to the host's root.
std::wstring hostPath(const std::string& unixPath);

std::string narrow(const std::wstring& text);
std::wstring widen(const std::string& text);
