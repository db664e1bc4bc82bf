/*
 * Looks up a URL's explicit port in a sorted table, but only for http and https URLs. Unparsable
 * URLs, other schemes and URLs without a port are never blocked.
 */
#include "BlockedPorts.h"

#include <algorithm>
#include <array>

#include <glib.h>

#include "platform/glib/Owned.h"

namespace platform::webkit::gtk {
namespace {

// Kept ascending for the binary search below. The size must match the entries, or zero-filled
// slots would break the order.
constexpr std::array<int, 83> blockedPorts = {
    0,    1,    7,    9,    11,   13,   15,   17,   19,   20,   21,   22,   23,   25,   37,   42,   43,
    53,   69,   77,   79,   87,   95,   101,  102,  103,  104,  109,  110,  111,  113,  115,  117,  119,
    123,  135,  137,  139,  143,  161,  179,  389,  427,  465,  512,  513,  514,  515,  526,  530,  531,
    532,  540,  548,  554,  556,  563,  587,  601,  636,  989,  990,  993,  995,  1719, 1720, 1723, 2049,
    3659, 4045, 4190, 5060, 5061, 6000, 6566, 6665, 6666, 6667, 6668, 6669, 6679, 6697, 10080};

}  // namespace

bool usesBlockedPort(const std::string& uri) {
    glib::Owned<GUri> parsed(g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr));
    if (!parsed) return false;
    const char* scheme = g_uri_get_scheme(parsed.get());
    if (g_ascii_strcasecmp(scheme, "http") != 0 && g_ascii_strcasecmp(scheme, "https") != 0) return false;
    // -1: no port given, the scheme's own applies.
    const int port = g_uri_get_port(parsed.get());
    return port >= 0 && std::binary_search(blockedPorts.begin(), blockedPorts.end(), port);
}

}  // namespace platform::webkit::gtk
