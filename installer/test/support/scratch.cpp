/*
 * Gives tests real files to work on through plain Win32 calls. A ScratchDir derives a folder path,
 * clears it and creates it, then deletes the whole tree in its destructor. The writing and copying
 * helpers go through makeDirs first, so callers need not prepare parent folders. Error messages
 * pass through narrow because the exceptions carry UTF-8 text.
 */
#include "scratch.h"

#include <windows.h>

#include <stdexcept>

ScratchDir::ScratchDir(const std::wstring& name)
{
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    // GetTempPathW ends its result with a backslash, so the folder name follows directly. Process
    // id and tick count keep parallel and repeated runs apart.
    path_ = std::wstring(temp) + L"qv-" + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64());
    removeTree(path_);
    makeDirs(path_);
}

ScratchDir::~ScratchDir() { removeTree(path_); }

void makeDirs(const std::wstring& path)
{
    // Index 3 skips the drive root: "C:\a\b" creates "C:\a" at i = 4 and the full path at i = 6.
    // Failures for folders that already exist are ignored.
    for (std::size_t i = 3; i <= path.size(); ++i)
        if (i == path.size() || path[i] == L'\\')
            CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    if (!(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY))
        throw std::runtime_error("cannot create folder " + narrow(path));
}

void writeFile(const std::wstring& path, const std::string& content)
{
    makeDirs(path.substr(0, path.rfind(L'\\')));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create " + narrow(path));
    DWORD written;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

std::string readFile(const std::wstring& path)
{
    // Sharing for writing lets a file be read while another process still has it open for writing.
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + narrow(path));
    std::string content;
    char buffer[65536];
    DWORD n;
    // A successful read of zero bytes marks the end of the file.
    while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0)
        content.append(buffer, n);
    CloseHandle(file);
    return content;
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void copyFile(const std::wstring& from, const std::wstring& to)
{
    makeDirs(to.substr(0, to.rfind(L'\\')));
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE))
        throw std::runtime_error("cannot copy " + narrow(from) + " to " + narrow(to));
}

void removeTree(const std::wstring& path)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring child = path + L"\\" + name;
            // DeleteFileW refuses read-only files, so the attributes are reset first. The
            // directory test below uses the copy in entry, which the reset does not change.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(child);
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(find, &entry));
        // The search handle must be closed before RemoveDirectoryW, since it keeps the folder
        // open.
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

std::vector<std::wstring> folderEntries(const std::wstring& path)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

bool waitForEntry(const std::wstring& path, int timeoutSeconds)
{
    // Twenty polls of 50 ms make one second, so a timeout of 2 gives 40 polls.
    for (int waited = 0; waited < timeoutSeconds * 20; ++waited) {
        if (exists(path))
            return true;
        Sleep(50);
    }
    // Catches an entry that came during the last sleep, and gives a timeout of 0 one check.
    return exists(path);
}

std::wstring hostPath(const std::string& unixPath)
{
    // "/tmp/a" becomes "Z:\tmp\a".
    std::wstring path = L"Z:" + widen(unixPath);
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

std::string narrow(const std::wstring& text)
{
    // The first call only measures. With an explicit length no terminating NUL is counted; empty
    // text measures 0 and yields an empty string.
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring widen(const std::string& text)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}
