/*
 * Captures a program's window over Xlib. windowOf scans the root window's direct children and
 * keeps the viewable ones whose _NET_WM_PID property matches. It takes the largest of these by
 * area and copies its pixels into an Image as 0xRRGGBB, scaling each channel mask to eight bits.
 * The constructor installs a process-wide error handler that ignores X errors, so a window
 * vanishing mid-read gives an empty result instead of ending the program. save writes an Image as
 * a binary PPM.
 */
#include "ScreenCapture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fstream>
#include <stdexcept>

namespace webview::e2e {
namespace {

std::optional<pid_t> windowPid(Display* display, Window window) {
    // With only_if_exists set, an atom that no client has interned comes back as None, and then no
    // window can carry the property.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) return std::nullopt;
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    // Asks for a single 32-bit CARDINAL item; any other type or format is rejected below.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                           &data) != Success)
        return std::nullopt;
    std::optional<pid_t> pid;
    // Xlib hands format-32 data back as an array of long, so the value is read through unsigned
    // long, not a 32-bit type.
    if (data && count == 1 && format == 32) pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

// Scales a channel of `mask` to eight bits, whatever the visual's depth.
uint32_t channel(unsigned long pixel, unsigned long mask) {
    // A visual without this channel contributes zero.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long maximum = mask >> shift;
    // Example: red mask 0xF800 gives shift 11 and maximum 31, so a raw value of 31 becomes 255 and
    // 16 becomes 131.
    return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / maximum);
}

// A window may go between finding it and reading it; Xlib's default would end the whole test then.
int ignoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

void Image::save(const std::filesystem::path& file) const {
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    for (uint32_t pixel : pixels) {
        // Bytes go out as red, green, blue, the order PPM expects.
        const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
        out.write(rgb, 3);
    }
}

ScreenCapture::ScreenCapture(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (!display_) throw std::runtime_error("cannot read the screen of X display " + display);
    XSetErrorHandler(ignoreError);
}

ScreenCapture::~ScreenCapture() { XCloseDisplay(display_); }

std::optional<Image> ScreenCapture::windowOf(pid_t pid) {
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    // Only top-level children of the root are searched; nested windows are never considered.
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return std::nullopt;
    Window best = None;
    long bestArea = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        if (windowPid(display_, children[i]) != pid) continue;
        const long area = static_cast<long>(attributes.width) * attributes.height;
        // Ties keep the first window found.
        if (area > bestArea) best = children[i], bestArea = area;
    }
    if (children) XFree(children);
    if (best == None) return std::nullopt;

    XWindowAttributes attributes;
    // Attributes are read again for the chosen window to size the capture.
    XGetWindowAttributes(display_, best, &attributes);
    XImage* shot = XGetImage(display_, best, 0, 0, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!shot) return std::nullopt;
    Image image{attributes.width, attributes.height, {}};
    image.pixels.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            image.pixels.push_back(channel(pixel, shot->red_mask) << 16 | channel(pixel, shot->green_mask) << 8 |
                                   channel(pixel, shot->blue_mask));
        }
    XDestroyImage(shot);
    return image;
}

}  // namespace webview::e2e
