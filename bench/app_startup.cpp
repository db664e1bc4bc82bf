// The whole app's start-up against a bare WebKitGTK program that shows the same page: from process
// start to the first finished load, and the peak memory of the process with its web engine helpers.
// Both load the demo service's home page with its slow image served at once, so the time measures
// start-up and the load, not the service's delay; the time to the commit of the page is reported too.
// Runs alternate, each with fresh data folders.
//   app_startup_bench [rounds]
// The app's phases are read from its system log lines, so this program stands in for the log daemon.
// It runs in namespaces of its own, with a display of its own, as the app's end-to-end test does.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/DemoService.h"
#include "harness/PrivateDisplay.h"
#include "harness/PrivateNamespaces.h"
#include "harness/Subprocess.h"
#include "harness/SyslogListener.h"

namespace {

using namespace harness;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kStartUrl = "https://localhost/page/application-mobile";
// Time after the finished load for the page to be painted before the peaks are read.
constexpr auto kSettle = 1s;
constexpr auto kPhaseTimeout = 30s;

struct Sample {
    double commitSeconds = 0;
    double finishSeconds = 0;
    double mainMiB = 0;
    double helpersMiB = 0;
    double totalMiB() const { return mainMiB + helpersMiB; }
};

double secondsSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
}

// VmHWM of one process in MiB, 0 when it is gone.
double peakResidentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

std::map<pid_t, pid_t> parentsOfAllProcesses() {
    std::map<pid_t, pid_t> parents;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        // The command name in parentheses may hold spaces; the fields after it are plain.
        const auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 2));
        char state;
        pid_t parent;
        if (fields >> state >> parent) parents[std::stoi(name)] = parent;
    }
    return parents;
}

// The web engine's helper processes are children (through the sandbox launcher) of the program.
double descendantsPeakMiB(pid_t root) {
    const auto parents = parentsOfAllProcesses();
    double total = 0;
    for (const auto& [pid, parent] : parents) {
        for (pid_t ancestor = parent; ancestor > 1;) {
            if (ancestor == root) {
                total += peakResidentMiB(pid);
                break;
            }
            const auto up = parents.find(ancestor);
            ancestor = up == parents.end() ? 0 : up->second;
        }
    }
    return total;
}

class Runner {
public:
    Runner(DemoService& service, SyslogListener& log, std::string display, std::filesystem::path scratch)
        : service_(service), log_(log), display_(std::move(display)), scratch_(std::move(scratch)) {}

    std::optional<Sample> app() {
        log_.clear();
        const auto start = Clock::now();
        Subprocess process(options({APP_BINARY}, {{"WEBVIEW_DEV_TRUST_CERT", service_.certificatePath().string()},
                                                  {"WEBVIEW_DEV_TRUST_HOST", "localhost"}},
                                   false));
        auto line = [&](const char* message) {
            const auto fromApp = [&](const SyslogRecord& record) {
                return record.pid == process.pid() && record.message == message;
            };
            return log_.waitFor(fromApp, kPhaseTimeout);
        };
        const auto committed = line("didCommitNavigation");
        const auto finished = committed ? line("didFinishNavigation") : std::nullopt;
        if (!finished) return std::nullopt;
        return measure(process, start, committed->received, finished->received);
    }

    std::optional<Sample> bare() {
        const auto start = Clock::now();
        Subprocess process(
            options({BARE_WEBKIT_BINARY, kStartUrl, service_.certificatePath().string(), "localhost"}, {}, true));
        if (!process.waitForOutputLine("committed", kPhaseTimeout)) return std::nullopt;
        const auto committed = Clock::now();
        if (!process.waitForOutputLine("finished", kPhaseTimeout)) return std::nullopt;
        return measure(process, start, committed, Clock::now());
    }

private:
    // Each run starts as on a fresh machine: no cache, no stored data of an earlier run.
    SpawnOptions options(std::vector<std::string> argv, std::vector<std::pair<std::string, std::string>> environment,
                         bool readsOutput) {
        const auto home = scratch_ / ("run-" + std::to_string(++runs_));
        for (const char* folder : {"data", "cache", "config", "runtime"})
            std::filesystem::create_directories(home / folder);
        std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
        environment.insert(environment.end(), {{"XDG_DATA_HOME", (home / "data").string()},
                                               {"XDG_CACHE_HOME", (home / "cache").string()},
                                               {"XDG_CONFIG_HOME", (home / "config").string()},
                                               {"XDG_RUNTIME_DIR", (home / "runtime").string()},
                                               {"DISPLAY", display_},
                                               {"GDK_BACKEND", "x11"},
                                               {"GTK_A11Y", "none"}});
        return {.argv = std::move(argv),
                .environment = std::move(environment),
                .outputPath = (home / "output").string(),
                .pipeStandardOutput = readsOutput};
    }

    static Sample measure(Subprocess& process, Clock::time_point start, Clock::time_point committed,
                          Clock::time_point finished) {
        std::this_thread::sleep_for(kSettle);
        Sample sample{secondsSince(start, committed), secondsSince(start, finished), peakResidentMiB(process.pid()),
                      descendantsPeakMiB(process.pid())};
        process.stop();
        return sample;
    }

    DemoService& service_;
    SyslogListener& log_;
    std::string display_;
    std::filesystem::path scratch_;
    int runs_ = 0;
};

double median(std::vector<Sample> samples, const std::function<double(const Sample&)>& value) {
    std::vector<double> values;
    for (const auto& sample : samples) values.push_back(value(sample));
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void print(const char* who, int round, const Sample& sample) {
    std::printf("%-12s %5d %9.3f %9.3f %9.1f %9.1f %9.1f\n", who, round, sample.commitSeconds, sample.finishSeconds,
                sample.mainMiB, sample.helpersMiB, sample.totalMiB());
}

}  // namespace

int main(int argc, char** argv) {
    if (!insidePrivateNamespaces()) {
        const auto whyNot = restartInPrivateNamespaces(argv);
        std::printf("app_startup: skipped, the app and the demo service need namespaces of their own: %s\n",
                    whyNot.c_str());
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    SyslogListener log("/dev/log");
    DemoService service(DEMO_SERVICE_BINARY, 443, 0ms);
    if (!service.serving()) {
        std::printf("app_startup: %s\n", service.failure().c_str());
        return 1;
    }
    PrivateDisplay display((service.scratch() / "display.out").string());
    Runner runner(service, log, display.name(), service.scratch());

    std::printf("%-12s %5s %9s %9s %9s %9s %9s\n", "program", "round", "commit s", "finish s", "main MiB",
                "helpers", "total");
    std::vector<Sample> app, bare;
    for (int round = 1; round <= rounds; ++round) {
        const auto appSample = runner.app();
        const auto bareSample = runner.bare();
        if (!appSample || !bareSample) {
            std::printf("app_startup: round %d: %s reached no finished load within 30 s\n", round,
                        appSample ? "bare_webkit" : "the app");
            return 1;
        }
        print("iosApp", round, *appSample);
        print("bare_webkit", round, *bareSample);
        app.push_back(*appSample);
        bare.push_back(*bareSample);
    }

    const auto report = [&](const char* what, const std::function<double(const Sample&)>& value, const char* target) {
        const double ours = median(app, value);
        const double theirs = median(bare, value);
        std::printf("median %-22s app %9.3f  bare %9.3f  ratio %.3f%s\n", what, ours, theirs, ours / theirs, target);
    };
    report("time to commit (s)", [](const Sample& s) { return s.commitSeconds; }, "");
    report("time to finish (s)", [](const Sample& s) { return s.finishSeconds; }, "  (target <= 0.90)");
    report("main peak (MiB)", [](const Sample& s) { return s.mainMiB; }, "");
    report("helpers peak (MiB)", [](const Sample& s) { return s.helpersMiB; }, "");
    report("total peak (MiB)", [](const Sample& s) { return s.totalMiB(); }, "  (target <= 1.05)");
    return 0;
}
