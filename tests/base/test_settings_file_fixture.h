// SPDX-License-Identifier: GPL-3.0-or-later
// tests/base/test_settings_file_fixture.h: runs each file test in a fresh temporary working
// directory with the per-user data directory pointed into it.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/platform.h"

class FilesTest : public ::testing::Test {
protected:
    std::string old_cwd;
    std::string root;       // the temporary tree
    std::string work;       // the current directory of the test
    std::string data_home;  // $XDG_DATA_HOME

    void SetUp() override {
        message_boxes_enabled = false;
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
        old_cwd = buffer;
        char pattern[] = "/tmp/k3files.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        work = root + "/work";
        data_home = root + "/data";
        ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
        ASSERT_EQ(chdir(work.c_str()), 0);
        setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        unsetenv("DISPLAY");   // the desktop size falls back to 1024 x 768
    }
    void TearDown() override {
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        std::string command = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    std::string fallback(const char* name) const { return data_home + "/kolvane3000/" + name; }

    static std::vector<unsigned char> read_bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }
    static void write_bytes(const std::string& path, const void* data, size_t size) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    static bool is_directory(const std::string& path) {
        struct stat info;
        return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    static bool exists(const std::string& path) {
        struct stat info;
        return stat(path.c_str(), &info) == 0;
    }
    // Names in a directory, so a test can see that no temporary file was left behind.
    static std::vector<std::string> entries_in(const std::string& directory) {
        std::vector<std::string> names;
        DIR* dir = opendir(directory.c_str());
        if (!dir) return names;
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
        return names;
    }
};
