"""The teachers' guide in Traditional Chinese (README.zh-TW.md) in step with README.md:

- each README names the other in its first line;
- every section of README.md that a teacher or a school's IT person reads has its counterpart
  in the guide, under the heading SECTIONS gives it, and the guide has no other;
- each such section and its counterpart name the same commands, files, addresses and pictures:
  what stands in code (`...` and the lines of a code block, without their comments), every
  address and every picture.

    readmes_test.py SOURCE_DIR
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1])

# The sections for teachers and schools, in the order they come; the rest are for developers and
# stay in English.
SECTIONS = {
    "Get Qorvelin": "取得 Qorvelin",
    "What it is": "Qorvelin 是什麼",
    "Presenting it in a classroom": "在教室裡播放",
    "Playing it in a browser": "在瀏覽器裡播放",
    "Installing it as an app": "安裝成應用程式",
    "The show as a video": "節目影片",
    "Installing from the .deb": "用 .deb 安裝",
}
FIRST_LINES = {"README.md": "[繁體中文](README.zh-TW.md)", "README.zh-TW.md": "[English](README.md)"}

COMMENT = re.compile(r"<!--.*?-->", re.S)
CODE_BLOCK = re.compile(r"^```\w*\n(.*?)^```", re.M | re.S)
CODE_SPAN = re.compile(r"`([^`]+)`")
ADDRESS = re.compile(r"<(https?://[^>]+)>")
# A link's or a picture's target that leaves the page; a section's own anchors differ by language.
TARGET = re.compile(r"\]\(([^)#][^)]*)\)")
# A picture named in a picture's words, as the debrief's names its smaller twin.
PICTURE = re.compile(r"docs/[\w.-]+\.png")


def sections(text):
    """{heading: body} of every "## " section."""
    parts = re.split(r"^## (.+)$", text, flags=re.M)
    return dict(zip(parts[1::2], parts[2::2]))


def names(body):
    """What a section names that both languages must name alike."""
    body = COMMENT.sub("", body)
    found = set()
    for block in CODE_BLOCK.findall(body):
        found |= {line.split("#")[0].strip() for line in block.splitlines()} - {""}
    body = CODE_BLOCK.sub("", body)
    found |= {" ".join(span.split()) for span in CODE_SPAN.findall(body)}
    found |= set(ADDRESS.findall(body)) | set(PICTURE.findall(body))
    found |= {target for target in TARGET.findall(body) if not target.startswith("README")}
    return found


failures = []
for name, line in FIRST_LINES.items():
    first = (ROOT / name).read_text(encoding="utf-8").splitlines()[0]
    if line not in first:
        failures.append(f"{name}: its first line does not link the other README: {first!r}")

english = sections((ROOT / "README.md").read_text(encoding="utf-8"))
chinese = sections((ROOT / "README.zh-TW.md").read_text(encoding="utf-8"))
for heading in sorted(set(chinese) - set(SECTIONS.values())):
    failures.append(f"README.zh-TW.md: a section that README.md does not have: {heading}")
for heading, counterpart in SECTIONS.items():
    if heading not in english:
        failures.append(f"README.md: no section {heading!r}")
    elif counterpart not in chinese:
        failures.append(f"README.zh-TW.md: no section {counterpart!r} for {heading!r}")
    else:
        ours, theirs = names(english[heading]), names(chinese[counterpart])
        for missing in sorted(ours - theirs):
            failures.append(f"README.zh-TW.md, {counterpart}: missing {missing!r}")
        for missing in sorted(theirs - ours):
            failures.append(f"README.md, {heading}: missing {missing!r}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
