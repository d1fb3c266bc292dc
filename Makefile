# Thin wrapper over CMake. `make` builds the programs into build/bin,
# `make run` starts korvane in the terminal on a fresh sample,
# `make test` builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
BUILD      := build
TEST_BUILD := build/sanitize
JOBS       ?= $(shell nproc)

.PHONY: all deps build run test bench clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/make-sample $(BUILD) sample
	@cd sample && KORVANE_DRIVE_C="$$PWD" ../$(BUILD)/bin/korvane

test: deps
	@scripts/check-format
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The table of ratios against SQLite first, then the benchmarks of the screen and of kvtool.
bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@bench/run_bench.py $(BUILD)/bench
	@for b in browse draw load; do echo "== bench_$$b"; $(BUILD)/bench/bench_$$b; done

clean:
	rm -rf $(BUILD)
