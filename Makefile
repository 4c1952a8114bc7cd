# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# make demo   packs the demo installer into a setup stub and runs it; the demo
#             installs itself into ~/.local (rm -rf ~/.local/share/stowix-demo
#             ~/.local/bin/stowix-demo removes it)
# make test   builds everything and runs every test, also under the sanitizers
# make bench  runs the benchmarks and the side-by-side comparison
# make install PREFIX=/usr/local   installs the tool, the stubs, the man pages
#             and the library (DESTDIR=... stages it, as usual)
# make windows  cross-builds presetup.exe, presetup-con.exe and stowix.exe into
#             build-win/bin/
# make install-windows WIN_PREFIX=dist/windows   installs them as a tree to copy
#             to Windows: bin/stowix.exe, libexec/stowix/presetup*.exe
# make deb    builds the Debian packages stowix and libstowix-dev into dist/ and
#             checks them with lintian (scripts/check-deb installs them into a
#             fresh Debian 12 root and tries them there)
# Both install what the machine is missing first (scripts/install-deps).

JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WIN_BUILD ?= build-win
FUZZ_SECONDS ?= 10
PREFIX ?= /usr/local
WIN_PREFIX ?= dist/windows
# The test builds turn every compiler warning into an error.
WERROR = -DSTOWIX_WERROR=ON
# The stubs that are built, installed and packed by default come from a
# Debian 11 root (scripts/debian11), so that installers start on older
# distributions too; STUBS=host builds them with this machine's compiler.
STUBS ?= debian11
STUB_BUILD = -DSTOWIX_STUB_BUILD=$(STUBS) -DSTOWIX_STUB_JOBS=$(JOBS)

.PHONY: all deps build install install-windows test test-plain test-asan fuzz-smoke test-windows windows demo bench deb clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(STUB_BUILD)
	cmake --build $(BUILD) -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

test: deps test-plain test-asan fuzz-smoke test-windows

test-plain:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(STUB_BUILD) $(WERROR)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSTOWIX_SANITIZE=ON -DSTOWIX_BENCH=OFF \
	  -DSTOWIX_STUB_BUILD=host -DSTOWIX_STUB_JOBS=$(JOBS) $(WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Each fuzz target runs briefly on its seed corpus; longer runs: make fuzz-smoke FUZZ_SECONDS=600
fuzz-smoke:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTOWIX_FUZZ=ON $(WERROR)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	scripts/run-fuzzers $(FUZZ_BUILD)/bin $(FUZZ_SECONDS)

# The Windows programs, cross-built with mingw-w64 (statically linked).
windows: deps
	cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=scripts/mingw-w64.cmake \
	  -DSTOWIX_BENCH=OFF -DSTOWIX_HOST_BIN_DIR=$(CURDIR)/$(BUILD)/bin -DSTOWIX_STUB_JOBS=$(JOBS)
	cmake --build $(WIN_BUILD) -j $(JOBS) --target presetup presetup-con stowix

# The Windows programs as a tree to copy to Windows (cmake --install of the
# Windows build): bin/stowix.exe, libexec/stowix/presetup.exe and
# presetup-con.exe, where the installed stowix.exe finds them.
install-windows: windows
	cmake --install $(WIN_BUILD) --prefix $(WIN_PREFIX)

# The Windows tests under Wine, beside the Linux tool of test-plain (one
# Wine prefix and one Xvfb for the run: scripts/test-windows).
test-windows: test-plain windows
	cmake --build $(WIN_BUILD) -j $(JOBS)
	scripts/test-windows $(WIN_BUILD) -j $(JOBS)

deb: deps
	scripts/make-deb dist

demo: build
	scripts/demo $(BUILD)/bin

bench: build
	bench/compare $(BUILD)/bin

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WIN_BUILD)
