# Front door of the build: every target installs what is missing, configures
# with CMake and builds.  See README.md.

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
ARM_BUILD  ?= build-aarch64
WEB_BUILD  ?= build-web
WEB_PORT   ?= 8070
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local
FUZZ_SECONDS ?= 300
CMAKE_FLAGS ?=

.PHONY: all help deps build run test unit-test asan-test bench fuzz fuzz-smoke install uninstall deb clean check-export check-import \
        check-projection aarch64 test-aarch64 test-ports check-fresh web web-serve web-test web-test-firefox web-bench \
        web-node-modules export-node-modules architecture-picture

all: build

# scripts/deps.sh installs what building and running the programs needs;
# the targets that test add the test tools (their prerequisites see that too).
DEPS_FOR =
test asan-test fuzz-smoke fuzz bench web-bench check-export check-import export-node-modules: DEPS_FOR = test

deps:
	@./scripts/deps.sh $(DEPS_FOR)

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DCMAKE_COMPILE_WARNING_AS_ERROR=ON $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/demo/scene && ../../driver/shpview

# What a user's machine needs: the native tests, the sanitizer run, the
# fuzz smoke run and the browser tests.  A build configured before
# GoogleTest came with the test packages is configured again, now with its
# tests.
test: build export-node-modules
	@[ -f $(BUILD)/tests/CTestTestfile.cmake ] || { cmake $(BUILD) && cmake --build $(BUILD) -j $(JOBS); }
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS) --timeout 600
	$(MAKE) asan-test
	$(MAKE) fuzz-smoke
	$(MAKE) web-test

# The ports, each built here and run under an emulator (CI runs them after
# make test).  A port's test target adds itself here.
PORT_TESTS = test-aarch64
test-ports:
	@for t in $(PORT_TESTS); do $(MAKE) $$t || exit 1; done

# Heavy: a Debian 12 system of its own under $(BUILD)/fresh (debootstrap,
# only git and make added), where a clone of this checkout's HEAD runs make
# test as root, then make run and make test as a plain user; each with its
# wall time.  Everything it made and mounted goes at the end.  As root.
check-fresh:
	@./scripts/deps.sh fresh
	./scripts/check_fresh.sh $(abspath $(BUILD))/fresh $(JOBS)

asan-test: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSHPVIEW_SANITIZE=ON -DSHPVIEW_BENCH=OFF \
	    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target unit_tests
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	    ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L unit --timeout 900

# Heavy: Blender imports the exported demo (installs blender when missing).
check-export: build
	./tests/export/check_blender.sh $(BUILD) $(EXPORT_PICTURE)

# Heavy: Blender re-exports the exported demo and makes a textured cube;
# shpimport brings both in (installs blender when missing).
check-import: build
	./tests/import/check_blender.sh $(BUILD)

fuzz-smoke: deps
	@if [ -x scripts/fuzz.sh ]; then FUZZ_BUILD=$(FUZZ_BUILD) ./scripts/fuzz.sh 15; fi

fuzz: deps
	FUZZ_BUILD=$(FUZZ_BUILD) ./scripts/fuzz.sh $(FUZZ_SECONDS)

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS) --target shpbench shpbench_window shpgen
	./build-bench/bench/shpbench
	./build-bench/bench/shpbench_window
	$(MAKE) web-bench

# The browser build: Debian's Emscripten (no ports, no SDL) into
# $(WEB_BUILD)/site, with the demo scene of the native build (and its tools,
# which the browser tests hold the page's tools to).  Debian's emcc
# finds its JavaScript parser (acorn) only through NODE_PATH when the
# machine's node is not Debian's.
EMENV = NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH}

web: $(BUILD)/build.ninja
	@./scripts/deps.sh web
	cmake --build $(BUILD) -j $(JOBS) --target demo_scene shprender icons shpcheck shptex shpimport shpexport
	$(EMENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DSHPVIEW_DEMO_DIR=$(abspath $(BUILD))/demo/scene \
	    -DSHPVIEW_ICON_DIR=$(abspath $(BUILD))/packaging/icons
	$(EMENV) cmake --build $(WEB_BUILD) -j $(JOBS)

web-serve: web
	@echo "shpview in the browser: http://127.0.0.1:$(WEB_PORT)/"
	python3 -m http.server --bind 127.0.0.1 --directory $(WEB_BUILD)/site $(WEB_PORT)

# The picture of docs/architecture.md, from docs/architecture.dot.
architecture-picture: DEPS_FOR = docs
architecture-picture: deps
	dot -Tpng docs/architecture.dot -o docs/architecture.png

# The Khronos glTF validator as tests/export/package-lock.json pins it, for
# the export tests of ctest.
export-node-modules: tests/export/node_modules/.package-lock.json
tests/export/node_modules/.package-lock.json: tests/export/package-lock.json | deps
	cd tests/export && npm ci --no-audit --no-fund --loglevel=error
	@touch $@

# puppeteer-core as tests/web/package-lock.json pins it.
web-node-modules: tests/web/node_modules/.package-lock.json
tests/web/node_modules/.package-lock.json: tests/web/package-lock.json
	cd tests/web && npm ci --no-audit --no-fund
	@touch $@

# In chromium all of them; in firefox-esr, when installed, the frames check,
# the demo, the tools against the native ones and within the page's memory,
# the workshop's panels and the tools offline (make web-test-firefox: all
# of them).
WEB_TEST_FIREFOX = --test-name-pattern="render equals shprender" --test-name-pattern="shows the demo" \
                   --test-name-pattern="as the native tool" --test-name-pattern="retextured and saved" \
                   --test-name-pattern="offline after one visit, the tools run" \
                   --test-name-pattern="budget stops as on the command line"
WEB_TESTS = web_test.mjs tools_test.mjs
web-test: web web-node-modules
	cd tests/web && node --test $(WEB_TESTS)
	@if command -v firefox-esr >/dev/null 2>&1 || [ -n "$$SHPVIEW_FIREFOX" ]; then \
	    echo "cd tests/web && SHPVIEW_BROWSER=firefox node --test $(WEB_TEST_FIREFOX) $(WEB_TESTS)"; \
	    cd tests/web && SHPVIEW_BROWSER=firefox node --test $(WEB_TEST_FIREFOX) $(WEB_TESTS); \
	else echo "firefox-esr is not installed: the browser tests ran in chromium only"; fi

web-test-firefox: web web-node-modules
	cd tests/web && SHPVIEW_BROWSER=firefox node --test $(WEB_TESTS)

web-bench: web web-node-modules
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS) --target shpbench shpgen shprender
	cd tests/web && SHPVIEW_BENCH_BUILD=$(abspath build-bench) node web_bench.mjs
	@if command -v firefox-esr >/dev/null 2>&1 || [ -n "$$SHPVIEW_FIREFOX" ]; then \
	    echo "cd tests/web && SHPVIEW_BROWSER=firefox node web_bench.mjs"; \
	    cd tests/web && SHPVIEW_BROWSER=firefox SHPVIEW_BENCH_BUILD=$(abspath build-bench) node web_bench.mjs; \
	else echo "firefox-esr is not installed: the browser figures are chromium's only"; fi

# The integer projection against the x87 computation for all 2^32 argument
# pairs of ProjectX and of ProjectY, on every core (x86-64 only).
check-projection: build
	@[ "$$(uname -m)" = x86_64 ] || { echo "check-projection needs an x86-64 machine (the x87)" >&2; exit 1; }
	cmake --build $(BUILD) -j $(JOBS) --target check_projection
	./$(BUILD)/tests/reference/check_projection

# The viewer, the tools and the unit tests for 64-bit ARM (Debian's cross
# compiler and arm64 libraries, SDL2 among them, see scripts/deps.sh).
aarch64: deps
	@./scripts/deps.sh arm
	cmake -S . -B $(ARM_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/aarch64-linux-gnu.cmake) -DSHPVIEW_WINDOW=ON -DSHPVIEW_BENCH=OFF \
	    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
	cmake --build $(ARM_BUILD) -j $(JOBS) --target shpview shprender shpcheck shpdump pcxinfo shpexport shptex shpimport unit_tests

# The ARM unit tests (golden frames among them) under qemu-user, then the
# ARM shprender's frames against the native ones, byte for byte, and the ARM
# viewer's counts and run-time errors against the native viewer's.
test-aarch64: build aarch64
	ctest --test-dir $(ARM_BUILD) --output-on-failure -j $(JOBS) -L unit --timeout 600
	./scripts/compare_frames.sh $(BUILD)/tools/shprender $(ARM_BUILD)/tools/shprender $(BUILD)/demo/scene \
	    $(BUILD)/driver/shpview $(ARM_BUILD)/driver/shpview

# The prefix is given when installing, not when configuring: one build can be
# installed anywhere.  uninstall removes what the last install from $(BUILD)
# put in place (its manifest), and the directories it created, once empty.
install: build
	cmake --install $(BUILD) --prefix $(abspath $(PREFIX))

uninstall:
	cmake -DMANIFEST=$(abspath $(BUILD))/install_manifest.txt -P cmake/uninstall.cmake

deb: build
	@./scripts/deps.sh deb
	@if [ -n "$(MAINTAINER)" ]; then cmake -DSHPVIEW_MAINTAINER="$(MAINTAINER)" $(BUILD); fi
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/shpview_*.deb

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(ARM_BUILD) build-bench $(WEB_BUILD) $(WIN_BUILD)

# One line for each target; keep it in step with the targets above.
help:
	@echo "make TARGET, TARGET one of:"
	@echo "  build             the programs, tests and demo into $(BUILD)/ (the default)"
	@echo "  run               shpview on the demo scene"
	@echo "  test              the tests a machine needs: ctest, asan-test, fuzz-smoke, web-test"
	@echo "  test-ports        the ports' tests under their emulators: $(PORT_TESTS)"
	@echo "  check-fresh       heavy: make test, run, test on a new Debian 12 (debootstrap; as root)"
	@echo "  asan-test         the unit tests with AddressSanitizer and UBSan ($(ASAN_BUILD)/)"
	@echo "  fuzz-smoke        each fuzz target for 15 seconds"
	@echo "  fuzz              each fuzz target for FUZZ_SECONDS (default 300)"
	@echo "  bench             the benchmarks (Release build in build-bench/), then web-bench"
	@echo "  export-node-modules the glTF validator (npm ci) for the export tests; make test runs it"
	@echo "  architecture-picture docs/architecture.png from docs/architecture.dot (graphviz)"
	@echo "  check-export      heavy: Blender imports the exported demo"
	@echo "  check-import      heavy: Blender's models brought in with shpimport"
	@echo "  check-projection  the integer projection against the x87 for all arguments"
	@echo "  aarch64           the viewer, tools and unit tests for 64-bit ARM ($(ARM_BUILD)/)"
	@echo "  test-aarch64      the ARM unit tests under qemu-user, its frames and viewer against ours"
	@echo "  windows           every program for Windows (MinGW-w64, static) and the zip, into $(WIN_BUILD)/"
	@echo "  test-windows      the Windows unit tests and programs under wine, against the native build"
	@echo "  web               the browser build into $(WEB_BUILD)/site"
	@echo "  web-serve         the browser build on http://127.0.0.1:$(WEB_PORT)/"
	@echo "  web-test          the page's tests in headless Chromium, and Firefox ESR where installed"
	@echo "  web-test-firefox  the page's tests in Firefox alone"
	@echo "  web-bench         the page's benchmarks"
	@echo "  install           into PREFIX (default /usr/local)"
	@echo "  uninstall         what the last install from $(BUILD) put in place"
	@echo "  deb               a Debian package of the build"
	@echo "  deps              the Debian packages the build needs (scripts/deps.sh; its groups add test, arm, web, deb, windows, docs, fresh, blender)"
	@echo "  clean             every build folder"
	@echo "Variables: JOBS (parallel jobs), PREFIX, BUILD, CMAKE_FLAGS."

# --- Windows -----------------------------------------------------------------
# Every program for 64-bit Windows with Debian's MinGW-w64, static, into
# $(WIN_BUILD)/ (libpng, libwebp, giflib and libmeshoptimizer cross-built
# once from their Debian source packages into $(WIN_BUILD)/prefix), and the
# zip to hand out.
# test-windows runs them under wine against the native build.
WIN_BUILD ?= build-windows
WIN_ZIP    = $(WIN_BUILD)/shpview-$(shell grep -m1 -o 'shpview VERSION [0-9.]*' CMakeLists.txt | cut -d' ' -f3)-windows-x86_64.zip
WIN_CMAKE  = cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/x86_64-w64-mingw32.cmake) -DSHPVIEW_WIN_PREFIX=$(abspath $(WIN_BUILD))/prefix \
    -DSHPVIEW_BENCH=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
WIN_PROGRAMS = shpview shprender shpcheck shpdump pcxinfo shpexport shptex shpimport

.PHONY: windows windows-programs test-windows

windows-programs:
	@./scripts/deps.sh windows
	./scripts/windows_libs.sh $(WIN_BUILD)/deps $(WIN_BUILD)/prefix $(JOBS)
	$(WIN_CMAKE)
	cmake --build $(WIN_BUILD) -j $(JOBS) --target $(WIN_PROGRAMS) demo_scene

windows: windows-programs
	./scripts/windows_zip.sh $(WIN_BUILD) $(WIN_ZIP)

# The unit tests under wine, then every program against the native build's.
test-windows: build windows-programs
	cmake --build $(WIN_BUILD) -j $(JOBS) --target unit_tests
	ctest --test-dir $(WIN_BUILD) --output-on-failure --no-tests=error -j $(JOBS) -L unit --timeout 600
	./scripts/test_windows.sh $(BUILD) $(WIN_BUILD)

PORT_TESTS += test-windows
