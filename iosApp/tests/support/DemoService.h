#pragma once
// The local demo service on a loopback port, with a certificate made for it on the spot, and the
// requests it has received so far. Everything lives in a scratch folder removed at the end.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Subprocess.h"

namespace webview::e2e {

struct ServiceRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order received

    std::optional<std::string> header(const std::string& name) const;
};

// Parses a line of the service's request log: "<method> <path> | <Header>: <value> | ...".
std::optional<ServiceRequest> parseRequestLine(const std::string& line);

class DemoService {
public:
    enum class Outcome { Serving, PortUnavailable, Failed };

    // Waits, at most ~10 s, until it serves. `slowImage` is how long the home page's slow image is held
    // back; none means the service's own default.
    DemoService(const std::string& binary, unsigned port,
                std::optional<std::chrono::milliseconds> slowImage = std::nullopt);
    DemoService(const DemoService&) = delete;
    DemoService& operator=(const DemoService&) = delete;
    ~DemoService();

    Outcome outcome() const { return outcome_; }
    const std::string& failure() const { return failure_; }  // why it does not serve
    std::filesystem::path certificatePath() const { return scratch_ / "cert.pem"; }
    const std::filesystem::path& scratch() const { return scratch_; }

    std::vector<ServiceRequest> requests() const;
    // The first request for `path`, once it has arrived within `timeout`.
    std::optional<ServiceRequest> waitForRequest(const std::string& path, std::chrono::milliseconds timeout) const;

private:
    std::filesystem::path scratch_;
    std::unique_ptr<Subprocess> process_;
    Outcome outcome_ = Outcome::Failed;
    std::string failure_;
};

}  // namespace webview::e2e
