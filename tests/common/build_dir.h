// SPDX-License-Identifier: GPL-3.0-or-later
// tests/common/build_dir.h: the build directory, found at run time from the test program's own
// path (the test programs are built at its top), so no compile command names a checkout's
// directory and a compiler cache serves clones in other places.
#pragma once
#include <string>
#include <unistd.h>

namespace testpaths {

inline std::string build_dir() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    const std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string(slash == 0 ? "/" : ".") : exe.substr(0, slash);
}

}  // namespace testpaths
