"""The values that the page's C++ shares with its script and markup, read from page_values.h
and, shared with the other stages, stage/window_grey.h, stage/pointer_rule.h,
stage/failure_words.h and show/debrief_words.h, where each is
defined as `inline constexpr TYPE kName = VALUE;`, VALUE a whole number or a string (u"..."
for UTF-16), which may be written as adjacent literals.

    page_values.py --words FILE

writes the page's words (the strings whose names end in Words), one a line, for the tool that
cuts the show's face and for its test."""

import json
import pathlib
import re
import sys

DEFINITION = re.compile(r'^inline constexpr [\w* ]+ (k\w+) =\s*(-?\d+|(?:u?"(?:[^"\\]|\\.)*"\s*)+);', re.M)
LITERAL = re.compile(r'u?("(?:[^"\\]|\\.)*")')


HERE = pathlib.Path(__file__).resolve().parent
HEADERS = (HERE / "page_values.h", HERE.parent / "stage" / "window_grey.h",
           HERE.parent / "stage" / "pointer_rule.h", HERE.parent / "stage" / "failure_words.h",
           HERE.parent / "show" / "debrief_words.h")


def page_values():
    """{"kResized": 1, "kFaceFamily": "...", "kWindowGrey": 240, ...}"""
    values = {}
    for header in HEADERS:
        text = header.read_text(encoding="utf-8")
        found = {name: json.loads(value) if not value.endswith('"')
                 else "".join(json.loads(literal) for literal in LITERAL.findall(value))
                 for name, value in DEFINITION.findall(text)}
        if len(found) != len(re.findall(r"^inline constexpr", text, re.M)):
            raise SystemExit(f"page_values.py: a line of {header} is not of the form it reads")
        values.update(found)
    return values


def page_words():
    return [value for name, value in page_values().items() if name.endswith("Words")]


if __name__ == "__main__":
    if sys.argv[1:2] != ["--words"] or len(sys.argv) != 3:
        sys.exit("usage: page_values.py --words FILE")
    pathlib.Path(sys.argv[2]).write_text("\n".join(page_words()) + "\n", encoding="utf-8")
