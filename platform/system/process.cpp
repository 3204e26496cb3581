#include "platform/system/process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/system/signals.h"

extern char** environ;

namespace platform {
namespace {

// Writes as much of data as the reader takes; a reader that has gone away
// (EPIPE) ends the writing without an error.
void feed(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
}

ProgramExit wait_for(pid_t pid) {
    ProgramExit result;
    result.started = true;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            result.started = false;
            result.error = errno;
            return result;
        }
    }
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return result;
}

// Starts args[0], looked up in PATH, with the file actions given. The child
// starts with the default action for a broken pipe, whatever we ignore
// while feeding it. Returns 0 or the error.
int spawn(const std::vector<std::string>& args, const posix_spawn_file_actions_t& actions, pid_t& pid) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return error;
}

}  // namespace

ProgramExit run_with_input(const std::vector<std::string>& args, std::string_view input, int output_fd) {
    ProgramExit result;
    if (args.empty()) {
        result.error = EINVAL;
        return result;
    }
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        result.error = errno;
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    if (output_fd != 1) posix_spawn_file_actions_adddup2(&actions, output_fd, 1);
    pid_t pid = 0;
    const int spawn_error = spawn(args, actions, pid);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[0]);
    if (spawn_error != 0) {
        close(pipe_fds[1]);
        result.error = spawn_error;
        return result;
    }

    // A reader that ends early must not end us with SIGPIPE.
    {
        const BrokenPipeAsError quiet;
        feed(pipe_fds[1], input);
        close(pipe_fds[1]);
    }
    return wait_for(pid);
}

ProgramExit run_with_files(const std::vector<std::string>& args, const std::vector<int>& inherited, int output_fd) {
    ProgramExit result;
    if (args.empty()) {
        result.error = EINVAL;
        return result;
    }
    // Copies above the child's numbers first, so that moving one into place
    // cannot overwrite another still to be moved.
    std::vector<int> copies;
    for (int fd : inherited) {
        const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3 + static_cast<int>(inherited.size()) + 1);
        if (copy < 0) {
            result.error = errno;
            for (int c : copies) close(c);
            return result;
        }
        copies.push_back(copy);
    }
    int out = output_fd;
    if (output_fd != 1 && output_fd >= 3 && output_fd < 3 + static_cast<int>(inherited.size())) {
        out = fcntl(output_fd, F_DUPFD_CLOEXEC, 3 + static_cast<int>(inherited.size()) + 1);
        if (out < 0) {
            result.error = errno;
            for (int c : copies) close(c);
            return result;
        }
        copies.push_back(out);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out != 1) posix_spawn_file_actions_adddup2(&actions, out, 1);
    for (size_t i = 0; i < inherited.size(); ++i) {
        posix_spawn_file_actions_adddup2(&actions, copies[i], 3 + static_cast<int>(i));
    }
    pid_t pid = 0;
    const int spawn_error = spawn(args, actions, pid);
    posix_spawn_file_actions_destroy(&actions);
    for (int c : copies) close(c);
    if (spawn_error != 0) {
        result.error = spawn_error;
        return result;
    }
    return wait_for(pid);
}

}  // namespace platform
