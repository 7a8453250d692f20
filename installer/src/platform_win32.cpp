#include "platform_win32.h"

#include <windows.h>

#include "utf.h"

namespace {

// Owns one kernel handle; `Invalid` is the failure value of the call that
// made it (INVALID_HANDLE_VALUE for CreateFileW, null for most others).
template <HANDLE (*Invalid)()> class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != Invalid(); }
    HANDLE* put() { return &h_; }
    // Closes now, reporting CloseHandle's result.
    bool reset()
    {
        bool ok = true;
        if (*this)
            ok = CloseHandle(h_);
        h_ = Invalid();
        return ok;
    }

  private:
    HANDLE h_ = Invalid();
};

HANDLE nullHandle() { return nullptr; }
HANDLE invalidHandle() { return INVALID_HANDLE_VALUE; }
using KernelHandle = Handle<nullHandle>;
using FileHandle = Handle<invalidHandle>;

std::wstring wide(const std::string& text) { return toUtf16(text).value_or(L""); }

// GetFileInformationByHandle on the entry; `flags` decides whether a final
// link is followed.
std::optional<BY_HANDLE_FILE_INFORMATION> fileInformation(const std::string& path, DWORD flags)
{
    std::optional<std::wstring> name = toUtf16(path);
    if (!name)
        return std::nullopt;
    FileHandle file(CreateFileW(name->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!file || !GetFileInformationByHandle(file.get(), &info))
        return std::nullopt;
    return info;
}

// A buffer-filling call that answers with the length it needs.
template <typename Call> std::wstring growingBuffer(Call call)
{
    std::wstring buffer(MAX_PATH + 1, L'\0');
    for (;;) {
        DWORD n = call(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(n);
    }
}

// Reads the pipe to its end into the result; runs on its own thread.
struct Drain {
    Platform* platform;
    HANDLE pipe;
    ProcessRun* result;
};

DWORD WINAPI drainPipe(void* context)
{
    auto& drain = *static_cast<Drain*>(context);
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(drain.pipe, buffer, sizeof buffer, &n, nullptr)) {
            const DWORD code = GetLastError();
            if (code != ERROR_BROKEN_PIPE) // every writer has closed: the end
                drain.result->readError = callError("ReadFile", systemReason(*drain.platform, code));
            return 0;
        }
        drain.result->output.append(buffer, n);
    }
}

using GetTempPath2WFn = DWORD(WINAPI*)(DWORD, LPWSTR);
using MessageBoxWFn = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);

} // namespace

void loadDllsFromSystemFolderOnly()
{
    // Without this, a LoadLibrary by us or by a system DLL on our behalf
    // looks in the program's folder first, where a web page may have dropped
    // a DLL of the same name.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

std::optional<std::string> Win32Platform::lookupEnv(const std::string& name)
{
    const std::wstring wname = wide(name);
    // An empty value and a missing variable both read as 0; only the error
    // code tells them apart, and only the first call can return 0.
    SetLastError(ERROR_SUCCESS);
    const std::wstring value =
        growingBuffer([&](wchar_t* b, DWORD n) { return GetEnvironmentVariableW(wname.c_str(), b, n); });
    if (value.empty() && GetLastError() == ERROR_ENVVAR_NOT_FOUND)
        return std::nullopt;
    return toUtf8(value);
}

std::vector<std::string> Win32Platform::environment()
{
    std::vector<std::string> entries;
    wchar_t* block = GetEnvironmentStringsW();
    if (!block)
        return entries;
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1)
        entries.push_back(toUtf8(p));
    FreeEnvironmentStringsW(block);
    return entries;
}

std::optional<bool> Win32Platform::isDirectory(const std::string& path)
{
    std::optional<BY_HANDLE_FILE_INFORMATION> info = fileInformation(path, 0);
    if (!info)
        return std::nullopt;
    return (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<FileIdentity> Win32Platform::fileIdentity(const std::string& path)
{
    std::optional<BY_HANDLE_FILE_INFORMATION> info = fileInformation(path, FILE_FLAG_OPEN_REPARSE_POINT);
    if (!info)
        return std::nullopt;
    return FileIdentity{info->dwVolumeSerialNumber, (std::uint64_t{info->nFileIndexHigh} << 32) | info->nFileIndexLow};
}

std::string Win32Platform::tempDirectory()
{
    // GetTempPath2W (Windows 11, later 10 updates) keeps SYSTEM's files
    // private; older systems and Wine 8 only have GetTempPathW.
    auto getTempPath = reinterpret_cast<GetTempPath2WFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W")));
    if (!getTempPath)
        getTempPath = GetTempPathW;
    std::wstring dir = growingBuffer([&](wchar_t* b, DWORD n) { return getTempPath(n, b); });
    const bool driveRoot = dir.size() == 3 && dir[1] == L':' && dir[2] == L'\\';
    if (!driveRoot && !dir.empty() && dir.back() == L'\\')
        dir.pop_back();
    return toUtf8(dir);
}

std::string Win32Platform::systemDirectory()
{
    return toUtf8(growingBuffer([](wchar_t* b, DWORD n) { return GetSystemDirectoryW(b, n); }));
}

MutexLock Win32Platform::lockMutex(const std::string& name, std::uint32_t waitMilliseconds)
{
    mutex_ = CreateMutexW(nullptr, FALSE, wide(name).c_str());
    if (!mutex_) {
        const DWORD code = GetLastError();
        return {false, pathError("CreateMutexW", name, systemReason(*this, code))};
    }
    const DWORD waited = WaitForSingleObject(mutex_, waitMilliseconds);
    const DWORD code = GetLastError();
    // WAIT_ABANDONED: the holder ended without releasing it, and it is ours.
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED)
        return {true, std::nullopt};
    CloseHandle(mutex_);
    mutex_ = nullptr;
    if (waited == WAIT_TIMEOUT)
        return {false, std::nullopt};
    return {false, callError("WaitForSingleObject", systemReason(*this, code))};
}

void Win32Platform::unlockMutex()
{
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
    mutex_ = nullptr;
}

std::optional<Error> Win32Platform::writeFile(const std::string& path, std::span<const unsigned char> data)
{
    const std::optional<std::wstring> name = toUtf16(path);
    if (!name)
        return pathError("open", path, systemReason(*this, ERROR_INVALID_NAME));
    FileHandle file(CreateFileW(name->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD code = GetLastError();
        // Windows refuses a directory as "access denied"; say what it is.
        const DWORD attributes = GetFileAttributesW(name->c_str());
        if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return pathError("open", path, "is a directory");
        return pathError("open", path, systemReason(*this, code));
    }
    while (!data.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.get(), data.data(), chunk, &written, nullptr)) {
            const DWORD code = GetLastError();
            return pathError("write", path, systemReason(*this, code));
        }
        data = data.subspan(written);
    }
    if (!file.reset()) {
        const DWORD code = GetLastError();
        return pathError("close", path, systemReason(*this, code));
    }
    return std::nullopt;
}

void Win32Platform::removeFile(const std::string& path)
{
    if (std::optional<std::wstring> name = toUtf16(path))
        DeleteFileW(name->c_str());
}

FileRead Win32Platform::readFile(const std::string& path, std::size_t limit)
{
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened: only
    // files are read.
    FileHandle file(CreateFileW(wide(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    bool ok = file && GetFileSizeEx(file.get(), &size);
    DWORD code = GetLastError();
    // Read to the end, whatever the size said: one byte past the limit tells
    // a file that is too large, or has grown past it meanwhile.
    std::string bytes;
    std::size_t got = 0;
    if (ok && static_cast<unsigned long long>(size.QuadPart) <= limit) {
        bytes.resize(limit + 1);
        for (DWORD n = 1; ok && n && got < bytes.size(); got += n) {
            ok = ReadFile(file.get(), bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &n, nullptr);
            code = GetLastError(); // n is 0 after a failure
        }
    }
    if (ok && got <= limit && got < bytes.size()) {
        bytes.resize(got);
        return {bytes, std::nullopt};
    }
    return {"", pathError(file ? "read" : "open", path, ok ? "larger than the limit" : systemReason(*this, code))};
}

std::vector<std::string> Win32Platform::subfolders(const std::string& path)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileExW(wide(path + "\\*").c_str(), FindExInfoBasic, &entry, FindExSearchLimitToDirectories,
                                   nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        // The search limit is only a hint to the file system: check.
        const std::wstring_view name = entry.cFileName;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..")
            names.push_back(toUtf8(name));
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

std::optional<std::uint64_t> Win32Platform::modifiedTime(const std::string& path)
{
    std::optional<BY_HANDLE_FILE_INFORMATION> info = fileInformation(path, 0);
    if (!info)
        return std::nullopt;
    return (std::uint64_t{info->ftLastWriteTime.dwHighDateTime} << 32) | info->ftLastWriteTime.dwLowDateTime;
}

ProcessRun Win32Platform::run(const std::wstring& applicationName, const std::wstring& commandLine,
                              const std::wstring& environmentBlock, std::uint32_t limitMilliseconds)
{
    ProcessRun result;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    FileHandle input(
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr));
    if (!input) {
        result.startError = GetLastError();
        return result;
    }
    // Both pipe ends start out private; only the child's end is made
    // inheritable, and the handle list below keeps it from any other child.
    KernelHandle readEnd, writeEnd;
    if (!CreatePipe(readEnd.put(), writeEnd.put(), nullptr, 0) ||
        !SetHandleInformation(writeEnd.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
        result.startError = GetLastError();
        return result;
    }

    // The three standard handles are two distinct ones (stdout and stderr
    // share the pipe); a handle listed twice makes CreateProcessW fail.
    HANDLE inherited[] = {input.get(), writeEnd.get()};
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<unsigned char> listBuffer(listSize);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listBuffer.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &listSize)) {
        result.startError = GetLastError();
        return result;
    }
    struct ListGuard {
        LPPROC_THREAD_ATTRIBUTE_LIST list;
        ~ListGuard() { DeleteProcThreadAttributeList(list); }
    } listGuard{list};
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, static_cast<void*>(inherited),
                                   sizeof inherited, nullptr, nullptr)) {
        result.startError = GetLastError();
        return result;
    }

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdInput = input.get();
    startup.StartupInfo.hStdOutput = writeEnd.get();
    startup.StartupInfo.hStdError = writeEnd.get();
    startup.lpAttributeList = list;

    // A job holds the launcher and everything it starts, so that a run past
    // the limit can be ended whole: a script launcher's editor, or a helper
    // that keeps the output pipe open, would otherwise keep us waiting. The
    // child starts suspended so that it is in the job before it can start
    // anything. The job is not set to kill on close: what a launcher leaves
    // running on purpose (an editor window) outlives a run that finished.
    KernelHandle job(CreateJobObjectW(nullptr, nullptr));
    std::wstring line = commandLine; // CreateProcessW may write into it
    PROCESS_INFORMATION info{};
    const BOOL started =
        CreateProcessW(applicationName.c_str(), line.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | (job ? CREATE_SUSPENDED : 0),
                       const_cast<wchar_t*>(environmentBlock.c_str()), nullptr, &startup.StartupInfo, &info);
    const DWORD startCode = GetLastError();
    // Our copy of the write end must go now, or the read never sees the end.
    writeEnd.reset();
    input.reset();
    if (!started) {
        result.startError = startCode;
        return result;
    }
    KernelHandle process(info.hProcess), thread(info.hThread);
    // Nested jobs need Windows 8; where this process's own job forbids one,
    // the limit ends the launcher alone.
    if (job && !AssignProcessToJobObject(job.get(), process.get()))
        job.reset();
    ResumeThread(thread.get());
    thread.reset();

    // The child (and whoever inherited its output) may write more than the
    // pipe holds, so the output is drained while we wait.
    Drain drain{this, readEnd.get(), &result};
    KernelHandle drainThread(CreateThread(nullptr, 0, drainPipe, &drain, 0, nullptr));
    if (!drainThread)
        drainPipe(&drain); // no second thread: reading to the end first is as good

    // One limit for the whole run: the exit and the end of the output.
    HANDLE ends[] = {process.get(), drainThread.get()};
    const DWORD waited = WaitForMultipleObjects(drainThread ? 2 : 1, ends, TRUE, limitMilliseconds);
    if (waited == WAIT_TIMEOUT) {
        result.timedOut = true;
    } else if (waited == WAIT_FAILED) {
        const DWORD code = GetLastError();
        result.waitError = callError("WaitForMultipleObjects", systemReason(*this, code));
    } else if (DWORD exitCode; !GetExitCodeProcess(process.get(), &exitCode)) {
        const DWORD code = GetLastError();
        result.waitError = callError("GetExitCodeProcess", systemReason(*this, code));
    } else {
        result.exitCode = exitCode;
    }
    if (result.timedOut) {
        // Ending every holder of the pipe ends the read. Without a job a
        // grandchild may still hold it: the read is then cancelled.
        if (job)
            TerminateJobObject(job.get(), 1);
        else
            TerminateProcess(process.get(), 1);
        if (drainThread && WaitForSingleObject(drainThread.get(), 5000) == WAIT_TIMEOUT)
            CancelSynchronousIo(drainThread.get());
    }
    if (drainThread)
        WaitForSingleObject(drainThread.get(), INFINITE);
    return result;
}

std::string Win32Platform::fromOemCodePage(std::string_view bytes)
{
    const UINT codePage = GetOEMCP();
    const int size = static_cast<int>(bytes.size());
    const char* data = bytes.data(); // the length goes with it: no terminator is read
    const int n = MultiByteToWideChar(codePage, 0, data, size, nullptr, 0);
    std::wstring text(n, L'\0');
    if (n == 0 || !MultiByteToWideChar(codePage, 0, data, size, text.data(), n))
        return std::string(bytes); // shown with U+FFFD for what is not UTF-8
    return toUtf8(text);
}

std::optional<std::string> Win32Platform::systemMessage(std::uint32_t errorCode)
{
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER;
    wchar_t* text = nullptr;
    auto format = [&](DWORD language) {
        return FormatMessageW(flags, nullptr, errorCode, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    };
    DWORD n = format(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (n == 0)
        n = format(0);
    if (n == 0)
        return std::nullopt;
    std::string message = toUtf8(std::wstring_view(text, n));
    LocalFree(text);
    return message;
}

void Win32Platform::messageBox(const std::wstring* text, const std::wstring* caption, std::uint32_t type)
{
    // Found at run time: the program imports nothing from user32.
    HMODULE user32 = LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!user32)
        return;
    auto messageBoxW = reinterpret_cast<MessageBoxWFn>(reinterpret_cast<void*>(GetProcAddress(user32, "MessageBoxW")));
    if (!messageBoxW)
        return;
    messageBoxW(nullptr, text ? text->c_str() : nullptr, caption ? caption->c_str() : nullptr, type);
}
