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

# Every target prints one line a stage (redrawn with its progress on a
# terminal) and keeps the stages' whole output in $(BUILD)/TARGET.log, whose
# path a failure names (see scripts/stage). What scripts/install-deps says
# and what the programs, tests and benchmarks report still show.
LOG       = $(BUILD)/$@.log
STAGE     = ./scripts/stage "make $@" $(LOG)
NEW_LOG   = mkdir -p $(BUILD) && : >$(LOG)
define configured
	@$(NEW_LOG)
	@$(STAGE) "configuring" cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
endef

# The program and gzbtool. ARGS go to the program.
play: deps
	$(configured)
	@$(STAGE) "building gzorb and gzbtool" cmake --build $(BUILD) -j $(JOBS) --target gzorb gzbtool
	@cd "$(CURDIR)" && ./$(BUILD)/gzorb $(ARGS)

designer: deps
	$(configured)
	@$(STAGE) "building gzorbd and gzbtool" cmake --build $(BUILD) -j $(JOBS) --target gzorbd gzbtool
	@cd "$(CURDIR)" && ./$(BUILD)/gzorbd $(ARGS)

deps:
	@./scripts/install-deps

configure: deps
	$(configured)

test-deps:
	@./scripts/install-deps --test

build: deps
	$(configured)
	@$(STAGE) "building" cmake --build $(BUILD) -j $(JOBS)

# The sanitizer build takes its glyphs from the table kept in the tree and
# the other build from the console font where it is installed, so that the
# tests see both (Font.CommittedTableIsWhatFontgenMakes holds them equal).
build-asan: deps
	@$(NEW_LOG)
	@$(STAGE) "configuring with AddressSanitizer and UBSan" cmake -S . -B $(BUILD_ASAN) -DGZORB_SANITIZE=ON \
		-DGZORB_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DGZORB_CONSOLE_FONT=OFF $(CMAKE_FLAGS)
	@$(STAGE) "building with AddressSanitizer and UBSan" cmake --build $(BUILD_ASAN) -j $(JOBS)

# The browser build: the glyph generator runs on the host, the rest is
# compiled to WebAssembly; the site ends up in $(BUILD_WEB)/site.
web: build test-deps
	@$(NEW_LOG)
	@NODE_PATH=/usr/share/nodejs $(STAGE) "configuring the browser build" emcmake cmake -S . -B $(BUILD_WEB) \
		-DCMAKE_BUILD_TYPE=Release -DGZORB_FONTGEN=$(CURDIR)/$(BUILD)/fontgen \
		-DGZORB_ICONGEN=$(CURDIR)/$(BUILD)/icongen -DGZORB_KEYTABLEGEN=$(CURDIR)/$(BUILD)/keytablegen $(CMAKE_FLAGS)
	@NODE_PATH=/usr/share/nodejs $(STAGE) "building for the browser" cmake --build $(BUILD_WEB) -j $(JOBS)

web-serve: web
	@echo "gzorb in the browser: http://localhost:$(WEB_PORT)/"
	cd $(BUILD_WEB)/site && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

# The site in the installed Chromium, Firefox ESR and WebKitGTK (each
# engine's suites: tests/web/package.json).
web-test: web
	@$(NEW_LOG)
	@$(STAGE) "installing the tests' DevTools client" sh -c 'cd tests/web && npm ci --no-audit --no-fund'
	cd tests/web && GZORB_SITE=$(CURDIR)/$(BUILD_WEB)/site GZORB_CONFORMANCE=$(CURDIR)/$(BUILD_WEB)/conformance \
		GZORB_HEADLESS=$(CURDIR)/$(BUILD)/gzorb npm test

# The browser's processor use on each waiting screen and its key to sound,
# in each engine, in a window on a private X server with a private sound
# server.
web-bench: web
	@$(NEW_LOG)
	@$(STAGE) "installing what the benchmark needs" ./scripts/install-deps --measure
	@$(STAGE) "installing the tests' DevTools client" sh -c 'cd tests/web && npm ci --no-audit --no-fund'
	cd tests/web && GZORB_SITE=$(CURDIR)/$(BUILD_WEB)/site npm run bench

# Every test, then every test again under AddressSanitizer and UBSan, then
# the browser tests. One line a stage on the terminal (and what failed);
# everything the stages print goes to $(BUILD)/test.log.
test:
	@$(NEW_LOG)
	@echo "make test: the whole output goes to $(LOG)"
	@$(STAGE) "installing what is missing" ./scripts/install-deps --test
	@$(STAGE) "building" $(MAKE) --no-print-directory build
	@$(STAGE) "building with AddressSanitizer and UBSan" $(MAKE) --no-print-directory build-asan
	@$(STAGE) "tests" sh -c 'cd $(BUILD) && ctest --output-on-failure -j $(JOBS)'
	@$(STAGE) "tests under AddressSanitizer and UBSan" sh -c 'cd $(BUILD_ASAN) && ctest --output-on-failure -j $(JOBS)'
	@$(STAGE) "browser build and tests in Chromium, Firefox and WebKit" $(MAKE) --no-print-directory web-test
	@echo "make test: all passed"

# The docs' pictures, from the scripts in docs/screenshots (and its keys/),
# into $(BUILD)/screenshots; copy them over the committed ones to update
# those.
screenshots: deps
	$(configured)
	@$(STAGE) "building gzorb and gzorbd" cmake --build $(BUILD) -j $(JOBS) --target gzorb gzorbd
	@./scripts/make-screenshots $(BUILD) $(BUILD)/screenshots
	@echo "The pictures are in $(BUILD)/screenshots/"

bench: build
	@./$(BUILD)/gzorb_bench

# Every fuzz target for FUZZ_SECONDS each (clang and libFuzzer; see tests/fuzz/run).
fuzz:
	@./scripts/install-deps --fuzz
	@$(NEW_LOG)
	@$(STAGE) "configuring the fuzz build" cmake -S . -B $(BUILD_FUZZ) -DGZORB_FUZZ=ON \
		-DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS)
	@$(STAGE) "building the fuzz targets" cmake --build $(BUILD_FUZZ) -j $(JOBS)
	@tests/fuzz/run $(BUILD_FUZZ) $(FUZZ_SECONDS)

# Installs under PREFIX (default /usr/local), below DESTDIR when set.
install: deps
	$(configured)
	@$(STAGE) "building" cmake --build $(BUILD) -j $(JOBS) --target $(INSTALLED_TARGETS)
	@DESTDIR="$(DESTDIR)" $(STAGE) "installing into $(DESTDIR)$(PREFIX)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, in $(BUILD)/package/.
package:
	@./scripts/install-deps --package
	$(configured)
	@$(STAGE) "building" cmake --build $(BUILD) -j $(JOBS) --target $(INSTALLED_TARGETS)
	@$(STAGE) "packing" sh -c 'cd $(BUILD) && cpack && cpack --config CPackSourceConfig.cmake'
	@sed -n 's/^CPack: - package: \(.*\) generated\.$$/make package: \1/p' $(LOG)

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
	@$(NEW_LOG)
	@JOBS=$(JOBS) $(STAGE) "SDL2 and libpng for Windows" ./scripts/windows-deps $(BUILD_WINDOWS)/deps
	@$(STAGE) "configuring the Windows build" cmake -S . -B $(BUILD_WINDOWS) \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/windows-x64.cmake \
		-DGZORB_WINDOWS_PREFIX=$(CURDIR)/$(BUILD_WINDOWS)/deps/prefix -DCMAKE_BUILD_TYPE=Release \
		-DGZORB_FONTGEN=$(CURDIR)/$(BUILD)/fontgen -DGZORB_ICONGEN=$(CURDIR)/$(BUILD)/icongen \
		-DCMAKE_CROSSCOMPILING_EMULATOR=$(WINE_RUN) $(CMAKE_FLAGS)
	@$(STAGE) "building for Windows" cmake --build $(BUILD_WINDOWS) -j $(JOBS)

# The zip and the 64-bit installer, in $(BUILD_WINDOWS)/package/.
windows-package: windows
	@$(NEW_LOG)
	@$(STAGE) "packing the zip, the installer and the source" \
	  sh -c 'cd $(BUILD_WINDOWS) && cpack && cpack --config CPackSourceConfig.cmake'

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
	@$(NEW_LOG)
	@$(STAGE) "unit tests under Wine" sh -c 'cd $(BUILD_WINDOWS) && $(WINE_RUN) ./gzorb_tests.exe'
	@$(STAGE) "benchmarks under Wine, once over briefly" sh -c 'cd $(BUILD_WINDOWS) && \
		$(WINE_RUN) ./gzorb_bench.exe --benchmark_filter=-WaitingScreens --benchmark_min_time=0.01'
	./tests/windows/run $(BUILD) $(BUILD_WINDOWS)
