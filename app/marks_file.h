#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "stage/stage_trace.h"

// The stage's marks written to a file, for the tests and benchmarks that follow the show from
// outside the program: one line a mark, "MS NAME DETAIL", with MS the moment on the steady
// clock (the kernel's monotonic clock) in milliseconds. Pumps and sleeps, thousands of them,
// are left out. Each line is on the file as soon as its mark is.
class MarksFile : public StageTrace {
  public:
    // The file that the environment variable `variable` names, made anew; none when it names
    // none. A file that cannot be written is said in one line on stderr, and there is none.
    static std::unique_ptr<MarksFile> Asked(const char* variable);

    void Mark(StageMark mark, int detail) override;

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    explicit MarksFile(std::FILE* file) : file_(file) {}

    std::unique_ptr<std::FILE, Closer> file_;
};
