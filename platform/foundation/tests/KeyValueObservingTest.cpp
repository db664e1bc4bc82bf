/*
 * Tests key-value observing through a Subject that announces changes and an Observer that appends
 * each notification to a shared log. The tests check which registrations fire, and with what
 * object, context and change dictionary. They also check the order in which repeated registrations
 * are removed, errors for removing what was never added, observers released while registered, and
 * an observer removing itself while being notified.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Foundation.h"

namespace platform::foundation {
namespace {

class Subject : public NSObject {
public:
    // Lets a test fire a change for any key path with any value, nil included.
    void announce(const std::string& keyPath, const id& value) { didChangeValueForKey(keyPath, value); }
};

struct Notification {
    std::string keyPath;
    id object;
    std::shared_ptr<NSDictionary> change;
    void* context;
};

class Observer : public NSObject {
public:
    explicit Observer(std::vector<Notification>& log) : log_(log) {}
    void observeValueForKeyPath(const std::optional<std::string>& keyPath, const id& object,
                                const std::shared_ptr<NSDictionary>& change, void* context) override {
        // A key path given as nullopt is logged as "?".
        log_.push_back({keyPath.value_or("?"), object, change, context});
        // Runs after the entry is logged, so an observer that removes itself here still has this
        // notification recorded.
        if (onNotify) onNotify();
    }
    std::function<void()> onNotify;

private:
    // Borrowed from the fixture; several observers write into the same vector, so their
    // notifications appear in one combined order.
    std::vector<Notification>& log_;
};

class KeyValueObservingTest : public testing::Test {
protected:
    std::vector<Notification> log;
    std::shared_ptr<Subject> subject = std::make_shared<Subject>();
    std::shared_ptr<Observer> observer = std::make_shared<Observer>(log);
    // The two contexts serve only as distinct addresses to tell registrations apart.
    int contextA = 0;
    int contextB = 0;
};

TEST_F(KeyValueObservingTest, OnlyRegisteredKeyPathsNotifyWithTheNewValueUnderNew) {
    subject->addObserver(observer, "title", NSKeyValueObservingOptionNew, &contextA);
    EXPECT_TRUE(log.empty()) << "nothing at registration";

    // "URL" has no registration yet, so this announcement logs nothing.
    subject->announce("URL", NSString::stringWithString("https://x/"));
    subject->announce("title", NSString::stringWithString("Hello"));

    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].keyPath, "title");
    EXPECT_EQ(log[0].object, subject);
    EXPECT_EQ(log[0].context, &contextA);
    auto value = std::dynamic_pointer_cast<NSString>(log[0].change->objectForKey(NSKeyValueChangeNewKey));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->string(), "Hello");
    // Only the New option was given, so the dictionary has no "old" entry.
    EXPECT_EQ(log[0].change->objectForKey("old"), nullptr);
}

TEST_F(KeyValueObservingTest, NilIsAnnouncedAsNullAndWithoutNewOptionNoValueIsGiven) {
    subject->addObserver(observer, "title", NSKeyValueObservingOptionNew, nullptr);
    subject->addObserver(observer, "URL", 0, nullptr);
    subject->announce("title", nullptr);
    subject->announce("URL", NSString::stringWithString("https://x/"));

    ASSERT_EQ(log.size(), 2u);
    // A nil value is delivered as the shared NSNull, not as a missing entry.
    EXPECT_EQ(log[0].change->objectForKey(NSKeyValueChangeNewKey), NSNull::null());
    // With options 0 the new value is left out, but the change kind is still present.
    EXPECT_EQ(log[1].change->objectForKey(NSKeyValueChangeNewKey), nullptr);
    EXPECT_NE(log[1].change->objectForKey(NSKeyValueChangeKindKey), nullptr);
}

TEST_F(KeyValueObservingTest, EachRegistrationNotifiesAndRemovalTakesTheOldestFirst) {
    subject->addObserver(observer, "title", NSKeyValueObservingOptionNew, &contextA);
    subject->addObserver(observer, "title", NSKeyValueObservingOptionNew, &contextB);
    subject->announce("title", nullptr);
    ASSERT_EQ(log.size(), 2u);

    // Removes the contextA registration, the oldest of the two.
    subject->removeObserver(observer, "title");
    log.clear();
    subject->announce("title", nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].context, &contextB);

    subject->removeObserver(observer, "title");
    log.clear();
    subject->announce("title", nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(KeyValueObservingTest, RemovingAnUnregisteredObserverIsAnError) {
    subject->addObserver(observer, "title", NSKeyValueObservingOptionNew, nullptr);
    EXPECT_THROW(subject->removeObserver(observer, "URL"), std::invalid_argument);
    // A different observer on a registered key path also throws; removal matches on both the
    // observer and the path.
    EXPECT_THROW(subject->removeObserver(std::make_shared<Observer>(log), "title"), std::invalid_argument);
    EXPECT_NO_THROW(subject->removeObserver(observer, "title"));
}

TEST_F(KeyValueObservingTest, ReleasedObserverIsNotCalled) {
    std::weak_ptr<Observer> watch = observer;
    subject->addObserver(observer, "title", NSKeyValueObservingOptionNew, nullptr);
    observer.reset();
    // The subject holds its observers weakly, so dropping the last strong reference frees the
    // observer.
    ASSERT_TRUE(watch.expired()) << "the subject must not keep its observer alive";
    subject->announce("title", nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(KeyValueObservingTest, ObserverRemovingItselfMidNotificationDoesNotDisturbOthers) {
    auto second = std::make_shared<Observer>(log);
    subject->addObserver(observer, "title", NSKeyValueObservingOptionNew, &contextA);
    subject->addObserver(second, "title", NSKeyValueObservingOptionNew, &contextB);
    // Removal happens during the first announcement, while the notification pass is still running.
    observer->onNotify = [&] { subject->removeObserver(observer, "title"); };

    subject->announce("title", nullptr);
    subject->announce("title", nullptr);

    // Three entries: A then B from the first announcement, then only B from the second, so B was
    // still notified in the pass where A left.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].context, &contextA);
    EXPECT_EQ(log[1].context, &contextB);
    EXPECT_EQ(log[2].context, &contextB);
}

}  // namespace
}  // namespace platform::foundation
