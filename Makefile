# The two commands a newcomer needs: `make play` and `make test`.
BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_WEB  ?= build-web
WEB_PORT   ?= 8642
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
ARGS       ?=
PREFIX     ?= /usr/local
DESTDIR    ?=

# What an install or the package holds, without the tests and benchmarks.
INSTALLED_TARGETS = gzorb gzorbd gzbtool icons packaging_files

.PHONY: play designer test test-deps bench fuzz build build-asan configure install package check-package web web-serve web-test deps format clean screenshots web-bench

# The program and gzbtool, quietly: the build's chatter goes to a log, its
# errors and warnings to the terminal. ARGS go to the program.
play: configure
	@cmake --build $(BUILD) -j $(JOBS) --target gzorb gzbtool >$(BUILD)/play.log || \
	  { echo "make play: the build failed; its log is $(BUILD)/play.log" >&2; exit 1; }
	@cd "$(CURDIR)" && ./$(BUILD)/gzorb $(ARGS)

designer: configure
	@cmake --build $(BUILD) -j $(JOBS) --target gzorbd gzbtool >$(BUILD)/designer.log || \
	  { echo "make designer: the build failed; its log is $(BUILD)/designer.log" >&2; exit 1; }
	@cd "$(CURDIR)" && ./$(BUILD)/gzorbd $(ARGS)

deps:
	@./scripts/install-deps

configure: deps
	@mkdir -p $(BUILD)
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >$(BUILD)/configure.log || \
	  { echo "cmake: configuring failed; its log is $(BUILD)/configure.log" >&2; exit 1; }

test-deps:
	@./scripts/install-deps --test

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(BUILD_ASAN) -DGZORB_SANITIZE=ON -DGZORB_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(BUILD_ASAN) -j $(JOBS)

# The browser build: the glyph generator runs on the host, the rest is
# compiled to WebAssembly; the site ends up in $(BUILD_WEB)/site.
web: build test-deps
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(BUILD_WEB) -DCMAKE_BUILD_TYPE=Release \
		-DGZORB_FONTGEN=$(CURDIR)/$(BUILD)/fontgen -DGZORB_ICONGEN=$(CURDIR)/$(BUILD)/icongen \
		-DGZORB_KEYTABLEGEN=$(CURDIR)/$(BUILD)/keytablegen $(CMAKE_FLAGS)
	NODE_PATH=/usr/share/nodejs cmake --build $(BUILD_WEB) -j $(JOBS)

web-serve: web
	@echo "gzorb in the browser: http://localhost:$(WEB_PORT)/"
	cd $(BUILD_WEB)/site && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

# The site in the installed Chromium, Firefox ESR and WebKitGTK (each
# engine's suites: tests/web/package.json).
web-test: web
	cd tests/web && npm ci --no-audit --no-fund
	cd tests/web && GZORB_SITE=$(CURDIR)/$(BUILD_WEB)/site GZORB_CONFORMANCE=$(CURDIR)/$(BUILD_WEB)/conformance \
		GZORB_HEADLESS=$(CURDIR)/$(BUILD)/gzorb npm test

# The browser's processor use on each waiting screen.
web-bench: web
	cd tests/web && npm ci --no-audit --no-fund
	cd tests/web && GZORB_SITE=$(CURDIR)/$(BUILD_WEB)/site npm run bench

# Every test, then every test again under AddressSanitizer and UBSan, then
# the browser tests. One line a stage on the terminal (and what failed);
# everything the stages print goes to $(TEST_LOG).
TEST_LOG = $(BUILD)/test.log
test:
	@mkdir -p $(BUILD) && : >$(TEST_LOG)
	@echo "make test: the whole output goes to $(TEST_LOG)"
	@./scripts/test-step $(TEST_LOG) "installing what is missing" ./scripts/install-deps --test
	@./scripts/test-step $(TEST_LOG) "building" $(MAKE) --no-print-directory build
	@./scripts/test-step $(TEST_LOG) "building with AddressSanitizer and UBSan" $(MAKE) --no-print-directory build-asan
	@./scripts/test-step $(TEST_LOG) "tests" sh -c 'cd $(BUILD) && ctest --output-on-failure -j $(JOBS)'
	@./scripts/test-step $(TEST_LOG) "tests under AddressSanitizer and UBSan" \
	  sh -c 'cd $(BUILD_ASAN) && ctest --output-on-failure -j $(JOBS)'
	@./scripts/test-step $(TEST_LOG) "browser build and tests in Chromium, Firefox and WebKit" $(MAKE) --no-print-directory web-test
	@echo "make test: all passed"

# The README's pictures, from the scripts in docs/screenshots, into
# $(BUILD)/screenshots; copy them over the committed ones to update those.
screenshots: configure
	@cmake --build $(BUILD) -j $(JOBS) --target gzorb gzorbd >$(BUILD)/screenshots.log || \
	  { echo "make screenshots: the build failed; its log is $(BUILD)/screenshots.log" >&2; exit 1; }
	@./scripts/make-screenshots $(BUILD) $(BUILD)/screenshots
	@echo "The pictures are in $(BUILD)/screenshots/"

bench: build
	./$(BUILD)/gzorb_bench

# Every fuzz target for FUZZ_SECONDS each (clang and libFuzzer; see tests/fuzz/run).
fuzz:
	./scripts/install-deps --fuzz
	cmake -S . -B $(BUILD_FUZZ) -DGZORB_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS)
	cmake --build $(BUILD_FUZZ) -j $(JOBS)
	tests/fuzz/run $(BUILD_FUZZ) $(FUZZ_SECONDS)

# Installs under PREFIX (default /usr/local), below DESTDIR when set.
install: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(INSTALLED_TARGETS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, in $(BUILD)/package/.
package: configure
	@./scripts/install-deps --package
	cmake --build $(BUILD) -j $(JOBS) --target $(INSTALLED_TARGETS)
	cd $(BUILD) && cpack

# Builds the package, checks it with lintian, installs it here, runs it and
# removes it again (root or sudo).
check-package:
	@./scripts/install-deps --package
	./scripts/check-package $(BUILD)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_WEB) $(BUILD_FUZZ)

# ---- Windows, cross-built with mingw-w64 and run under Wine -------------------
BUILD_WINDOWS ?= build-windows
WINE_RUN = $(CURDIR)/scripts/wine-run
export WINEPREFIX ?= $(CURDIR)/$(BUILD_WINDOWS)/wine

.PHONY: windows windows-package windows-test wine-prefix

# The host's fontgen and icongen draw the glyphs and the icon; SDL2, libpng
# and the test libraries are built for Windows once into the build folder.
windows: build
	@./scripts/install-deps --windows
	JOBS=$(JOBS) ./scripts/windows-deps $(BUILD_WINDOWS)/deps
	cmake -S . -B $(BUILD_WINDOWS) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/windows-x64.cmake \
		-DGZORB_WINDOWS_PREFIX=$(CURDIR)/$(BUILD_WINDOWS)/deps/prefix -DCMAKE_BUILD_TYPE=Release \
		-DGZORB_FONTGEN=$(CURDIR)/$(BUILD)/fontgen -DGZORB_ICONGEN=$(CURDIR)/$(BUILD)/icongen \
		-DCMAKE_CROSSCOMPILING_EMULATOR=$(WINE_RUN) $(CMAKE_FLAGS)
	cmake --build $(BUILD_WINDOWS) -j $(JOBS)

# The zip and the 64-bit installer, in $(BUILD_WINDOWS)/package/.
windows-package: windows
	cd $(BUILD_WINDOWS) && cpack

# A Wine prefix made once and its server kept running (until a minute after
# the last program): without it each test pays Wine's start-up and ctest may
# hang on the server's output.
wine-prefix:
	@mkdir -p $(WINEPREFIX)
	@wineserver -p60 >/dev/null 2>&1 </dev/null
	@$(WINE_RUN) wineboot -i >/dev/null 2>&1 </dev/null

# The unit tests under Wine, in one process (ctest in $(BUILD_WINDOWS) runs
# them one by one, each paying Wine's start), the benchmarks once over
# briefly, then the programs against Linux's: pictures and saved files byte
# for byte, a window on an X server, the installer.
windows-test: windows-package wine-prefix
	cd $(BUILD_WINDOWS) && $(WINE_RUN) ./gzorb_tests.exe
	cd $(BUILD_WINDOWS) && $(WINE_RUN) ./gzorb_bench.exe --benchmark_filter=-WaitingScreens \
		--benchmark_min_time=0.01 >bench.log
	./tests/windows/run $(BUILD) $(BUILD_WINDOWS)
