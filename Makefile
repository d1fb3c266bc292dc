# Thin wrapper over CMake. `make` builds the programs into build/bin,
# `make run` starts korvane in the terminal on a fresh sample, `make run-part`
# starts the generator part on it,
# `make test` builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
BUILD      := build
TEST_BUILD := build/sanitize
JOBS       ?= $(shell nproc)
# What `make` and `make run` build: korvane, part, the tool and the sample maker.
# The test programs are built by `make test`, in its own build.
PROGRAMS   := korvane_exe part_exe kvtool mksample

.PHONY: all deps build run run-part test bench clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

run: build
	@scripts/make-sample $(BUILD) sample
	@cd sample && KORVANE_DRIVE_C="$$PWD" ../$(BUILD)/bin/korvane

run-part: build
	@scripts/make-sample $(BUILD) sample
	@cd sample && KORVANE_DRIVE_C="$$PWD" ../$(BUILD)/bin/part

test: deps
	@scripts/check-format
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD)
