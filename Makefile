# Thin wrapper over CMake and its presets (CMakePresets.json).
# `make` builds the programs into build/bin (preset release),
# `make run` starts korvane in the terminal on a fresh sample, `make run-part`
# starts the generator part on it, `make run-web` shows korvane in the browser on it,
# `make test` builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test (preset sanitize),
# once one case per process (ctest) and once each test program whole, its cases shuffled (scripts/test-whole),
# `make test-whole` runs only the latter,
# `make clang` builds the whole tree with clang, warnings as errors, without running anything (preset clang).
# `make install PREFIX=DIR` installs the release build under DIR (default /usr/local),
# `make package` writes the Debian package build/package/korvane_VERSION_ARCH.deb.
BUILD      := build
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
# What `make` and `make run` build: korvane, part, the tool and the sample maker.
# The test programs are built by `make test`, in its own build.
PROGRAMS   := korvane_exe part_exe kvtool mksample

.PHONY: all deps build run run-part run-web test test-whole clang bench install package clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target $(PROGRAMS)

run: build
	@scripts/make-sample $(BUILD) sample
	@cd sample && KORVANE_DRIVE_C="$$PWD" ../$(BUILD)/bin/korvane

run-part: build
	@scripts/make-sample $(BUILD) sample
	@cd sample && KORVANE_DRIVE_C="$$PWD" ../$(BUILD)/bin/part

# The sample in the browser: korvane-web prints the address to open
# (WEB_LISTEN=ADDR:PORT to listen elsewhere; another address needs --token).
WEB_LISTEN ?= 127.0.0.1:8080
run-web: build
	@cmake --build --preset release -j $(JOBS) --target korvane-web
	@scripts/make-sample $(BUILD) sample
	@$(BUILD)/bin/korvane-web --listen $(WEB_LISTEN) --drive C="$$PWD/sample"

test: deps
	@scripts/check-format
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	@ctest --preset sanitize -j $(JOBS)
	@scripts/test-whole --jobs $(JOBS)

# Every test program run whole: all of its cases in one process, shuffled
# with a seed it prints (scripts/test-whole --seed N repeats an order).
test-whole: deps
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	@scripts/test-whole --jobs $(JOBS)

clang: deps
	@cmake --preset clang >/dev/null
	@cmake --build --preset clang -j $(JOBS)

# The table of ratios against SQLite first, then the benchmarks of the screen and of kvtool,
# then korvane-web's (bench/web: keystroke round trips, sessions' memory and CPU).
bench: build
	@cmake --build --preset release -j $(JOBS) --target benchmarks
	@KV_BENCH_JOBS=$(JOBS) bench/run_bench.py $(BUILD)/bench
	@for b in browse draw load export part; do echo "== bench_$$b"; $(BUILD)/bench/bench_$$b; done
	@cmake --build --preset release -j $(JOBS) --target korvane-web
	@echo "== korvane-web"; KV_BIN_DIR=$(BUILD)/bin KV_NPM_DIR=$(BUILD)/npm node bench/web/bench_web.mjs

# Everything that is installed: the programs, the 32-bit libraries, the sample step program, the manual pages.
install: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target installables
	@cmake --install $(BUILD) --prefix "$(PREFIX)"

package: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target installables
	@cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/package

clean:
	rm -rf $(BUILD)
