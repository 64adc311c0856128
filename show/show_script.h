#pragma once

#include <string>
#include <vector>

// Every line the show puts on the screen, in the order it appears: the show's face holds each
// of their characters (tools/show_text lists them for the tool that cuts it).
const std::vector<std::u16string>& ShowMessages();
