"""The lint of the project's own C++ (`make lint`); any finding fails it.

    lint.py NATIVE_BUILD WEB_BUILD

clang-tidy, through its own parallel runner (run-clang-tidy), checks every project source in
the compile databases of the native build (the program with its tests) and of the web build
(the page), each with its build's flags; the web build's compiler, em++, tells the flags it
gives its clang (--cflags). clang-tidy checks the project's headers through the sources that
include them (.clang-tidy's HeaderFilterRegex): which headers those sources read, the build
tool tells (ninja's record of each object's dependencies). A project header that no checked
source reads fails the lint; the others are counted. cppcheck then reads the native build's
database.
"""

import json
import os
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ("app", "stage", "show", "video", "web", "assets", "tools", "tests", "bench")
SKIPPED = {"node_modules"}


def project_files(suffix):
    return sorted(path for folder in FOLDERS for path in (ROOT / folder).rglob("*" + suffix)
                  if not SKIPPED & set(path.relative_to(ROOT).parts))


def sources(build):
    """The project's sources in a build's compile database."""
    database = json.loads((build / "compile_commands.json").read_text(encoding="utf-8"))
    files = {pathlib.Path(entry["file"]).resolve() for entry in database}
    return sorted(file for file in files if file in set(project_files(".cpp")))


def tidy(build, files, extra_arguments=()):
    arguments = ["run-clang-tidy", "-quiet", "-j", str(os.cpu_count()), "-p", str(build)]
    arguments += [f"-extra-arg-before={argument}" for argument in extra_arguments]
    # The runner takes regular expressions of the files' paths.
    arguments += ["^" + re.escape(str(file)) + "$" for file in files]
    run = subprocess.run(arguments, capture_output=True, text=True, check=False)
    if run.returncode != 0:
        sys.stderr.write(run.stdout + run.stderr)
        sys.exit(f"clang-tidy: findings in {build}")


def read_headers(build, files):
    """The headers that the objects of `files` were compiled from, as ninja recorded them."""
    record = subprocess.run(["ninja", "-C", str(build), "-t", "deps"], capture_output=True,
                            text=True, check=True).stdout
    read, wanted = set(), False
    for line in record.splitlines():
        if not line.startswith(" "):
            wanted = None  # an object; its source comes first among its dependencies
        elif line.strip():
            path = (build / line.strip()).resolve()
            if wanted is None:
                wanted = path in files
            elif wanted:
                read.add(path)
    return read


def header_filter():
    config = subprocess.run(["clang-tidy", "--dump-config", str(ROOT / "app/main.cpp")],
                            capture_output=True, text=True, check=True).stdout
    match = re.search(r"^HeaderFilterRegex:\s*'(.*)'$", config, re.M)
    return re.compile(match.group(1))


def main():
    native, web = (pathlib.Path(folder).resolve() for folder in sys.argv[1:3])
    native_sources = sources(native)
    web_sources = [file for file in sources(web) if file.parent == ROOT / "web"]
    tidy(native, native_sources)
    em_flags = subprocess.run(["em++", "--cflags"], capture_output=True, text=True,
                              check=True).stdout.split()
    tidy(web, web_sources, em_flags)
    print(f"clang-tidy: {len(native_sources)} files clean, and {len(web_sources)} web files")

    read = read_headers(native, set(native_sources)) | read_headers(web, set(web_sources))
    checked = header_filter()
    headers = project_files(".h")
    unchecked = [str(header.relative_to(ROOT)) for header in headers
                 if header not in read or not checked.search(str(header))]
    if unchecked:
        sys.exit("clang-tidy: no checked source reads these headers: " + " ".join(unchecked))
    print(f"clang-tidy: {len(headers)} project headers checked")

    # The generated sources are left out, and so are the #error checks of the moc output that
    # a source includes, which need Qt's headers. cppcheck does not know coroutines, whose
    # bodies return nothing: the compilers' -Wreturn-type, an error in the developers' builds,
    # checks the other functions' returns. Newer cppchecks' note that they limit the branches
    # they follow is no finding.
    (native / "cppcheck").mkdir(exist_ok=True)
    cppcheck = subprocess.run([
        "cppcheck", f"--project={native / 'compile_commands.json'}",
        *[f"--file-filter={ROOT / folder}/*" for folder in FOLDERS],
        "--enable=warning,style,performance,portability", "--library=qt", "--library=googletest",
        "--suppress=missingIncludeSystem", f"--suppress=preprocessorErrorDirective:{native}/*",
        "--suppress=missingReturn", "--suppress=normalCheckLevelMaxBranches",
        "--inline-suppr", "--error-exitcode=1", "--quiet", f"-j{os.cpu_count()}",
        f"--cppcheck-build-dir={native / 'cppcheck'}", "--template=gcc"], check=False)
    if cppcheck.returncode != 0:
        sys.exit("cppcheck: findings")
    print("cppcheck: clean")


if __name__ == "__main__":
    main()
