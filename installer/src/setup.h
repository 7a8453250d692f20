// The setup flow: find the launcher, write the package to the temporary
// folder, have each editor's launcher install it, tell the user, clean up.
#pragma once

#include <cstdint>
#include <span>

#include "platform.h"

// Runs the whole flow once, after any other run in the session has ended;
// when one is still running after a short wait, only says so. Every outcome
// ends in exactly one message box.
void runSetup(Platform& platform, std::span<const unsigned char> package);

// How long each launcher run may take before it is ended, in seconds.
extern const std::uint32_t launchLimitSeconds;
