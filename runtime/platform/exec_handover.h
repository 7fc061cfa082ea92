// Hand-over between the package's programs by exec: the block travels in a sealed memory
// file at a fixed descriptor number, readable only by the program that inherits it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rt {

// The descriptor number at which the next program finds the block.
constexpr int handOverDescriptor = 211;
// No block of the package comes near this; anything larger is not ours.
constexpr std::size_t maxHandOverBytes = std::size_t(1) << 20;

// The package's own program for `name`, matched without regard to case ("Menu" gives
// "menu"), or "" when the name is not one of them.
std::string packageProgramName(const std::string& name);

// The folder of the running executable, without a trailing '/'; "" when unknown.
std::string executableFolder();

// Replaces the running process by the named program of the package from `folder`, handing
// it `block`. Returns only on failure, with a short reason for the screen. The process is
// left as it was (every descriptor still open and usable).
std::string execPackageProgram(const std::string& folder, const std::string& name,
                               const std::vector<uint8_t>& block);

// Takes the block this process was started with and closes its descriptor. Empty when
// there is none or when the descriptor is not a sealed memory file of this user within the
// size limit. Call before anything else opens descriptors.
std::vector<uint8_t> takeHandOverBlock();

}  // namespace rt
