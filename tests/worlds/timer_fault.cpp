// Loaded into the program by the fault tests (LD_PRELOAD): the kernel's timers fail it, as a
// kernel that refuses them would.
//
//     QORVELIN_TIMER_FAULT=arm:N    the Nth call that arms a timer fails (EINVAL)
//     QORVELIN_TIMER_FAULT=read:N   every read of a timer's expiry from the Nth on fails (EIO)

#include <dlfcn.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

struct Fault {
    bool arm = false;
    long nth = 0;
};

Fault Asked() {
    const char* asked = std::getenv("QORVELIN_TIMER_FAULT");
    Fault fault;
    if (asked != nullptr) {
        fault.arm = std::strncmp(asked, "arm:", 4) == 0;
        const char* colon = std::strchr(asked, ':');
        fault.nth = colon != nullptr ? std::strtol(colon + 1, nullptr, 10) : 0;
    }
    return fault;
}

const Fault kFault = Asked();
std::atomic<long> calls{0};
// The program's timers, by their descriptors.
std::array<std::atomic<int>, 16> timers{};

bool IsTimer(int descriptor) {
    return std::any_of(timers.begin(), timers.end(), [descriptor](const std::atomic<int>& timer) {
        return timer.load() == descriptor + 1;
    });
}

template <typename Function>
Function* Next(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The C library's declarations name their parameters with reserved names.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" {

int timerfd_create(int clock, int flags) {
    const int descriptor = Next<int(int, int)>("timerfd_create")(clock, flags);
    for (std::atomic<int>& timer : timers) {
        int free = 0;
        if (descriptor >= 0 && timer.compare_exchange_strong(free, descriptor + 1)) {
            break;
        }
    }
    return descriptor;
}

int timerfd_settime(int descriptor, int flags, const itimerspec* value, itimerspec* old) {
    const bool arms =
        value != nullptr && (value->it_value.tv_sec != 0 || value->it_value.tv_nsec != 0);
    if (kFault.arm && arms && ++calls == kFault.nth) {
        errno = EINVAL;
        return -1;
    }
    return Next<int(int, int, const itimerspec*, itimerspec*)>("timerfd_settime")(descriptor, flags,
                                                                                  value, old);
}

ssize_t read(int descriptor, void* buffer, size_t size) {
    if (!kFault.arm && kFault.nth > 0 && IsTimer(descriptor) && ++calls >= kFault.nth) {
        errno = EIO;
        return -1;
    }
    return Next<ssize_t(int, void*, size_t)>("read")(descriptor, buffer, size);
}

}  // extern "C"
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
