#pragma once

// The debrief's words, which every stage that shows it sets in the show's face: the names of the
// two rows, over each, and the line under them, that says why the trick works.
inline constexpr const char16_t* kFirstRowWords = u"第一排";
inline constexpr const char16_t* kSecondRowWords = u"第二排";
inline constexpr const char16_t* kDebriefWords =
    u"第二排沒有一張是第一排的牌：每個位置點數相同，花色不同。";
