#pragma once

// What the page's C++ shares with its script and its markup, typed once: the build writes these
// values into the page from this file (web/page_values.py), with the window's grey and the
// pointer's rule, which the page shares with the desktop (stage/window_grey.h,
// stage/pointer_rule.h). Each is defined as `inline constexpr TYPE kName = VALUE;`, with a whole
// number or a string for its value.
namespace page {

// What PageTakeChanges() reports, one bit each.
inline constexpr int kResized = 1;     // the viewport has a new size
inline constexpr int kVisibility = 2;  // the page was hidden, or seen again

// The family name the page gives the show's face.
inline constexpr const char* kFaceFamily = "Qorvelin Show Face";

// How long an exhibit (?exhibit) shows the two rows after each end before it plays again, ms.
inline constexpr int kExhibitDebriefMs = 20000;

// The page's own words, which it sets in the show's face: those whose names end in Words
// (page_values.py lists them for the tool that cuts the face).
// The buttons at the end: play again, and show the two rows side by side.
inline constexpr const char16_t* kReplayWords = u"重新播放";
inline constexpr const char16_t* kRevealWords = u"揭曉";

}  // namespace page
