/*
 * Gives NSObject identity-based defaults: the description shows the object's address, and the hash
 * is that address hashed.
 */
#include "platform/foundation/NSObject.h"

#include <functional>
#include <sstream>

namespace platform::foundation {

std::string NSObject::description() const {
    std::ostringstream text;
    text << "<NSObject: " << static_cast<const void*>(this) << ">";
    return text.str();
}

std::size_t NSObject::hash() const { return std::hash<const void*>{}(this); }

}  // namespace platform::foundation
