# Qorvelin's everyday commands, over the builds that CMakePresets.json describes
# (`cmake --list-presets`): `make run` plays the show, `make check` runs every test and `make
# test` the fast ones. Each but `make test` first installs the Debian packages it needs that are
# missing (the parts of tools/install-deps.sh it names), then configures its preset's folder,
# build/PRESET, the first time, and builds it.

SHELL := /bin/bash
.SHELLFLAGS := -euo pipefail -c
.DEFAULT_GOAL := help
.PHONY: help run web video serve check test bench bench-web lint asan package release-build dist \
	check-reproducible check-tag check-dist release-notes format format-check clean

INSTALL := sh tools/install-deps.sh
# The release's version, as the project states it once.
VERSION := $(file <VERSION)
JOBS := $(shell nproc)
# CTest's slots are quarters of a core (tests/CMakeLists.txt).
TEST_SLOTS := $(shell echo $$((4 * $(JOBS))))
DIST := dist
NODE_PACKAGES := node_modules/.package-lock.json
# The project's own C++, for the formatter.
CXX_FILES = $(shell find app stage show video web assets tools tests bench -type f \
	\( -name '*.cpp' -o -name '*.h' \) -not -path '*/node_modules/*' | sort)

# $(call build,PRESET[,TARGET]): configures build/PRESET the first time, then builds it.
build = { test -f build/$(1)/CMakeCache.txt || cmake --preset $(1); } && \
	cmake --build --preset $(1) $(if $(2),--target $(2))

help:
	@echo "make run           build and play the show"
	@echo "make web           build the web page, build/web/qorvelin.html, and the site, build/web/site/"
	@echo "make video         the show as a video, build/video/qorvelin-$(VERSION).mp4 (ARRANGEMENT=N: another deal)"
	@echo "make serve         serve the site at http://localhost:8000/"
	@echo "make check         build the program, the page, the video and the release, and run every test"
	@echo "make test          the fast tests alone, in a build that make check has set up"
	@echo "make bench         build and run the benchmark, results in build/play/bench.json"
	@echo "make bench-web     play the page in Chromium and measure it, results in build/web/bench.json"
	@echo "make lint          clang-tidy and cppcheck over the project's sources"
	@echo "make asan          the tests under AddressSanitizer and UBSan"
	@echo "make package       the Debian package build/play/qorvelin_$(VERSION)_<arch>.deb"
	@echo "make dist          the release files in $(DIST)/, the same bytes from every clone of a commit"
	@echo "make check-reproducible  make dist in two fresh clones of HEAD and compare the bytes"
	@echo "make check-dist    SHA256SUMS checks the release in $(DIST)/"
	@echo "make check-tag     TAG=vX.YY is the tag of this version, or a refusal"
	@echo "make release-notes the changelog's entry for this version, in build/notes.md"
	@echo "make format        clang-format the project's sources in place"
	@echo "make format-check  fail if any source is not clang-format clean"

run:
	@$(INSTALL) play
	@$(call build,play,qorvelin)
	build/play/app/qorvelin

web:
	@$(INSTALL) web
	@$(call build,web)
	@echo "make web: build/web/qorvelin.html, $$(stat -c %s build/web/qorvelin.html) bytes"

# The show as a video, as a class sees it: rendered from the program's own drawing in virtual
# time and encoded by FFmpeg, the deal of arrangement ARRANGEMENT (show/deal.h, 1 to 6).
ARRANGEMENT := 3
VIDEO := build/video/qorvelin-$(VERSION).mp4
video:
	@$(INSTALL) play video
	@$(call build,play,qorvelin_video)
	@mkdir -p build/video
	build/play/video/qorvelin-video $(VIDEO) $(ARRANGEMENT)

# The site on this computer, to try it or install the app from: a browser counts localhost as
# secure.
serve: web
	python3 web/serve_site.py build/web/site --port 8000

# The node packages that drive the browsers and lint the workflows, as the lockfile pins them.
$(NODE_PACKAGES): package-lock.json
	@$(INSTALL) node
	npm ci

# The release's build is configured anew each time, so that its metadata carries the source's
# date.
release-build:
	@$(INSTALL) play package release
	cmake --preset release
	cmake --build --preset release

# Both tiers of tests: the fast one and the real worlds, with the release's.
check: web release-build video $(NODE_PACKAGES)
	@$(INSTALL) play test-libs tests page-tests release video
	@$(call build,dev)
	ctest --preset dev --parallel $(TEST_SLOTS)

# The fast tier alone, after every edit: it builds what changed and installs nothing.
test:
	@$(call build,dev)
	ctest --preset fast --parallel $(TEST_SLOTS)

# The benchmark plays one show on a private X server with a window manager, as on a desktop;
# `make bench BENCH_SCREEN=1024x768` plays it on a screen narrower than the show, scaled.
BENCH_SCREEN := 1280x800
bench:
	@$(INSTALL) play bench
	@$(call build,play,qorvelin_bench)
	xvfb-run -a -s "-screen 0 $(BENCH_SCREEN)x24 -nolisten tcp" sh -c \
		'openbox >/dev/null 2>&1 & sleep 1; build/play/bench/qorvelin_bench build/play/bench.json'

# The page in headless Chromium, measured from its own clock; `make bench-web
# BENCH_CPU_SLOWDOWN=4` runs the page's processor four times slower, as on an old whiteboard.
BENCH_CPU_SLOWDOWN := 1
bench-web: web $(NODE_PACKAGES)
	@$(INSTALL) page-tests
	node bench/bench_page.mjs build/web/qorvelin.html build/web/bench.json $(BENCH_CPU_SLOWDOWN)

# clang-tidy over the compile databases of the program with its tests and of the page, then
# cppcheck (tools/lint.py); they read every source with its build's flags, so both are built.
# Then actionlint over the workflows of .github/workflows.
lint: web $(NODE_PACKAGES)
	@$(INSTALL) play test-libs lint
	@$(call build,dev)
	python3 tools/lint.py build/dev build/web
	node tools/lint_workflows.mjs .github/workflows

asan:
	@$(INSTALL) play test-libs
	@$(call build,asan)
	ctest --preset asan --parallel $(TEST_SLOTS)

package:
	@$(INSTALL) play package
	@$(call build,play)
	cd build/play && cpack -G DEB

# The release files in $(DIST) (the dist target: tools/release.py), from a commit: a checkout
# with uncommitted changes is refused before anything is built.
dist:
	@$(INSTALL) play package web release video
	@python3 tools/release.py committed
	@$(MAKE) --no-print-directory web
	cmake --preset release -DQORVELIN_DIST="$(abspath $(DIST))"
	cmake --build --preset dist

# SHA256SUMS checks the release in $(DIST).
check-dist:
	cd "$(DIST)" && sha256sum --check --strict SHA256SUMS

# A release's tag is v and the version that the project states: TAG=vX.YY, or a refusal. The
# tag is read from the environment, never put into the recipe: a tag's name may hold $(...).
check-tag:
	@test "$${TAG-}" = "v$(VERSION)" || \
		{ echo "make check-tag: the tag '$${TAG-}' is not v$(VERSION), as VERSION states" >&2; exit 1; }

# The changelog's entry for this version, as a release's notes, in build/notes.md.
release-notes:
	@$(INSTALL) release
	mkdir -p build && python3 tools/release.py notes >build/notes.md

# make dist in two fresh clones of HEAD, at different paths and times, under different umasks,
# time zones and locales; the two must be the same bytes. Where not, diffoscope says where.
check-reproducible:
	@$(INSTALL) play package web release video reproducible
	bash tests/release/reproducible_test.sh

format:
	@$(INSTALL) format
	clang-format -i $(CXX_FILES)

format-check:
	@$(INSTALL) format
	@clang-format --dry-run --Werror $(CXX_FILES)
	@echo "clang-format: $(words $(CXX_FILES)) files clean"

# The builds, and of $(DIST) only the release that make dist wrote there.
clean:
	rm -rf build
	test ! -e "$(DIST)" || python3 tools/release.py clean "$(DIST)"
