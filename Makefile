# A thin front for CMake. `make run` starts the package, `make test` runs every test.
BUILD ?= build
SAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build programs run test test-fast bench gallery golden install deps deps-run clean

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

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(SAN_BUILD) -G Ninja -DSANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure -j $(JOBS) -LE fuzz

test-fast: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	./bench/run-benchmarks $(BUILD)

gallery: build
	$(BUILD)/bin/gallery docs/pictures docs/screens

# Writes every golden screen and printout in tests/golden/ afresh from the programs as built.
golden: build
	GOLDEN_UPDATE=1 $(BUILD)/bin/golden_tests

install: build
	cmake --install $(BUILD) --prefix "$${PREFIX:-$$HOME/.local}"

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
