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

.PHONY: play designer test bench fuzz build build-asan web web-serve web-test deps format clean

play: build
	cd "$(CURDIR)" && ./$(BUILD)/gzorb $(ARGS)

designer: build
	cd "$(CURDIR)" && ./$(BUILD)/gzorbd $(ARGS)

deps:
	./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(BUILD_ASAN) -DGZORB_SANITIZE=ON -DGZORB_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(BUILD_ASAN) -j $(JOBS)

# The browser build: the glyph generator runs on the host, the rest is
# compiled to WebAssembly; the site ends up in $(BUILD_WEB)/site.
web: build
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(BUILD_WEB) -DCMAKE_BUILD_TYPE=Release \
		-DGZORB_FONTGEN=$(CURDIR)/$(BUILD)/fontgen $(CMAKE_FLAGS)
	NODE_PATH=/usr/share/nodejs cmake --build $(BUILD_WEB) -j $(JOBS)

web-serve: web
	@echo "gzorb in the browser: http://localhost:$(WEB_PORT)/"
	cd $(BUILD_WEB)/site && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

# The site in the installed Chromium, headless.
web-test: web
	cd tests/web && npm ci --no-audit --no-fund
	cd tests/web && GZORB_SITE=$(CURDIR)/$(BUILD_WEB)/site GZORB_HEADLESS=$(CURDIR)/$(BUILD)/gzorb npm test

# Every test, then every test again under AddressSanitizer and UBSan, then
# the browser tests.
test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD_ASAN) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) web-test

bench: build
	./$(BUILD)/gzorb_bench

# Every fuzz target for FUZZ_SECONDS each (clang and libFuzzer; see tests/fuzz/run).
fuzz:
	./scripts/install-deps --fuzz
	cmake -S . -B $(BUILD_FUZZ) -DGZORB_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS)
	cmake --build $(BUILD_FUZZ) -j $(JOBS)
	tests/fuzz/run $(BUILD_FUZZ) $(FUZZ_SECONDS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_WEB) $(BUILD_FUZZ)
