#pragma once

// The mouse pointer keeps out of the show's way, on every stage: over the show it hides once the
// mouse has stood still this long, and comes back as soon as the mouse moves.
inline constexpr int kHidePointerAfterMs = 2000;
