#include "harness/PrivateNamespaces.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "harness/Subprocess.h"

namespace harness {
namespace {

constexpr const char* kInsideVariable = "WEBVIEW_PRIVATE_NAMESPACES";

std::string lastError() { return std::strerror(errno); }

bool writeFile(const char* path, const std::string& text, std::string& whyNot) {
    const int file = open(path, O_WRONLY | O_CLOEXEC);
    const bool written = file >= 0 && write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (!written) whyNot = std::string("cannot write ") + path + ": " + lastError();
    if (file >= 0) close(file);
    return written;
}

bool bringLoopbackUp(std::string& whyNot) {
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = probe >= 0 && ioctl(probe, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ioctl(probe, SIOCSIFFLAGS, &request) == 0);
    if (!up) whyNot = "cannot bring up the private loopback: " + lastError();
    if (probe >= 0) close(probe);
    return up;
}

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const auto end = std::min(folders.find(':', start), folders.size());
        const auto candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// The folders right under /tmp or /run that hold the folder this program works in or the program
// itself (a checkout there, say), which the fresh /tmp and /run would hide.
std::set<std::string> foldersToKeep() {
    std::set<std::string> kept;
    for (const auto& path : {std::filesystem::current_path(), std::filesystem::read_symlink("/proc/self/exe")})
        for (const std::filesystem::path fresh : {"/tmp", "/run"}) {
            const auto inside = path.lexically_relative(fresh);
            if (!inside.empty() && *inside.begin() != ".." && *inside.begin() != ".")
                kept.insert((fresh / *inside.begin()).string());
        }
    return kept;
}

// Fresh /dev, /tmp and /run, but for the folders kept, a process namespace whose first process dies
// with its parent, and a user namespace of its own, which unprivileged mounts need. The network
// namespace is the one this process is already in.
std::vector<std::string> sandboxArguments(const std::string& bwrap) {
    std::vector<std::string> arguments = {
        bwrap,
        "--unshare-user", "--unshare-pid", "--unshare-ipc", "--die-with-parent",
        "--dev-bind", "/", "/",
        "--dev", "/dev", "--proc", "/proc", "--tmpfs", "/tmp", "--tmpfs", "/run",
        "--dir", "/tmp/home", "--perms", "0700", "--dir", "/run/user",
        "--setenv", kInsideVariable, "1",
        "--setenv", "TMPDIR", "/tmp", "--setenv", "HOME", "/tmp/home", "--setenv", "XDG_RUNTIME_DIR", "/run/user",
        "--unsetenv", "XDG_DATA_HOME", "--unsetenv", "XDG_CACHE_HOME", "--unsetenv", "XDG_CONFIG_HOME",
        "--unsetenv", "DISPLAY", "--unsetenv", "WAYLAND_DISPLAY", "--unsetenv", "XAUTHORITY",
        "--unsetenv", "DBUS_SESSION_BUS_ADDRESS"};
    for (const auto& folder : foldersToKeep()) arguments.insert(arguments.end(), {"--bind", folder, folder});
    arguments.insert(arguments.end(), {"--chdir", std::filesystem::current_path().string()});
    return arguments;
}

// The start of the command line that runs a program in those namespaces, once bwrap has shown
// that it can make them here; empty, with the reason, where it cannot.
std::vector<std::string> sandboxCommand(std::string& whyNot) {
    const std::string bwrap = findProgram("bwrap");
    if (bwrap.empty()) {
        whyNot = "bubblewrap (bwrap) is not installed";
        return {};
    }
    auto arguments = sandboxArguments(bwrap);
    auto trialArguments = arguments;
    trialArguments.insert(trialArguments.end(), {"--", "true"});
    Subprocess trial({.argv = trialArguments});
    // Generous, as a machine under load may be slow to start it: too short a wait skips the tests.
    if (trial.waitForExit(std::chrono::minutes(1)) != 0) {
        whyNot = "bwrap cannot make private mount and process namespaces here (its message is above)";
        return {};
    }
    return arguments;
}

}  // namespace

bool insidePrivateNamespaces() { return std::getenv(kInsideVariable) != nullptr; }

bool enterPrivateNetwork(std::string& whyNot) {
    const auto uid = std::to_string(geteuid());
    const auto gid = std::to_string(getegid());
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        const bool refused = errno == EPERM || errno == ENOSPC || errno == EINVAL;
        whyNot = "cannot make private user and network namespaces: " + lastError() +
                 (refused ? " (user namespaces are turned off or used up here)" : "");
        return false;
    }
    // Inside, this process keeps its own ids, and holds every capability over its new network.
    return (writeFile("/proc/self/setgroups", "deny", whyNot) &&
            writeFile("/proc/self/uid_map", uid + " " + uid + " 1", whyNot) &&
            writeFile("/proc/self/gid_map", gid + " " + gid + " 1", whyNot) && bringLoopbackUp(whyNot) &&
            writeFile("/proc/sys/net/ipv4/ip_unprivileged_port_start", "443", whyNot));
}

std::string restartInPrivateNamespaces(char** argv) {
    std::string whyNot;
    if (!enterPrivateNetwork(whyNot)) return whyNot;
    auto arguments = sandboxCommand(whyNot);
    if (arguments.empty()) return whyNot;
    // An unprivileged user's capabilities over the new namespaces end with this exec.
    arguments.push_back("--");
    arguments.push_back(std::filesystem::read_symlink("/proc/self/exe").string());
    for (char** argument = argv + 1; *argument; ++argument) arguments.emplace_back(*argument);
    std::vector<char*> pointers;
    for (auto& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    execv(pointers.front(), pointers.data());
    return "cannot run " + arguments.front() + ": " + lastError();
}

std::vector<std::string> withPrivateSystemLog(const std::string& systemLog, const std::vector<std::string>& argv,
                                              std::string& whyNot) {
    auto arguments = sandboxCommand(whyNot);
    if (arguments.empty()) return {};
    // After the fresh /dev is made; bwrap takes the socket from the machine's view, /tmp included.
    arguments.insert(arguments.end(), {"--bind", systemLog, "/dev/log", "--"});
    arguments.insert(arguments.end(), argv.begin(), argv.end());
    return arguments;
}

}  // namespace harness
