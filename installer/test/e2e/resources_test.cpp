// What Windows reads from the program file itself: version, manifest, icon.
#include <gtest/gtest.h>

#include <windows.h>

#include "scratch.h"
#include "test_paths.h"

namespace {

// Maps the setup program as data, so its resources can be read without running any of its code.
// gtest builds a fixture object per test, so the mapping is loaded and freed around each one. A
// failed load leaves null, which the tests that use the image assert first.
class Resources : public ::testing::Test {
  protected:
    HMODULE image = LoadLibraryExW(hostPath(setupExePath).c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    void TearDown() override { FreeLibrary(image); }
};

// Looks the name up in a single string table of the version block. A missing entry gives an empty
// string, so the caller's comparison fails and shows which value was absent.
std::wstring versionString(const std::vector<char>& info, const wchar_t* name)
{
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
        return L"";
    return std::wstring(value, wcsnlen(value, length));
}

TEST_F(Resources, VersionNamesTheProduct)
{
    const std::wstring path = hostPath(setupExePath);
    // The size is 0 when the file has no version resource, which leaves the vector empty for the
    // next check.
    std::vector<char> info(GetFileVersionInfoSizeW(path.c_str(), nullptr));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::wstring version = widen(packageVersionText);
    // Each DWORD packs two 16-bit parts, high word first: 0x00010002 reads as "1.2". The package
    // version has three parts, so ".0" supplies the fourth.
    EXPECT_EQ(std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionMS)) +
                  L"." + std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
                  std::to_wstring(LOWORD(fixed->dwFileVersionLS)),
              version + L".0");
    EXPECT_EQ(versionString(info, L"FileVersion"), version + L".0");
    EXPECT_EQ(versionString(info, L"ProductVersion"), version);
    EXPECT_EQ(versionString(info, L"ProductName"), L"QuillVane AI");
    EXPECT_EQ(versionString(info, L"FileDescription"), L"QuillVane AI Setup");
}

TEST_F(Resources, ManifestAsksForWhatTheBoxNeeds)
{
    ASSERT_NE(image, nullptr);
    // Resource type 24 is RT_MANIFEST, and ID 1 is the manifest Windows applies when it starts a
    // program.
    HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr);
    const char* data = static_cast<const char*>(LockResource(LoadResource(image, found)));
    // Resource data has no terminating NUL, so the length must come from the resource itself.
    const std::string manifest(data, SizeofResource(image, found));
    for (const char* part : {"level=\"asInvoker\"", "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                             "PerMonitorV2", "true/pm", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

TEST_F(Resources, IconLoadsAtFullSize)
{
    ASSERT_NE(image, nullptr);
    auto* icon = static_cast<HICON>(LoadImageW(image, MAKEINTRESOURCEW(1), IMAGE_ICON, 256, 256, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap;
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, 256);
    EXPECT_EQ(bitmap.bmHeight, 256);
    // GetIconInfo creates new bitmaps that the caller owns, so both are deleted separately from
    // the icon.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
}

} // namespace
