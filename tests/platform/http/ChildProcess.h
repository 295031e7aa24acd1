/*
 * Runs a program as a child process so that a test can feed its standard input and collect what it
 * prints. The constructor makes three pipes and spawns the child on them; the members then share
 * the parent's pipe ends, the two text buffers and the exit code. Standard error can be awaited
 * while the child runs, but standard output is collected only by Wait. Once Wait has reaped the
 * child, the destructor has only descriptors left to close.
 */
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace zr::test {

// A program started with its standard streams on pipes; killed and reaped when destroyed if it
// is still running. Every wait is bounded.
class ChildProcess {
  public:
    // The first argument is the path of the program, used as it stands without a PATH search, so
    // the list must not be empty.
    ChildProcess(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& extraEnvironment = {}) {
        int in[2], out[2], err[2];
        // With close-on-exec the child keeps only the copies that dup2 puts on 0, 1 and 2. If it
        // also inherited the write end of its own input, it would never see the end of that input.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<char*> argv;
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        // The extra entries go first, so a lookup that scans from the front, as glibc's getenv
        // does, finds them before an inherited variable of the same name.
        std::vector<std::string> environment(extraEnvironment);
        for (char** variable = environ; *variable != nullptr; ++variable) {
            environment.emplace_back(*variable);
        }
        // Pointers are taken only after the list is complete, because a growing vector moves its
        // strings and would leave earlier pointers dangling.
        std::vector<char*> envp;
        for (auto& variable : environment) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
        const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        stderr_ = err[0];
        if (failed != 0) {
            throw std::runtime_error("cannot start " + arguments.front());
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        // An empty exitCode_ means the child has not been reaped, so its process id still belongs
        // to it.
        if (!exitCode_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        for (int fd : {stdin_, stdout_, stderr_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    // Works once per child: closing the pipe gives the child its end of input, and a later call
    // throws. An empty text just closes the input.
    void WriteInput(std::string_view text) {
        if (::write(stdin_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            throw std::runtime_error("write to the child failed");
        }
        ::close(stdin_);
        stdin_ = -1;
    }

    void Signal(int signal) const { ::kill(pid_, signal); }

    // Reads standard error until it holds text at or after from (returns true) or the wait passes.
    bool WaitForError(std::string_view text, std::chrono::milliseconds wait, std::size_t from = 0) {
        // The buffer is searched before each read, so text that arrived earlier succeeds at once,
        // and text split over two reads is still found.
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (error_.find(text, from) == std::string::npos) {
            if (!ReadSome(stderr_, error_, deadline)) {
                return false;
            }
        }
        return true;
    }

    // Waits for the exit, reading both outputs to their end; -1 when it did not exit in time or
    // ended by a signal.
    int Wait(std::chrono::milliseconds wait) {
        // Both outputs and the exit share this one deadline.
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (ReadSome(stdout_, output_, deadline)) {
        }
        while (ReadSome(stderr_, error_, deadline)) {
        }
        for (;;) {
            int status = 0;
            // The child is polled before the deadline is looked at, so even a wait of zero notices
            // one that has already exited.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // A death by signal is stored as -1 too, which tells the destructor that the child
                // is gone.
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return *exitCode_;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return -1;
            }
            ::usleep(10000);
        }
    }

    const std::string& Output() const { return output_; }
    const std::string& Error() const { return error_; }

  private:
    // Appends what arrives on fd; false at its end or when the deadline passes.
    static bool ReadSome(int fd, std::string& into,
                         std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast drops fractions, so less than a millisecond counts as passed. A negative value
        // must not reach poll, which would wait without limit.
        if (left.count() <= 0) {
            return false;
        }
        pollfd poll{fd, POLLIN, 0};
        if (::poll(&poll, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char chunk[4096];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) {
            return false;
        }
        into.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1, stderr_ = -1;
    std::string output_, error_;
    // Stays empty after a Wait that timed out, so the destructor still kills the child.
    std::optional<int> exitCode_;
};

}  // namespace zr::test
