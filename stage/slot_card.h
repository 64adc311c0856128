#pragma once

#include <string>

// The card each pane holds, the same on every stage and in the tool that draws the cards'
// images: black in slots 0 to 8 and red in 9 to 17, rank J, K, Q by (slot mod 9) div 3, suit
// symbol circle, diamond, star by slot mod 3.
struct SlotCard {
    enum class Colour { Black, Red };
    enum class Suit { Circle, Diamond, Star };

    Colour colour;
    char rank;  // 'J', 'K' or 'Q', as the card prints it
    Suit suit;

    static constexpr SlotCard Of(int slot) {
        constexpr char kRanks[] = {'J', 'K', 'Q'};
        constexpr Suit kSuits[] = {Suit::Circle, Suit::Diamond, Suit::Star};
        return {slot < 9 ? Colour::Black : Colour::Red, kRanks[(slot % 9) / 3], kSuits[slot % 3]};
    }
};

// What a screen reader says of a card, in the show's language: its colour, its rank letter
// and its suit symbol, "紅色 K 菱形" (red, K, diamond). UTF-8.
inline std::string SpokenName(SlotCard card) {
    const char* suits[] = {"圓形", "菱形", "星形"};
    return std::string(card.colour == SlotCard::Colour::Red ? "紅色 " : "黑色 ") + card.rank + " " +
           suits[static_cast<int>(card.suit)];
}
