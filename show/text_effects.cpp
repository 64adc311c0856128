#include "show/text_effects.h"

#include <optional>

namespace {

constexpr int kCellWidth = 40;

// One draw of `character` at position i of a line at height y, in `color` when one is given;
// the show awaits the pump that shows it.
StageWait DrawCharacter(StageServices& stage, std::int16_t i, float y,
                        const std::u16string& character, std::optional<Color> color) {
    stage.SetCurrentX(static_cast<float>(kCellWidth * (i - 1)));
    stage.SetCurrentY(y);
    if (color) {
        stage.SetForeColor(*color);
    }
    stage.Print(character);
    return stage.DoEvents();
}

}  // namespace

// cppcheck-suppress passedByValue ; the waiting effect keeps its own message
ShowTask OpeningZoom(StageServices& stage, std::u16string message) {
    for (std::int16_t i = 0; i <= 255; ++i) {
        stage.SetCurrentX(0);
        stage.SetCurrentY(0);
        stage.SetForeColor(RGB(i, i, i));
        stage.SetFontSize(static_cast<float>(i / 4 + 1));  // four frames to each size
        stage.Print(message);
        co_await stage.DoEvents();
        stage.SetBackColor(RGB(255 - i, 255 - i, 255 - i));
    }
    stage.Announce(message);
}

// cppcheck-suppress passedByValue ; the waiting effect keeps its own message
ShowTask FadeTypeLine(StageServices& stage, std::u16string message, std::int16_t N, float y,
                      std::int16_t s) {
    for (std::int16_t i = 1; i <= N; ++i) {
        const std::u16string character = Mid(message, i, 1);
        for (std::int16_t j = 1; j <= 255; j += s) {
            co_await DrawCharacter(stage, i, y, character, RGB(j, j, j));
        }
    }
    stage.Announce(Mid(message, 1, N));
}

// cppcheck-suppress passedByValue ; the waiting effect keeps its own message
ShowTask PlainTypeLine(StageServices& stage, std::u16string message, std::int16_t N, float y,
                       std::int16_t k, std::int16_t p) {
    for (std::int16_t i = 1; i <= N; ++i) {
        const std::u16string character = Mid(message, i, 1);
        for (std::int16_t draw = 1; draw <= k; ++draw) {
            co_await DrawCharacter(stage, i, y, character, std::nullopt);
        }
        if (p > 0) {
            co_await stage.Sleep(p);
        }
    }
    stage.Announce(Mid(message, 1, N));
}
