/*
 * Starts the demo service as a child program with a certificate and key made in a scratch folder,
 * then polls its output file until it says it serves or ends. Requests are never kept in memory:
 * each call to requests() or waitForRequest parses the service's request log again, so callers see
 * whatever has been appended so far. stopHoldingBack signals the running service with SIGUSR1;
 * without a started process it does nothing.
 */
#include "harness/DemoService.h"

#include <signal.h>
#include <strings.h>

#include <exception>
#include <fstream>
#include <sstream>
#include <thread>


namespace harness {
namespace {

using Clock = std::chrono::steady_clock;

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream stream(file);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

}  // namespace

// Names compare without regard to case, and with duplicate headers the first one received wins.
std::optional<std::string> ServiceRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return std::nullopt;
}

std::optional<ServiceRequest> parseRequestLine(const std::string& line) {
    const std::string separator = " | ";
    auto end = line.find(separator);
    const std::string requestLine = line.substr(0, end);
    const auto space = requestLine.find(' ');
    if (space == std::string::npos) return std::nullopt;
    ServiceRequest request{requestLine.substr(0, space), requestLine.substr(space + 1), {}};
    while (end != std::string::npos) {
        const auto start = end + separator.size();
        end = line.find(separator, start);
        const std::string field = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const auto colon = field.find(": ");
        if (colon == std::string::npos) return std::nullopt;
        request.headers.emplace_back(field.substr(0, colon), field.substr(colon + 2));
    }
    return request;
}

DemoService::DemoService(const std::string& binary, unsigned port,
                         std::optional<std::chrono::milliseconds> slowImage)
    : scratch_("demo-service") {
    // A failed certificate leaves serving_ false, the reason in failure_, and no process started.
    try {
        support::makeSelfSignedCertificate(scratch());
    } catch (const std::exception& failure) {
        failure_ = std::string("could not make a certificate: ") + failure.what();
        return;
    }
    const auto output = scratch() / "service.out";
    std::vector<std::string> argv{binary,
                                  "--cert", certificatePath().string(),
                                  "--key", (scratch() / "key.pem").string(),
                                  "--port", std::to_string(port),
                                  "--log", (scratch() / "requests.log").string()};
    // Only a given delay is passed on, so otherwise the service picks its own.
    if (slowImage) argv.insert(argv.end(), {"--slow-ms", std::to_string(slowImage->count())});
    process_ = std::make_unique<Subprocess>(SpawnOptions{.argv = std::move(argv), .outputPath = output.string()});

    // Generous: on a loaded machine the service's start can take its time.
    const auto deadline = Clock::now() + std::chrono::minutes(1);
    while (Clock::now() < deadline) {
        const std::string said = contentsOf(output);
        // The whole output file is read again on each pass, and "serving" anywhere in it counts.
        if (said.find("serving") != std::string::npos) {
            serving_ = true;
            return;
        }
        // The 20 ms wait also paces the loop. Any ending counts, exit code 0 included, and the
        // output with its trailing newlines trimmed becomes the reason; empty output gives an
        // empty reason, as find_last_not_of returns npos and npos + 1 wraps to 0.
        if (process_->waitForExit(std::chrono::milliseconds(20))) {
            failure_ = "the demo service cannot serve on port " + std::to_string(port) + ": " +
                       said.substr(0, said.find_last_not_of('\n') + 1);
            return;
        }
    }
    failure_ = "the demo service did not start within a minute";
}

void DemoService::stopHoldingBack() const {
    if (process_) kill(process_->pid(), SIGUSR1);
}

// Reopens the log on every call; a missing log gives no requests and unparsable lines are skipped.
std::vector<ServiceRequest> DemoService::requests() const {
    std::vector<ServiceRequest> result;
    std::ifstream log(scratch() / "requests.log");
    for (std::string line; std::getline(log, line);)
        if (auto request = parseRequestLine(line)) result.push_back(std::move(*request));
    return result;
}

std::optional<ServiceRequest> DemoService::waitForRequest(const std::string& path,
                                                          std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    // The log is checked at least once even with a zero timeout, and the earliest matching request
    // in log order is returned.
    for (;;) {
        for (const auto& request : requests())
            if (request.path == path) return request;
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace harness
