"""The values that the page's C++ shares with its script and markup, read from page_values.h
and, shared with the desktop, stage/window_grey.h and stage/pointer_rule.h, where each is
defined as `inline constexpr TYPE kName = VALUE;`."""

import json
import pathlib
import re

DEFINITION = re.compile(r'^inline constexpr [\w* ]+ (k\w+) =\s*(-?\d+|"(?:[^"\\]|\\.)*");', re.M)


HERE = pathlib.Path(__file__).resolve().parent
HEADERS = (HERE / "page_values.h", HERE.parent / "stage" / "window_grey.h",
           HERE.parent / "stage" / "pointer_rule.h")


def page_values():
    """{"kResized": 1, "kFaceFamily": "...", "kWindowGrey": 240, ...}"""
    values = {}
    for header in HEADERS:
        text = header.read_text(encoding="utf-8")
        found = {name: json.loads(value) for name, value in DEFINITION.findall(text)}
        if len(found) != len(re.findall(r"^inline constexpr", text, re.M)):
            raise SystemExit(f"page_values.py: a line of {header} is not of the form it reads")
        values.update(found)
    return values
