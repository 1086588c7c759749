# Front door of the build: every target installs what is missing, configures
# with CMake and builds.  See README.md.

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local
FUZZ_SECONDS ?= 300
CMAKE_FLAGS ?=

.PHONY: all deps build run test unit-test asan-test bench fuzz fuzz-smoke install uninstall deb clean check-export

all: build

deps:
	@./scripts/deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DCMAKE_COMPILE_WARNING_AS_ERROR=ON $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/demo/scene && ../../driver/shpview

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600
	$(MAKE) asan-test
	$(MAKE) fuzz-smoke

asan-test: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSHPVIEW_SANITIZE=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	    ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L unit --timeout 900

# Heavy: Blender imports the exported demo (installs blender when missing).
check-export: build
	./tests/export/check_blender.sh $(BUILD) $(EXPORT_PICTURE)

fuzz-smoke:
	@if [ -x scripts/fuzz.sh ]; then FUZZ_BUILD=$(FUZZ_BUILD) ./scripts/fuzz.sh 30; fi

fuzz: deps
	FUZZ_BUILD=$(FUZZ_BUILD) ./scripts/fuzz.sh $(FUZZ_SECONDS)

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS) --target shpbench shpbench_window shpgen
	./build-bench/bench/shpbench
	./build-bench/bench/shpbench_window

# The prefix is given when installing, not when configuring: one build can be
# installed anywhere.  uninstall removes what the last install from $(BUILD)
# put in place (its manifest), and the directories it created, once empty.
install: build
	cmake --install $(BUILD) --prefix $(abspath $(PREFIX))

uninstall:
	cmake -DMANIFEST=$(abspath $(BUILD))/install_manifest.txt -P cmake/uninstall.cmake

deb: build
	@if [ -n "$(MAINTAINER)" ]; then cmake -DSHPVIEW_MAINTAINER="$(MAINTAINER)" $(BUILD); fi
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/shpview_*.deb

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) build-bench
