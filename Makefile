# The README's commands. Every target installs the Debian packages it needs first.
SHELL := /bin/bash
BUILD_DIR ?= build
RT_BUILD_DIR ?= build-rt
ASAN_BUILD_DIR ?= build-asan
JOBS ?= $(shell nproc)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_MAXSIZE := 5G
# Precompiled headers are cached only when their defines and time macros may be ignored.
export CCACHE_SLOPPINESS := pch_defines,time_macros

CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
CLANG ?= clang-22
CLANGXX ?= clang++-22

.PHONY: setup configure build test run bench check-rt check-asan clean

setup:
	@bash scripts/install-deps.sh

configure: setup
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@bash scripts/run-tests.sh $(BUILD_DIR) $(JOBS)

run: build
	@if [ -x $(BUILD_DIR)/app/Zendrel ]; then \
	  $(BUILD_DIR)/app/Zendrel; \
	else echo "The application is not built yet."; exit 1; fi

bench: build
	@for b in $(BUILD_DIR)/bench/zendrel_bench_*; do if [ -x "$$b" ]; then "$$b"; fi; done

# The engine, the model and the plugins built with clang's RealtimeSanitizer:
# any lock, allocation or wait on an audio path fails the tests.
check-rt: setup
	cmake -S . -B $(RT_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=$(CLANG) -DCMAKE_CXX_COMPILER=$(CLANGXX) \
	  -DZENDREL_WITH_GUI=OFF -DZENDREL_BENCH=OFF -DZENDREL_SANITIZER=realtime
	cmake --build $(RT_BUILD_DIR) -j $(JOBS)
	@bash scripts/run-tests.sh $(RT_BUILD_DIR) $(JOBS)

check-asan: setup
	cmake -S . -B $(ASAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=$(CLANG) -DCMAKE_CXX_COMPILER=$(CLANGXX) \
	  -DZENDREL_WITH_GUI=OFF -DZENDREL_BENCH=OFF -DZENDREL_SANITIZER=address -DZENDREL_FUZZ=ON
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	@bash scripts/run-tests.sh $(ASAN_BUILD_DIR) $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(RT_BUILD_DIR) $(ASAN_BUILD_DIR)
