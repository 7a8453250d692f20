// The environment handed to the launcher, as CreateProcessW's UTF-16 block.
#pragma once

#include <string>
#include <vector>

// Rules:
// - entries are "NAME=value"; a leading "=" belongs to the name ("=C:=C:\x");
// - a name that occurs twice (compared without regard to ASCII case) keeps
//   its last entry, at the place of that last entry;
// - without a SYSTEMROOT entry, "SYSTEMROOT=" + systemRoot is added, since
//   many Windows components fail to start without it;
// - each entry ends with NUL and the block with one more NUL; empty entries
//   and entries holding NUL are left out, as they would cut the block.
std::wstring environmentBlock(const std::vector<std::string>& entries, const std::string& systemRoot);
