#pragma once

// The standard library's coroutine types, as `coro::`. GCC's library and newer libc++ have them
// in <coroutine>; the libc++ of Debian 12's Emscripten (clang 14) has them only in
// <experimental/coroutine>, where its clang looks for them, and warns that it will stop.
#if __has_include(<coroutine>)
#include <coroutine>
namespace coro = std;
#else
#include <experimental/coroutine>
namespace coro = std::experimental;
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#endif
