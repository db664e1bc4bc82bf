#pragma once
// Reads what the X server shows: finds a program's top-level window and copies its pixels.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace webview::e2e {

// 0xRRGGBB pixels, row by row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    // Writes a binary PPM, for a person to look at when a check fails.
    void save(const std::filesystem::path& file) const;
};

class ScreenCapture {
public:
    explicit ScreenCapture(const std::string& display);  // throws std::runtime_error if it cannot connect
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;
    ~ScreenCapture();

    // The content of the largest mapped top-level window that `pid` owns, if it has one yet.
    std::optional<Image> windowOf(pid_t pid);

private:
    _XDisplay* display_;
};

}  // namespace webview::e2e
