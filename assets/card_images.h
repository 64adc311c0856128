#pragma once

#include <QString>

// The resource path of the image of the card that slot `slot` (0 to 17) holds,
// ":/cards/card07.jpg" for slot 7. Each image also comes at twice the density, for screens with a
// device pixel ratio of 2: `dense`, under the same path with "@2x" before the extension.
QString cardImageResource(int slot, bool dense = false);
