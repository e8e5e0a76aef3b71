// measure REPORT PROGRAM [ARG ...]: runs the program (its output to
// /dev/null), waits for it and writes "ok seconds peak_MB" to REPORT.
//
// A separate small program because Linux counts in a child's peak resident
// memory (wait4's ru_maxrss) the memory of the process that started it, as
// it was when it started the child: the benchmark itself is too large to be
// that process.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: measure REPORT PROGRAM [ARG ...]\n");
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int status = 0;
    struct rusage usage = {};
    bool started = posix_spawn(&pid, argv[2], &actions, nullptr, argv + 2, environ) == 0;
    if (started) wait4(pid, &status, 0, &usage);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bool ok = started && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    FILE* f = std::fopen(argv[1], "w");
    if (!f) return 1;
    std::fprintf(f, "%d %.6f %.3f\n", ok ? 1 : 0, seconds, usage.ru_maxrss / 1024.0);  // kB on Linux
    return std::fclose(f) == 0 ? 0 : 1;
}
