// The one piece of the Parallel Patterns Library that the STL's <future> uses: std::async with
// launch::async runs its function as a Concurrency::task<void> and waits for it. MSVC's library
// runs the task on the Concurrency Runtime's thread pool; here each task has a thread of its own,
// which is what launch::async asks for.
#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace Concurrency {

enum task_status { not_complete, completed, canceled };

template <class Result> class task;

template <> class task<void> {
public:
    task() = default;

    // Blocks until the task's function has returned; any thread may wait, any number of times.
    task_status wait() const {
        if (!state_)
            return not_complete;
        std::lock_guard<std::mutex> lock(state_->joining);
        if (state_->thread.joinable())
            state_->thread.join();
        return completed;
    }

    template <class Function> friend task<void> create_task(Function&& function);

private:
    struct State {
        std::mutex joining;
        std::thread thread;
    };
    std::shared_ptr<State> state_;
};

template <class Function> task<void> create_task(Function&& function) {
    task<void> started;
    started.state_ = std::make_shared<task<void>::State>();
    started.state_->thread = std::thread(std::forward<Function>(function));
    return started;
}

} // namespace Concurrency

namespace concurrency = Concurrency;
