"""The release files, the same bytes from every build of the same source.

    release.py date       prints the source's date, in seconds since 1970 (SOURCE_DATE_EPOCH)
    release.py committed  fails with one line where a tracked file has uncommitted changes
    release.py dist VERSION PAGE SITE DEB VIDEO OUT
                          writes the release into the folder OUT, in place of an earlier one
    release.py clean OUT  deletes the release that the folder OUT holds, and OUT if it is then
                          empty
    release.py notes      prints the changelog's entry for this version, as a release's notes

OUT may hold other files too: they stay where they are. A release in OUT is the files its
SHA256SUMS names, when it names release files only; a file that would be overwritten and is
not part of such a release makes `dist` refuse, with one line.

In a git checkout the source is the tracked files and its date the last commit's. In an
unpacked source archive, which has no history, the source is every file but what .gitignore
names (what builds write), and its date the newest time of those files: the archive gives
each the date of the commit it was made from.

The release: the page, qorvelin-VERSION.html; the site, qorvelin-VERSION-site.zip, whose
files unpack into qorvelin/; the package DEB; the source, qorvelin-VERSION.tar.gz, under
qorvelin-VERSION/; the video, qorvelin-VERSION.mp4; and SHA256SUMS. Every member of the two
archives is dated SOURCE_DATE_EPOCH (the source's date where it is not given), in the order of
its path's bytes, owned by root, readable by all and executable where the source file is.
"""

import fnmatch
import gzip
import hashlib
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
SUMS = "SHA256SUMS"
# The names of the release's files, of any version and architecture; SHA256SUMS names them.
RELEASE_FILE = re.compile(
    r"qorvelin-[\w.]+(?:\.html|-site\.zip|\.tar\.gz|\.mp4)|qorvelin_[\w.]+_\w+\.deb")


def git(*arguments):
    return subprocess.run(["git", "-C", str(ROOT), *arguments], check=True,
                          capture_output=True, text=True).stdout


def in_checkout():
    """Whether the source is a git checkout of its own, not an archive unpacked anywhere."""
    try:
        return pathlib.Path(git("rev-parse", "--show-toplevel").strip()).resolve() == ROOT
    except (OSError, subprocess.CalledProcessError):
        return False


def ignored_by(patterns, path, is_folder):
    """Whether .gitignore's lines of the forms it uses ("/build/", "node_modules/") name
    the path: a leading slash anchors a pattern at the top, a trailing one takes folders only."""
    for pattern in patterns:
        if pattern.endswith("/") and not is_folder:
            continue
        pattern = pattern.rstrip("/")
        if pattern.startswith("/"):
            if fnmatch.fnmatchcase(path, pattern[1:]):
                return True
        elif fnmatch.fnmatchcase(path.rsplit("/", 1)[-1], pattern):
            return True
    return False


def source_files():
    """The source's files, relative to the top, in the order of their paths' bytes."""
    if in_checkout():
        tracked = git("ls-files", "-z").split("\0")
        # A tracked file deleted from the working tree is not part of this source.
        return sorted(path for path in tracked if path and os.path.lexists(ROOT / path))
    lines = (ROOT / ".gitignore").read_text(encoding="utf-8").splitlines()
    patterns = [line.strip() for line in lines if line.strip() and not line.startswith("#")]
    files = []
    for folder, subfolders, names in os.walk(ROOT):
        top = pathlib.Path(folder).relative_to(ROOT).as_posix()
        prefix = "" if top == "." else top + "/"
        subfolders[:] = [name for name in subfolders
                         if not ignored_by(patterns, prefix + name, is_folder=True)]
        files += [prefix + name for name in names
                  if not ignored_by(patterns, prefix + name, is_folder=False)]
    return sorted(files)


def source_date():
    if in_checkout():
        return int(git("log", "-1", "--format=%ct"))
    return max(int(os.lstat(ROOT / path).st_mtime) for path in source_files())


def release_date():
    given = os.environ.get("SOURCE_DATE_EPOCH")
    return int(given) if given else source_date()


def committed():
    if not in_checkout():
        return
    status = git("status", "--porcelain", "--untracked-files=no")
    changed = [line[3:] for line in status.splitlines()]
    if changed:
        named = ", ".join(changed[:3])
        if len(changed) > 3:
            named += f" and {len(changed) - 3} more"
        sys.exit(f"make dist: uncommitted changes in {named}; a release is made from a commit")


def write_site_zip(site, target, date):
    moment = time.gmtime(date)[:6]
    paths = sorted(path for path in site.rglob("*") if path.is_file())
    with zipfile.ZipFile(target, "w") as archive:
        for path in paths:
            member = zipfile.ZipInfo("qorvelin/" + path.relative_to(site).as_posix(), moment)
            member.create_system = 3  # Unix, so that the modes below count
            member.external_attr = (0o100644) << 16
            member.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(member, path.read_bytes(), compresslevel=9)


def write_source_tar(version, target, date):
    top = f"qorvelin-{version}/"
    with open(target, "wb") as raw, \
            gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9,
                          mtime=date) as compressed, \
            tarfile.open(fileobj=compressed, mode="w", format=tarfile.PAX_FORMAT) as archive:
        for path in source_files():
            source = ROOT / path
            if source.is_symlink():
                sys.exit(f"release.py: {path} is a symbolic link; the source holds none")
            data = source.read_bytes()
            member = tarfile.TarInfo(top + path)
            member.size = len(data)
            member.mtime = date
            member.mode = 0o755 if os.stat(source).st_mode & 0o111 else 0o644
            member.uid = member.gid = 0
            member.uname = member.gname = "root"
            archive.addfile(member, io.BytesIO(data))


def write_sums(folder):
    lines = []
    for path in sorted(folder.iterdir()):
        digest = hashlib.sha256(path.read_bytes()).hexdigest()
        lines.append(f"{digest}  {path.name}\n")
    (folder / SUMS).write_text("".join(lines), encoding="ascii")


def earlier_release(folder):
    """The names of the files of a release that the folder holds, SHA256SUMS last; none when it
    holds no SHA256SUMS, or one that names anything but release files."""
    sums = folder / SUMS
    if not sums.is_file():
        return []
    names = []
    for line in sums.read_text(encoding="utf-8", errors="replace").splitlines():
        digest, _, name = line.partition("  ")
        if not re.fullmatch(r"[0-9a-f]{64}", digest) or not RELEASE_FILE.fullmatch(name):
            return []
        names.append(name)
    return [name for name in names if (folder / name).is_file()] + [SUMS]


def dist(version, page, site, deb, video, out):
    date = release_date()
    out = pathlib.Path(out)
    if os.path.lexists(out) and not out.is_dir():
        sys.exit(f"make dist: {out} is not a folder; name a folder, as DIST=FOLDER")
    earlier = earlier_release(out)
    names = [f"qorvelin-{version}.html", f"qorvelin-{version}-site.zip", pathlib.Path(deb).name,
             f"qorvelin-{version}.tar.gz", f"qorvelin-{version}.mp4", SUMS]
    in_the_way = [name for name in names if os.path.lexists(out / name) and name not in earlier]
    if in_the_way:
        sys.exit(f"make dist: {out} holds {', '.join(in_the_way)}, which no release made; "
                 "name another folder, as DIST=FOLDER")
    # Written in a scratch folder outside the source, which it would otherwise become part of,
    # and then put in place of the earlier release, SHA256SUMS last.
    staging = pathlib.Path(tempfile.mkdtemp(prefix="qorvelin-dist."))
    try:
        shutil.copyfile(page, staging / names[0])
        write_site_zip(pathlib.Path(site), staging / names[1], date)
        shutil.copyfile(deb, staging / names[2])
        write_source_tar(version, staging / names[3], date)
        shutil.copyfile(video, staging / names[4])
        write_sums(staging)
        out.mkdir(mode=0o755, parents=True, exist_ok=True)
        for name in earlier:
            (out / name).unlink()
        for name in names:
            (staging / name).chmod(0o644)
            shutil.move(staging / name, out / name)
    finally:
        shutil.rmtree(staging, ignore_errors=True)
    print(f"make dist: {out}/")
    for name in names:
        print(f"{(out / name).stat().st_size:>10}  {name}")
    print((out / SUMS).read_text(encoding="ascii"), end="")


def clean(out):
    out = pathlib.Path(out)
    for name in earlier_release(out):
        (out / name).unlink()
    if out.is_dir() and not any(out.iterdir()):
        out.rmdir()


def notes():
    """The lines of packaging/changelog.in's first entry, which is this version's, unindented."""
    lines = (ROOT / "packaging/changelog.in").read_text(encoding="utf-8").splitlines()
    if not lines or not lines[0].startswith("qorvelin (@PROJECT_VERSION@) "):
        sys.exit("release.py: the changelog's first entry is not this version's")
    entry = []
    for line in lines[2:]:
        if line.startswith(" -- "):
            break
        entry.append(line[2:])
    print("\n".join(entry).strip())


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "date" and len(sys.argv) == 2:
        print(source_date())
    elif command == "committed" and len(sys.argv) == 2:
        committed()
    elif command == "dist" and len(sys.argv) == 8:
        dist(*sys.argv[2:])
    elif command == "clean" and len(sys.argv) == 3:
        clean(sys.argv[2])
    elif command == "notes" and len(sys.argv) == 2:
        notes()
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
