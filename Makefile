# Thin wrapper over CMake: `make run` builds and starts the program,
# `make test` builds with the sanitizers and runs every test, `make check`
# only the quick ones (not the page, the packages or the injected faults).
JOBS ?= $(shell nproc)

.PHONY: all build run test check test-tree deps web windows cross web-screenshot fuzz deb bench bench-timer bench-build screenshot clean

all: build

# Each build's directory and options are a preset of CMakePresets.json
# (cmake --list-presets), named there once.
preset_dir = $(shell sed -n '/"name": "$(1)"/,/binaryDir/s|.*"binaryDir": "\$${sourceDir}/\([^"]*\)".*|\1|p' CMakePresets.json)
RELEASE_DIR := $(call preset_dir,release)
TEST_DIR := $(call preset_dir,test)
WEB_DIR := $(call preset_dir,web)
FUZZ_DIR := $(call preset_dir,fuzz)
DEB_DIR := $(call preset_dir,deb)
BENCH_DIR := $(call preset_dir,bench)

build:
	@sh tools/deps.sh build
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: build
	./$(RELEASE_DIR)/servisy

deps:
	@sh tools/deps.sh

# The test tree: a Debug build with the sanitizers, warnings as errors (a
# plain cmake build warns and goes on). `make test` brings every test's
# packages; `make check` only the quick tests' (tools/deps.sh check).
DEPS = test
test-tree:
	@sh tools/deps.sh $(DEPS)
	cmake --preset test

test: test-tree
	cmake --build --preset test -j $(JOBS)
	ctest --preset test --output-on-failure --no-tests=error -j $(JOBS)

# The tests' labels: page (the site in a browser), packaging, faults
# (strace), windows (the Windows build under wine), cross (other
# architectures under qemu-user), ssh (the SSH game account, minutes long).
check: DEPS = check
check: test-tree
	cmake --build --preset test -j $(JOBS)
	ctest --preset test --output-on-failure --no-tests=error -j $(JOBS) --label-exclude 'page|packaging|faults|windows|cross|ssh'

# The site in build-web/site: the program in WebAssembly and the page that
# shows its screen; and the same in one file, build-web/servisy.html. Debian's emscripten finds its JavaScript optimizer's
# acorn only through NODE_PATH.
export NODE_PATH := /usr/share/nodejs
web:
	@sh tools/deps.sh web
	@command -v emcmake >/dev/null || { echo "make web needs emscripten: run tools/deps.sh web (as root)" >&2; exit 1; }
	emcmake cmake --preset web
	cmake --build --preset web -j $(JOBS)

# The Windows console program, build-windows/servisy.exe: cross-compiled
# with Debian's mingw-w64 into one executable that needs no DLL but
# Windows' own.
windows:
	@sh tools/deps.sh windows
	@for p in windows windows32; do cmake --preset $$p && cmake --build --preset $$p -j $(JOBS) || exit 1; done

# The program for 32-bit x86 and for a big-endian machine (s390x), each in
# build-<arch>/servisy, statically linked for qemu-user to run.
cross:
	@sh tools/deps.sh cross
	@for p in i686 s390x; do cmake --preset $$p && cmake --build --preset $$p -j $(JOBS) || exit 1; done

# Each fuzz target runs for FUZZ_SECONDS and stops on the first crash, leak
# or sanitizer report.
FUZZ_SECONDS ?= 60
fuzz:
	@sh tools/deps.sh fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	for t in keys numbers session; do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$t && \
	  $(FUZZ_DIR)/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=10 \
	    $(FUZZ_DIR)/corpus/$$t tests/fuzz/corpus/$$t || exit 1; \
	done

# The Debian package, build-deb/servisy_<version>_<arch>.deb: a Release
# build with the program in /usr/games, as Debian keeps its games, and
# Debian's flags for every package (fortify, stack protector, relro, bindnow).
deb:
	@sh tools/deps.sh deb
	eval "cmake --preset deb $$(sh tools/debian_flags.sh)"
	cmake --build --preset deb -j $(JOBS)
	cd $(DEB_DIR) && cpack -G DEB

# The benchmark: servisy against a floor program, from a Release build.
# `make bench` stops the countdown after 15 ticks; `make bench-timer` lets
# it run its whole three minutes.
bench-build:
	@sh tools/deps.sh bench
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS) --target servisy_bench servisy_web_facts

# ... and then the site's: its size, and its load time to the name prompt
# in a headless Chromium beside an empty page's.
bench: deps bench-build web
	./$(BENCH_DIR)/bench/servisy_bench
	SERVISY_SITE=$(WEB_DIR)/site SERVISY_WEB_FACTS=$(BENCH_DIR)/web_facts.json node bench/web.mjs

bench-timer: bench-build
	./$(BENCH_DIR)/bench/servisy_bench --full-timer

# The README's picture of the screen, drawn from the program as it is now;
# a test in `make test` fails while docs/screen.svg is out of date.
screenshot: test-tree
	cmake --build --preset test -j $(JOBS) --target servisy_screenshot
	./$(TEST_DIR)/tools/screenshot/servisy_screenshot ./$(TEST_DIR)/servisy docs/screen.svg

# The README's picture of the page, docs/web.png, from the site as built.
web-screenshot: test-tree web
	cmake --build --preset test -j $(JOBS) --target servisy_web_facts
	SERVISY_SITE=$(WEB_DIR)/site SERVISY_WEB_FACTS=$(TEST_DIR)/web_facts.json node tools/web_screenshot.mjs docs/web.png

clean:
	rm -rf $(shell sed -n 's|.*"binaryDir": "\$${sourceDir}/\([^"]*\)".*|\1|p' CMakePresets.json)
