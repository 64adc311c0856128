"""Writes the page that em++ puts the show into (its --shell-file).

    make_shell.py TEMPLATE SCRIPT ASSETS_FOLDER VERSION OUTPUT

Fills the template with the values the page shares with its C++ (page_values.h), its words
among them, the page's script, the program's icon, the show's face and card faces, base64 in
the page itself, so that the page carries everything and asks for nothing, the release's
version, which it names as its generator, and what a link to it says of it.
"""

import base64
import json
import pathlib
import sys

from page_values import page_values

# What the page says of itself to search engines and to the cards that chats and social sites
# show for a link to it.
DESCRIPTION = "Qorvelin：自動播放的讀心撲克牌魔術，在課堂上示範人類注意力的運作。"
# Where the project's site is, whose picture of the show a link card shows, and what that
# picture shows, for those who cannot see it.
SITE_ADDRESS = "https://qorvelin.github.io/qorvelin/"
PREVIEW_ALT = "黑色畫面上一行字「沒錯，繼續想，記住其中一張，不要說出來」，下面一排六張撲克牌"


def encoded(path):
    return base64.b64encode(path.read_bytes()).decode("ascii")


def main():
    template, script, assets = map(pathlib.Path, sys.argv[1:4])
    version, output = sys.argv[4], pathlib.Path(sys.argv[5])
    cards = [
        [encoded(assets / f"cards/card{slot:02}.jpg"), encoded(assets / f"cards/card{slot:02}@2x.jpg")]
        for slot in range(18)
    ]
    values = page_values()
    page = template.read_text(encoding="utf-8")
    for placeholder, value in (
        ("@VERSION@", version),
        ("@DESCRIPTION@", DESCRIPTION),
        ("@SITE_ADDRESS@", SITE_ADDRESS),
        ("@PREVIEW_ALT@", PREVIEW_ALT),
        ("@PAGE_VALUES@", json.dumps(values, ensure_ascii=False)),
        ("@WINDOW_GREY@", str(values["kWindowGrey"])),
        ("@FACE_FAMILY@", values["kFaceFamily"]),
        ("@ICON@", encoded(assets / "icon/qorvelin-32.png")),
        ("@REPLAY@", values["kReplayWords"]),
        ("@REVEAL@", values["kRevealWords"]),
        ("@FIRST_ROW@", values["kFirstRowWords"]),
        ("@SECOND_ROW@", values["kSecondRowWords"]),
        ("@DEBRIEF@", values["kDebriefWords"]),
        ("@PAGE_SCRIPT@", script.read_text(encoding="utf-8")),
        ("@ASSETS@", json.dumps({"face": encoded(assets / "face/show-face.woff2"), "cards": cards})),
    ):
        page = page.replace(placeholder, value)
    output.write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main()
