#pragma once
// The ports no web page may reach (the fetch standard's bad ports, the list WebKit applies). WebKit
// answers a load of one by replacing the page with an empty one, so the engine refuses such a load
// before WebKit sees it.
#include <string>

namespace platform::webkit::gtk {

// Whether `uri` is an http or https URL that names a blocked port.
bool usesBlockedPort(const std::string& uri);

}  // namespace platform::webkit::gtk
