# Developer entry points. `make run ARGS="--headless --frames 60"`, `make test`, `make bench`,
# `make fuzz FUZZ_SECONDS=600`.
SHELL := /bin/bash
.DEFAULT_GOAL := build

DEBIAN_PACKAGES := cmake g++ clang pkg-config libsdl2-dev libfreetype-dev libpng-dev zlib1g-dev \
  fonts-dejavu-core nlohmann-json3-dev libsqlite3-dev libgtest-dev libgmock-dev googletest \
  libbenchmark-dev xvfb xauth x11-apps xdotool valgrind libclang-rt-14-dev python3 clang-format-16 clang-tidy

JOBS := $(shell nproc)
RELEASE_DIR := build/release
ASAN_DIR := build/asan
FUZZ_DIR := build/fuzz
# Warnings fail the build on CI; locally they are only shown.
WERROR ?= $(if $(CI),ON,OFF)
# Seconds each fuzz target runs in `make fuzz`, and in the smoke run of `make test`.
FUZZ_SECONDS ?= 10
FUZZ_SMOKE_SECONDS ?= 5
ARGS ?=

CMAKE_COMMON := -DQUARROW_WERROR=$(WERROR)

.PHONY: deps build configure-release run test test-release test-asan test-fuzz bench fuzz clean format lint
# Each step builds with -j itself; make runs the steps one after another.
.NOTPARALLEL:

deps:
	@missing=""; \
	for p in $(DEBIAN_PACKAGES); do \
	  dpkg -s "$$p" 2>/dev/null | grep -q '^Status: install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing Debian packages:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  $$sudo env DEBIAN_FRONTEND=noninteractive apt-get update && \
	  $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	fi

configure-release: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_COMMON)

build: configure-release
	cmake --build $(RELEASE_DIR) -j$(JOBS)

run: deps build
	./$(RELEASE_DIR)/quarrow $(ARGS)

test: deps test-release test-asan test-fuzz

test-release: build
	ctest --test-dir $(RELEASE_DIR) --output-on-failure -j$(JOBS)

# -O1 keeps the sanitizer build quick to run; no NDEBUG, so asserts are checked.
test-asan: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DQUARROW_SANITIZE=ON $(CMAKE_COMMON)
	cmake --build $(ASAN_DIR) -j$(JOBS)
	ctest --test-dir $(ASAN_DIR) --output-on-failure -j$(JOBS)

# Every benchmark and the idle check under Xvfb, as one table of figures and targets.
bench: deps build
	python3 tools/bench_table.py $(RELEASE_DIR)

# A short run of every fuzz target: the parsers of stored texts and the script reader.
test-fuzz: deps
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_SMOKE_SECONDS)

fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUARROW_FUZZ=ON -DQUARROW_BUILD_TESTS=OFF -DQUARROW_BUILD_BENCH=OFF $(CMAKE_COMMON)
	cmake --build $(FUZZ_DIR) --target quarrow_fuzzers -j$(JOBS)
	@shopt -s nullglob; fuzzers=($(FUZZ_DIR)/fuzz_*); \
	if [ $${#fuzzers[@]} -eq 0 ]; then echo "No fuzz targets in fuzz/."; fi; \
	for f in "$${fuzzers[@]}"; do \
	  name=$$(basename "$$f"); name=$${name#fuzz_}; \
	  work="$(FUZZ_DIR)/corpus/$$name"; mkdir -p "$$work"; \
	  seeds=(); [ -d "fuzz/corpus/$$name" ] && seeds=("fuzz/corpus/$$name"); \
	  echo "== $$f ($(FUZZ_SECONDS) s)"; \
	  "$$f" -max_total_time=$(FUZZ_SECONDS) -artifact_prefix="$(FUZZ_DIR)/" "$$work" "$${seeds[@]}" || exit 1; \
	done

clean:
	rm -rf build

# Formats every C++ file the repository tracks, in place.
format: deps
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-16 -i

# clang-tidy over the sources with the release build's compile commands (.clang-tidy names the checks).
lint: deps configure-release
	run-clang-tidy -quiet -p $(RELEASE_DIR) -j$(JOBS) '/(src|tests|bench)/'
