/*
 * Holds a fixed, ordered vector of objects, where entries may be null; it is read by count, by
 * index or as a whole, and compares element by element.
 */
#pragma once
// An immutable ordered list of objects.
#include <memory>
#include <vector>

#include "platform/foundation/NSObject.h"

namespace platform::foundation {

class NSArray : public NSObject {
public:
    // Defaults to an empty list; the vector passed in is moved into the object.
    explicit NSArray(std::vector<id> objects = {}) : objects_(std::move(objects)) {}
    static std::shared_ptr<NSArray> arrayWithArray(std::vector<id> objects);

    std::size_t count() const { return objects_.size(); }
    // Throws std::out_of_range past the end.
    const id& objectAtIndex(std::size_t index) const { return objects_.at(index); }
    const std::vector<id>& objects() const { return objects_; }

    std::string description() const override;
    bool isEqual(const NSObject& other) const override;

private:
    std::vector<id> objects_;
};

}  // namespace platform::foundation
