"""The GitHub workflows (.github/workflows) as the project's conventions want them, read here,
where nothing can run them:

- every action is pinned to a full commit, with its version in a comment;
- every job states the permissions it needs;
- no ${{ ... }} expression stands inside a run: script (values reach it through env:);
- nothing runs on pull_request_target;
- every command a workflow runs is a make target of the Makefile, a part of
  tools/install-deps.sh, .ci/run, or the release's gh release create;

and the release's first command, `make check-tag`, takes the tag of the stated version and
refuses any other in one line; `release.py notes` gives the changelog's entry.

    workflows_test.py SOURCE_DIR
"""

import os
import pathlib
import re
import subprocess
import sys

import yaml

ROOT = pathlib.Path(sys.argv[1])
PINNED = re.compile(r"^\s*(- )?uses: [\w.-]+/[\w./-]+@[0-9a-f]{40}  # v\d+(\.\d+)*$")
failures = []


def fail(where, what):
    failures.append(f"{where}: {what}")


def make_targets():
    text = (ROOT / "Makefile").read_text(encoding="utf-8")
    return set(re.findall(r"^([\w-]+):", text, re.M))


def install_parts():
    text = (ROOT / "tools/install-deps.sh").read_text(encoding="utf-8")
    listed = text[text.index("<<'LIST'"):text.index("\nLIST\n")]
    return {part for line in listed.splitlines()[1:] for part in line.split()[1].split(",")}


def check_command(where, line, targets, parts):
    words = line.split()
    if words[0] == "make":
        unknown = [word for word in words[1:] if "=" not in word and word not in targets]
        if unknown:
            fail(where, f"make has no target {' '.join(unknown)}")
    elif words[:2] == ["sh", "tools/install-deps.sh"]:
        if not words[2:] or set(words[2:]) - parts:
            fail(where, f"install-deps.sh has no part {' '.join(words[2:])}")
    elif words[:3] != ["gh", "release", "create"] and words != [".ci/run"]:
        fail(where, f"runs {line!r}, which no make target or script of the project is")


def check_workflow(path, targets, parts):
    text = path.read_text(encoding="utf-8")
    for number, line in enumerate(text.splitlines(), 1):
        if re.match(r"^\s*(- )?uses:", line) and not PINNED.match(line):
            fail(f"{path.name}:{number}", "an action not pinned to a commit with its version")
    workflow = yaml.safe_load(text)
    triggers = workflow.get("on", workflow.get(True))  # YAML 1.1 reads `on` as true
    if "pull_request_target" in (triggers or {}):
        fail(path.name, "runs on pull_request_target")
    for name, job in workflow["jobs"].items():
        where = f"{path.name}: job {name}"
        if "permissions" not in job:
            fail(where, "states no permissions")
        for step in job.get("steps", []):
            script = step.get("run")
            if script is None:
                continue
            if "${{" in script:
                fail(where, f"an expression inside run: {script!r}")
            for line in script.splitlines():
                check_command(where, line, targets, parts)


def check_tag_target():
    version = (ROOT / "VERSION").read_text(encoding="utf-8").strip()
    for tag, accepted in ((f"v{version}", True), ("v0.01", False), (version, False)):
        run = subprocess.run(["make", "-s", "-C", str(ROOT), "check-tag"], capture_output=True,
                             text=True, env={**os.environ, "TAG": tag}, check=False)
        if (run.returncode == 0) != accepted:
            fail("make check-tag", f"{'refuses' if accepted else 'takes'} the tag {tag}")
        said = [line for line in run.stderr.splitlines() if line.startswith("make check-tag:")]
        if not accepted and len(said) != 1:
            fail("make check-tag", f"refuses {tag} in {len(said)} lines of its own")


def check_notes():
    notes = subprocess.run([sys.executable, str(ROOT / "tools/release.py"), "notes"],
                           capture_output=True, text=True, check=False).stdout
    if not notes.startswith("* "):
        fail("release.py notes", f"gives no entry: {notes!r}")


def main():
    targets, parts = make_targets(), install_parts()
    workflows = sorted((ROOT / ".github/workflows").glob("*.yml"))
    if not workflows:
        fail(".github/workflows", "holds no workflow")
    for path in workflows:
        check_workflow(path, targets, parts)
    check_tag_target()
    check_notes()
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"{len(workflows)} workflows as the conventions want them")


if __name__ == "__main__":
    main()
