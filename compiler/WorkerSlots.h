#pragma once

#include <condition_variable>
#include <mutex>

namespace compiler {

// The cores a compile may use: at most `count` of its workers run at once,
// whatever their work (compressing files, indexing pages), so `--jobs N`
// means N busy threads however many are waiting. A worker that others wait
// for (one that frees memory, say) asks first and is let in first.
class WorkerSlots {
public:
    explicit WorkerSlots(unsigned count);

    void acquire(bool first = false);
    void release();
    // The most workers that ran at once so far.
    unsigned busiest() const;
    // Workers waiting for a slot now.
    unsigned waiting() const;

    // Holds a slot for its lifetime.
    class Held {
    public:
        explicit Held(WorkerSlots* slots, bool first = false) : slots_(slots) {
            if (slots_) slots_->acquire(first);
        }
        ~Held() {
            if (slots_) slots_->release();
        }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        WorkerSlots* slots_;
    };

private:
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    unsigned count_, busy_ = 0, busiest_ = 0, waiting_ = 0, firstWaiting_ = 0;
};

} // namespace compiler
