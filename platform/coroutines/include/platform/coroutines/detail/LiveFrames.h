#pragma once
// Counts coroutine frames of this runtime that exist, so tests can prove that none outlives its work.
#include <atomic>

namespace platform::coroutines::detail {

inline std::atomic<long> liveFrameCount{0};

struct LiveFrame {
    LiveFrame() { liveFrameCount.fetch_add(1, std::memory_order_relaxed); }
    LiveFrame(const LiveFrame&) = delete;
    LiveFrame& operator=(const LiveFrame&) = delete;
    ~LiveFrame() { liveFrameCount.fetch_sub(1, std::memory_order_relaxed); }
};

}  // namespace platform::coroutines::detail
