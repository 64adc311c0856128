#pragma once

#include <cassert>
#include <exception>
#include <utility>

#include "stage/coroutine.h"

// A part of the show that waits: a step, a text effect, the key wait. It is a coroutine that
// starts when it is awaited (a step: when the stage starts it), suspends whenever it awaits its
// stage, and goes back to its awaiter when it ends; what it throws, its awaiter throws on.
//
// A task owns its coroutine. Destroying a task that has not ended destroys the coroutine where
// it waits, with every task it awaits: that is how a show that is to end stops.
class [[nodiscard]] ShowTask {
  public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    ShowTask() = default;
    ShowTask(ShowTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    ShowTask& operator=(ShowTask&& other) noexcept {
        if (this != &other) {
            ShowTask gone(std::move(*this));
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ShowTask(const ShowTask&) = delete;
    ShowTask& operator=(const ShowTask&) = delete;
    ~ShowTask() {
        if (handle_) {
            handle_.destroy();
        }
    }

    // Awaiting a task runs it; the awaiter goes on once it has ended: at once when it ends
    // without waiting, otherwise when the stage has resumed it and it has ended then. (Neither
    // Emscripten's clang 14 nor a browser without WebAssembly's tail calls can hand one
    // coroutine straight on to the next, so each goes back to who resumed it.)
    bool await_ready() const noexcept { return false; }
    bool await_suspend(coro::coroutine_handle<> awaiter) {
        assert(handle_ && "an empty task is awaited");
        promise_type& promise = handle_.promise();
        promise.awaiter = awaiter;
        promise.starting = true;
        handle_.resume();
        promise.starting = false;
        return !handle_.done();
    }
    void await_resume() const { RethrowIfFailed(); }

    // For the stage, which starts a step itself: where the task begins.
    coro::coroutine_handle<> Start() const { return handle_; }
    bool Ended() const { return !handle_ || handle_.done(); }
    // Once it has ended: throws what the task threw, if it threw.
    void RethrowIfFailed() const {
        if (handle_ && handle_.promise().error) {
            std::rethrow_exception(handle_.promise().error);
        }
    }

    struct promise_type {
        ShowTask get_return_object() { return ShowTask(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        // An ended task that was waiting when it was awaited sends its awaiter on.
        struct BackToTheAwaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(Handle ended) const noexcept {
                const promise_type& promise = ended.promise();
                if (coro::coroutine_handle<> next = promise.awaiter; next && !promise.starting) {
                    next.resume();
                }
            }
            void await_resume() const noexcept {}
        };
        BackToTheAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        coro::coroutine_handle<> awaiter;
        bool starting = false;  // while the awaiter starts it
        std::exception_ptr error;
    };

  private:
    explicit ShowTask(Handle handle) : handle_(handle) {}

    Handle handle_;
};
