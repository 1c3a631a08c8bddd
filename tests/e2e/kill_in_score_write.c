// SPDX-License-Identifier: GPL-3.0-or-later
/* tests/e2e/kill_in_score_write.c: preloaded into the game by an end-to-end test. When the
   game writes the new score table, half the bytes go out and then the process is killed, as if
   the power failed in the middle of the write. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

ssize_t write(int fd, const void* data, size_t size) {
    static ssize_t (*real_write)(int, const void*, size_t);
    if (!real_write) real_write = (ssize_t (*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    char link[64];
    char target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t length = readlink(link, target, sizeof target - 1);
    if (length > 0) {
        target[length] = '\0';
        if (strstr(target, "Kolvane3000.hi") != NULL && size > 1) {
            real_write(fd, data, size / 2);
            kill(getpid(), SIGKILL);
        }
    }
    return real_write(fd, data, size);
}
