# Thin wrapper over CMake: `make run` builds and starts the program,
# `make test` builds with the sanitizers and runs every test, `make check`
# only the quick ones (not the page, the packages or the injected faults).
JOBS ?= $(shell nproc)

.PHONY: all build run test check test-tree deps web windows cross web-screenshot fuzz deb bench bench-timer bench-build screenshot clean

all: build

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSERVISY_STATIC_RUNTIME=ON
	cmake --build build -j $(JOBS)

run: build
	./build/servisy

deps:
	@sh tools/deps.sh

# Our own builds treat warnings as errors; a plain cmake build does not.
WERROR = -DSERVISY_WERROR=ON

# The test tree: a Debug build with the sanitizers.
test-tree: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DSERVISY_SANITIZE=ON -DBUILD_TESTING=ON $(WERROR)

test: test-tree
	cmake --build build-test -j $(JOBS)
	ctest --test-dir build-test --output-on-failure --no-tests=error -j $(JOBS)

# The tests' labels: page (the site in a browser), packaging, faults
# (strace), windows (the Windows build under wine), cross (other
# architectures under qemu-user), ssh (the SSH game account, minutes long).
check: test-tree
	cmake --build build-test -j $(JOBS)
	ctest --test-dir build-test --output-on-failure --no-tests=error -j $(JOBS) --label-exclude 'page|packaging|faults|windows|cross|ssh'

# The site in build-web/site: the program in WebAssembly and the page that
# shows its screen; and the same in one file, build-web/servisy.html. Debian's emscripten finds its JavaScript optimizer's
# acorn only through NODE_PATH.
export NODE_PATH := /usr/share/nodejs
web:
	@sh tools/deps.sh web
	@command -v emcmake >/dev/null || { echo "make web needs emscripten: run tools/deps.sh web (as root)" >&2; exit 1; }
	emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF
	cmake --build build-web -j $(JOBS)

# The Windows console program, build-windows/servisy.exe: cross-compiled
# with Debian's mingw-w64 into one executable that needs no DLL but
# Windows' own.
windows:
	@sh tools/deps.sh windows
	cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(WERROR)
	cmake --build build-windows -j $(JOBS)
	cmake -S . -B build-windows32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DSERVISY_WINDOWS_ARCH=i686 -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(WERROR)
	cmake --build build-windows32 -j $(JOBS)

# The program for 32-bit x86 and for a big-endian machine (s390x), each in
# build-<arch>/servisy, statically linked for qemu-user to run.
CROSS = i686-linux-gnu s390x-linux-gnu
cross:
	@sh tools/deps.sh cross
	@for t in $(CROSS); do \
	  cmake -S . -B build-$${t%%-*} -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake -DSERVISY_CROSS=$$t -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(WERROR) && \
	  cmake --build build-$${t%%-*} -j $(JOBS) || exit 1; \
	done

# Each fuzz target runs for FUZZ_SECONDS and stops on the first crash, leak
# or sanitizer report.
FUZZ_SECONDS ?= 60
fuzz:
	@sh tools/deps.sh fuzz
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSERVISY_FUZZ=ON -DBUILD_TESTING=OFF $(WERROR)
	cmake --build build-fuzz -j $(JOBS)
	for t in keys numbers session; do \
	  mkdir -p build-fuzz/corpus/$$t && \
	  build-fuzz/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=10 \
	    build-fuzz/corpus/$$t tests/fuzz/corpus/$$t || exit 1; \
	done

# The Debian package, build-deb/servisy_<version>_<arch>.deb: a Release
# build with the program in /usr/games, as Debian keeps its games, and
# Debian's flags for every package (fortify, stack protector, relro, bindnow).
deb:
	eval "cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSERVISY_INSTALL_BINDIR=games $$(sh tools/debian_flags.sh)"
	cmake --build build-deb -j $(JOBS)
	cd build-deb && cpack -G DEB

# The benchmark: servisy against a floor program, from a Release build.
# `make bench` stops the countdown after 15 ticks; `make bench-timer` lets
# it run its whole three minutes.
bench-build:
	@sh tools/deps.sh bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSERVISY_BENCH=ON -DBUILD_TESTING=OFF -DSERVISY_STATIC_RUNTIME=ON $(WERROR)
	cmake --build build-bench -j $(JOBS) --target servisy_bench servisy_web_facts

# ... and then the site's: its size, and its load time to the name prompt
# in a headless Chromium beside an empty page's.
bench: deps bench-build web
	./build-bench/bench/servisy_bench
	SERVISY_WEB_FACTS=build-bench/web_facts.json node bench/web.mjs

bench-timer: bench-build
	./build-bench/bench/servisy_bench --full-timer

# The README's picture of the screen, drawn from the program as it is now;
# a test in `make test` fails while docs/screen.svg is out of date.
screenshot: test-tree
	cmake --build build-test -j $(JOBS) --target servisy_screenshot
	./build-test/tools/screenshot/servisy_screenshot ./build-test/servisy docs/screen.svg

# The README's picture of the page, docs/web.png, from the site as built.
web-screenshot: test-tree web
	cmake --build build-test -j $(JOBS) --target servisy_web_facts
	node tools/web_screenshot.mjs docs/web.png

clean:
	rm -rf build build-test build-fuzz build-deb build-bench build-web build-windows
