#pragma once
// Names the command-line tools take for files and folders. One that begins with "-" is a mistyped
// or unknown option: the tools refuse it with their usage instead of making a file or folder such
// as "--help" in the working folder.
#include <string_view>

inline bool LooksLikeOption(std::string_view arg) { return !arg.empty() && arg.front() == '-'; }
