/*
 * Checks how environmentBlock turns UTF-8 "NAME=value" entries into a wide, NUL-separated block.
 * The entries helper splits the block again so that expectations read as lists, in block order.
 */
#include <gtest/gtest.h>

#include "envblock.h"

namespace {

// Entries of a block, for readable comparisons.
std::vector<std::wstring> entries(const std::wstring& block)
{
    std::vector<std::wstring> out;
    // Stops at the empty entry that ends the block; otherwise i jumps past the next NUL.
    for (std::size_t i = 0; i < block.size() && block[i] != L'\0'; i = block.find(L'\0', i) + 1)
        out.push_back(block.substr(i, block.find(L'\0', i) - i));
    return out;
}

TEST(EnvironmentBlock, LastOfCaseInsensitiveDuplicatesWins)
{
    const std::wstring block =
        environmentBlock({"Path=C:\\a", "SystemRoot=C:\\Windows", "X=1", "PATH=C:\\b", "x=2"}, "unused");
    // A survivor stands where its last duplicate stood, so PATH follows SystemRoot although Path
    // came first.
    EXPECT_EQ(entries(block), (std::vector<std::wstring>{L"SystemRoot=C:\\Windows", L"PATH=C:\\b", L"x=2"}));
    EXPECT_EQ(block.substr(block.size() - 2), std::wstring(L"\0\0", 2));
}

TEST(EnvironmentBlock, AddsSystemRootWhenMissing)
{
    EXPECT_EQ(entries(environmentBlock({"A=1"}, "C:\\Windows")),
              (std::vector<std::wstring>{L"A=1", L"SYSTEMROOT=C:\\Windows"}));
}

TEST(EnvironmentBlock, DriveVariablesKeepTheirLeadingEquals)
{
    EXPECT_EQ(entries(environmentBlock({"=C:=C:\\x", "=D:=D:\\y", "=C:=C:\\z", "SYSTEMROOT=s"}, "")),
              (std::vector<std::wstring>{L"=D:=D:\\y", L"=C:=C:\\z", L"SYSTEMROOT=s"}));
}

TEST(EnvironmentBlock, CarriesUnicodeAndLoneSurrogates)
{
    // The bytes ED A0 80 are the three-byte form of the lone surrogate D800, which strict UTF-8
    // would reject.
    EXPECT_EQ(entries(environmentBlock({"N=Zo\xC3\xAB\xED\xA0\x80", "SYSTEMROOT=s"}, "")),
              (std::vector<std::wstring>{std::wstring(L"N=Zo\u00eb\xD800"), L"SYSTEMROOT=s"}));
}

} // namespace
