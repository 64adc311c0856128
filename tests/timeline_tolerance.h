#pragma once

#include <cstdint>

// How far a real run's moments may stray from the show's timeline (bench/show_timeline.json),
// in ms. A correct program is never earlier than its timeline by more than the measuring error;
// when the machine is busy its typing can only stretch.
inline constexpr std::int64_t kEarly = 400;
inline constexpr std::int64_t kLate = 2000;
