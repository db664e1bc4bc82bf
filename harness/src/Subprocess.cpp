/*
 * Starts a child with posix_spawnp in a new process group whose id is the child's own pid, with
 * this process's environment plus overrides, and optionally its standard output on a pipe and its
 * output and errors appended to a file. waitForExit polls without reaping and caches the result;
 * readOutputLine buffers pipe bytes in pending_ and hands back whole lines; stop signals the whole
 * group, reaps the child and sets pid_ to -1, which marks an object with nothing left to stop, as
 * the destructor and moved-from objects rely on.
 */
#include "harness/Subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <system_error>
#include <thread>

extern char** environ;

namespace harness {
namespace {

using Clock = std::chrono::steady_clock;

// A map, so an override replaces an inherited variable of the same name (PATH=/bin with {"PATH",
// "/x"} gives "PATH=/x"), entries come out sorted by name, and entries without '=' are dropped.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : overrides) variables[name] = value;
    std::vector<std::string> result;
    for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
    return result;
}

// The pointers point into `texts`, which must stay alive and unresized while they are used; the
// final null ends the list as posix_spawn expects.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

Subprocess::Subprocess(const SpawnOptions& options) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 makes the child's pid its group id, so kill(-pid_) reaches the child and everything
    // it starts.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    int pipeEnds[2] = {-1, -1};
    if (options.pipeStandardOutput) {
        // Both ends are close-on-exec, so the child keeps only the copy that dup2 puts on standard
        // output, and the read end reaches no other child.
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    }
    if (!options.outputPath.empty()) {
        // With a pipe, standard output stays on the pipe and only errors go to the file.
        if (!options.pipeStandardOutput)
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.outputPath.c_str(),
                                             O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.outputPath.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
    }

    // Copied because pointersTo needs writable strings that live until the spawn.
    auto arguments = options.argv;
    auto environment = environmentWith(options.environment);
    auto argumentPointers = pointersTo(arguments);
    auto environmentPointers = pointersTo(environment);
    const int failure = posix_spawnp(&pid_, arguments.front().c_str(), &actions, &attributes,
                                    argumentPointers.data(), environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's write end must close so that reads see end-of-file once the child and its
    // descendants close theirs.
    if (pipeEnds[1] >= 0) close(pipeEnds[1]);
    if (failure != 0) {
        if (pipeEnds[0] >= 0) close(pipeEnds[0]);
        pid_ = -1;
        throw std::system_error(failure, std::generic_category(), "cannot start " + arguments.front());
    }
    outputPipe_ = pipeEnds[0];
}

// The moved-from object gets -1 for pid and pipe, so its destructor neither signals nor closes
// anything.
Subprocess::Subprocess(Subprocess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), outputPipe_(std::exchange(other.outputPipe_, -1)),
      pending_(std::move(other.pending_)), exitCode_(other.exitCode_) {}

Subprocess::~Subprocess() {
    stop();
    if (outputPipe_ >= 0) close(outputPipe_);
}

// The ended child is left unreaped, so its process group's id stays ours until stop() has
// signalled the group.
std::optional<int> Subprocess::waitForExit(std::chrono::milliseconds timeout) {
    // A cached exit code is returned without waiting, also after stop() has cleared pid_.
    if (pid_ < 0 || exitCode_) return exitCode_;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        siginfo_t info{};
        // WNOHANG polls and WNOWAIT leaves the child unreaped. A child killed by SIGTERM has
        // si_code CLD_KILLED and si_status 15, which gives -15.
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_) {
            exitCode_ = info.si_code == CLD_EXITED ? info.si_status : -info.si_status;
            return exitCode_;
        }
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A buffered line is handed out before any time check or read. A trailing fragment with no newline
// stays in pending_ and is never returned.
std::optional<std::string> Subprocess::readOutputLine(std::chrono::milliseconds timeout) {
    if (outputPipe_ < 0) return std::nullopt;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (const auto end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd ready{outputPipe_, POLLIN, 0};
        // A timeout or an interrupted poll loops back, which recomputes the time left and ends
        // once it reaches zero.
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t count = read(outputPipe_, buffer, sizeof buffer);
        // End-of-file or a read error gives none, even with time left.
        if (count <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<size_t>(count));
    }
}

bool Subprocess::waitForOutputLine(const std::string& line, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Clamped at zero, so a line already buffered is still found after the deadline. Lines
        // that do not match are consumed and gone.
        const auto next = readOutputLine(std::max(left, std::chrono::milliseconds(0)));
        if (!next) return false;
        if (*next == line) return true;
    }
}

void Subprocess::stop() {
    if (pid_ < 0) return;
    if (!exitCode_) {
        // A negative pid signals the whole group; the polite signal is skipped when the child is
        // already known to have ended.
        kill(-pid_, SIGTERM);
        waitForExit(std::chrono::seconds(5));
    }
    // Whatever of the group is left, helpers that outlived their parent included.
    kill(-pid_, SIGKILL);
    // Blocks until the child is reaped, which it can be once SIGKILL has reached it.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace harness
