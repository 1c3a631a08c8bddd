// SPDX-License-Identifier: GPL-3.0-or-later
// tests/base/test_file_permissions.cpp: the settings and score files as an unprivileged player
// sees them (the tests run as root, for whom every file is writable: each case runs in a child
// process that has given up root). A file the player made read-only is never replaced, its
// record goes to the per-user directory instead; a symbolic link stays a link and its target is
// replaced in the target's own directory.
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "base/settings.h"
#include "test_settings_file_fixture.h"

namespace {

class FilePermissions : public FilesTest {
protected:
    // Runs `body` in a child as the user nobody (or as the current user when that is not root);
    // the child reports each failed check on stderr and exits 1.
    void run_unprivileged(const std::function<void()>& body) {
        uid_t uid = getuid();
        gid_t gid = getgid();
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            uid = nobody->pw_uid;
            gid = nobody->pw_gid;
            ASSERT_EQ(chown(root.c_str(), uid, gid), 0);
            ASSERT_EQ(chown(work.c_str(), uid, gid), 0);
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 ||
                                   setresuid(uid, uid, uid) != 0)) {
                std::fprintf(stderr, "could not give up root\n");
                _exit(2);
            }
            failed = false;
            body();
            _exit(failed ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "see the failed checks above";
    }

    static inline bool failed = false;
    static void check(bool ok, const char* what, const char* name) {
        if (ok) return;
        std::fprintf(stderr, "FAILED (%s): %s\n", name, what);
        failed = true;
    }
    static bool is_link(const std::string& path) {
        struct stat info;
        return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    }
    static mode_t mode_of(const std::string& path) {
        struct stat info;
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
};

// One of the two files: its name, a record to put there, and how to change it and save.
struct FileKind {
    const char* name;
    size_t size;
    std::function<std::vector<unsigned char>()> on_disk;   // what a save of the memory writes
    std::function<void()> change_and_save;
};

std::vector<unsigned char> settings_on_disk() {
    const auto* p = reinterpret_cast<const unsigned char*>(&settings);
    return std::vector<unsigned char>(p, p + sizeof settings);
}
std::vector<unsigned char> scores_on_disk() {
    std::vector<unsigned char> bytes(SCORE_FILE_BYTES);
    std::memcpy(bytes.data(), score_table, bytes.size());
    scramble_score_bytes(bytes.data(), bytes.size());
    return bytes;
}
const FileKind KINDS[] = {
    {SETTINGS_FILE_NAME, sizeof(Settings), settings_on_disk, [] {
         settings.music_volume = 7;
         save_settings();
     }},
    {SCORE_FILE_NAME, SCORE_FILE_BYTES, scores_on_disk, [] {
         score_table[0].score = 123456;
         save_score_table();
     }},
};

enum class Place { READ_ONLY_FILE, LINK, LINK_TO_READ_ONLY_FILE, DANGLING_LINK };
struct PlaceCase {
    const char* name;
    Place place;
    bool target_written;   // else the record goes to the per-user directory
};
const PlaceCase PLACES[] = {
    {"a read-only file", Place::READ_ONLY_FILE, false},
    {"a link to a file in another directory", Place::LINK, true},
    {"a link to a read-only file", Place::LINK_TO_READ_ONLY_FILE, false},
    {"a link to a file not made yet", Place::DANGLING_LINK, true},
};

TEST_F(FilePermissions, ReadOnlyFilesAreKeptAndLinksFollowed) {
    run_unprivileged([this] {
        for (const FileKind& kind : KINDS) {
            for (const PlaceCase& c : PLACES) {
                const std::string label = std::string(kind.name) + " as " + c.name;
                const char* what = label.c_str();
                // A fresh tree for each case: the current directory and another one for targets.
                const std::string here = root + "/" + std::to_string(&c - PLACES) + kind.name;
                const std::string elsewhere = here + "-elsewhere";
                check(mkdir(here.c_str(), 0755) == 0 && mkdir(elsewhere.c_str(), 0755) == 0, "mkdir", what);
                check(chdir(here.c_str()) == 0, "chdir", what);
                setenv("XDG_DATA_HOME", (here + "-data").c_str(), 1);
                const std::string per_user = here + "-data/kolvane3000/" + kind.name;

                // The record the player left: the defaults with one change of their own.
                set_default_settings();
                set_default_score_table();
                settings.sfx_volume = 99;
                score_table[9].score = 777;
                const std::vector<unsigned char> players = kind.on_disk();
                const std::string target = c.place == Place::READ_ONLY_FILE ? here + "/" + kind.name
                                                                             : elsewhere + "/" + kind.name;
                if (c.place != Place::DANGLING_LINK) write_bytes(target, players.data(), players.size());
                if (c.place == Place::READ_ONLY_FILE || c.place == Place::LINK_TO_READ_ONLY_FILE)
                    check(chmod(target.c_str(), 0444) == 0, "chmod", what);
                if (c.place != Place::READ_ONLY_FILE) {
                    const std::string relative = "../" + std::string(std::strrchr(elsewhere.c_str(), '/') + 1) + "/" + kind.name;
                    check(symlink(relative.c_str(), kind.name) == 0, "symlink", what);
                }

                set_default_settings();
                set_default_score_table();
                load_settings_and_scores();
                if (c.place != Place::DANGLING_LINK) {
                    check(settings.sfx_volume == 99 || kind.size != sizeof(Settings), "the player's settings are read", what);
                    check(score_table[9].score == 777 || kind.size == sizeof(Settings), "the player's table is read", what);
                }
                kind.change_and_save();
                const std::vector<unsigned char> saved = kind.on_disk();

                if (c.place != Place::READ_ONLY_FILE) check(is_link(kind.name), "the link is still a link", what);
                if (c.target_written) {
                    check(read_bytes(target) == saved, "the target holds the saved record", what);
                    check(!exists(per_user), "nothing in the per-user directory", what);
                    check(mode_of(target) == 0644, "the target keeps its mode", what);
                } else {
                    check(read_bytes(target) == players, "the read-only file is untouched", what);
                    check(mode_of(target) == 0444, "the read-only file stays read-only", what);
                    check(read_bytes(per_user) == saved, "the per-user directory has the record", what);
                }
                // No temporary file left beside the target or the link.
                for (const std::string& dir : {here, elsewhere}) {
                    for (const std::string& entry : entries_in(dir))
                        check(entry.find(".cfg.") == std::string::npos && entry.find(".hi.") == std::string::npos,
                              "no temporary file left", what);
                }
            }
        }
    });
}

}  // namespace
