#pragma once
// What every coroutine of this runtime carries: the job that may cancel it and the dispatcher that
// resumes it. A task shares the context of the coroutine awaiting it, so a dispatcher switch inside
// an awaited task holds for its awaiter too (the code really does run there afterwards).
#include <memory>

namespace platform::coroutines {

class Job;
class Dispatcher;

struct CoroutineContext {
    std::shared_ptr<Job> job;
    Dispatcher* dispatcher = nullptr;
};

}  // namespace platform::coroutines
