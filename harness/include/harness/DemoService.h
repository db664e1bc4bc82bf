#pragma once
// The local demo service run as a child program on a loopback port, with a certificate made for it
// on the spot, and the requests it has received so far. Everything lives in a scratch folder removed
// at the end.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness/Subprocess.h"
#include "support/Certificate.h"

namespace harness {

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
    // Waits, at most a minute, until it serves. `slowImage` is how long the home page's slow image is
    // held back; none means the service's own default.
    DemoService(const std::string& binary, unsigned port,
                std::optional<std::chrono::milliseconds> slowImage = std::nullopt);
    DemoService(const DemoService&) = delete;
    DemoService& operator=(const DemoService&) = delete;

    bool serving() const { return serving_; }
    const std::string& failure() const { return failure_; }  // why it does not serve
    std::filesystem::path certificatePath() const { return scratch() / "cert.pem"; }
    const std::filesystem::path& scratch() const { return scratch_.path(); }

    // From now on nothing is held back, and what is held goes at once.
    void stopHoldingBack() const;

    std::vector<ServiceRequest> requests() const;
    // The first request for `path`, once it has arrived within `timeout`.
    std::optional<ServiceRequest> waitForRequest(const std::string& path, std::chrono::milliseconds timeout) const;

private:
    support::TemporaryFolder scratch_;
    // Declared after the folder, so the service ends before its folder goes.
    std::unique_ptr<Subprocess> process_;
    bool serving_ = false;
    std::string failure_;
};

}  // namespace harness
