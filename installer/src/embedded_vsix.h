// The extension package, assembled into the image from the package file.
#pragma once

#include <span>

extern "C" const unsigned char embeddedVsix[];
extern "C" const unsigned char embeddedVsixEnd[];

inline std::span<const unsigned char> embeddedPackage() { return {embeddedVsix, embeddedVsixEnd}; }
