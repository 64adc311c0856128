/*
 * Opens the file an environment variable names and writes one timestamped line per stage mark,
 * flushing after each so that a reader outside the process sees it at once.
 */
#include "app/marks_file.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

std::unique_ptr<MarksFile> MarksFile::Asked(const char* variable) {
    const char* path = std::getenv(variable);
    if (path == nullptr || *path == '\0') {
        return nullptr;
    }
    // Mode "w" empties any file already at the path, so each run starts the file anew.
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        std::fprintf(stderr, "qorvelin: cannot write the marks to %s: %s\n", path,
                     std::strerror(errno));
        return nullptr;
    }
    return std::unique_ptr<MarksFile>(new MarksFile(file));
}

void MarksFile::Mark(StageMark mark, int detail) {
    // Pumps and sleeps are dropped before the clock is read, so they cost only this comparison.
    if (mark == StageMark::Pump || mark == StageMark::Sleep) {
        return;
    }
    const std::chrono::duration<double, std::milli> now =
        std::chrono::steady_clock::now().time_since_epoch();
    std::fprintf(file_.get(), "%.3f %s %d\n", now.count(), MarkName(mark), detail);
    std::fflush(file_.get());
}
