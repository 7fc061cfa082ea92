# A thin front for CMake. `make run` starts the package, `make test` runs every test.
BUILD ?= build
SAN_BUILD ?= build-asan
WEB_BUILD ?= build-web
PORT ?= 8080
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build check programs run test test-fast test-web bench gallery web-gallery golden install package deps deps-run clean web serve

all: build

deps:
	@./tools/install-deps

deps-run:
	@./tools/install-deps --run

# Everything, tests included; a build folder first made by `make run` gains its tests here.
build: deps
	@grep -qs '^MULT_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -G Ninja -DMULT_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The programs alone, needing only what running them needs.
programs: deps-run
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -G Ninja -DMULT_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target programs

run: programs
	cd "$${MULT_DATA_DIR:-.}" && "$(CURDIR)/$(BUILD)/bin/start"

# The sanitizer pass leaves out the fuzzers, which the plain pass runs, and the tests that
# time sound against the clock: slowed several times over, they tell nothing about memory.
# Commit messages and the style of changed C++ lines, since .ci/checked-from.
check: deps
	@./tools/check-commits
	@./tools/check-format

test: check build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(SAN_BUILD) -G Ninja -DSANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure -j $(JOBS) -LE 'fuzz|sound-timing'
	$(MAKE) test-web

test-fast: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE real-window

# The web edition: the site in $(WEB_BUILD)/site, built with Emscripten.
web/node_modules/.package-lock.json: web/package-lock.json
	cd web && npm ci --no-audit --no-fund
web: deps web/node_modules/.package-lock.json
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)

serve: web
	node web/serve.mjs $(WEB_BUILD)/site $(PORT)

# The browser tests compare the page with the headless platform's screens (web_reference).
test-web: build web
	cmake --build $(BUILD) --target web_reference
	cd web && WEB_SITE=$(CURDIR)/$(WEB_BUILD)/site WEB_REFERENCE=$(CURDIR)/$(BUILD)/bin/web_reference npm test

bench: build web
	./bench/run-benchmarks $(BUILD)
	cd web && WEB_SITE=$(CURDIR)/$(WEB_BUILD)/site node ../bench/web/bench_web.mjs

gallery: build
	$(BUILD)/bin/gallery docs/pictures docs/screens

# Writes every golden screen and printout in tests/golden/ afresh from the programs as built.
golden: build
	GOLDEN_UPDATE=1 $(BUILD)/bin/golden_tests

# Pictures of the page on a desktop and on a tablet, for the README.
web-gallery: build web
	cmake --build $(BUILD) --target web_reference
	cd web && WEB_SITE=$(CURDIR)/$(WEB_BUILD)/site WEB_REFERENCE=$(CURDIR)/$(BUILD)/bin/web_reference \
	  node screenshots.mjs $(CURDIR)/docs/web

install: build
	cmake --install $(BUILD) --prefix "$${PREFIX:-$$HOME/.local}"

package: build
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(WEB_BUILD)
