/*
 * A counting gate on one mutex and one condition variable: acquire sleeps until its turn and takes
 * a slot, and release, owed once per acquire, returns it and wakes the sleepers.
 */
#include "compiler/WorkerSlots.h"

#include <algorithm>

namespace compiler {

// A count of 0 becomes 1, as otherwise acquire would wait forever.
WorkerSlots::WorkerSlots(unsigned count) : count_(std::max(1u, count)) {}

void WorkerSlots::acquire(bool first) {
    std::unique_lock lock(mutex_);
    if (first) ++firstWaiting_;
    ++waiting_;
    freed_.wait(lock, [&] { return busy_ < count_ && (first || firstWaiting_ == 0); });
    --waiting_;
    if (first) --firstWaiting_;
    busiest_ = std::max(busiest_, ++busy_);
}

void WorkerSlots::release() {
    {
        std::lock_guard lock(mutex_);
        --busy_;
    }
    // Wakes all waiters: a single wake-up could land on an ordinary worker that must keep waiting
    // while a first one sleeps on.
    freed_.notify_all();
}

unsigned WorkerSlots::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

unsigned WorkerSlots::busiest() const {
    std::lock_guard lock(mutex_);
    return busiest_;
}

} // namespace compiler
