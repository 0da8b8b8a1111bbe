# make run  - install what the program needs, build it, start it in build/bin/
#             (PORT=8080 first writes that port into build/bin/Settings.dat,
#             unless the program runs already: then it keeps its port)
# make test - install what is missing, build, run every test
# Both take WERROR=1 to treat warnings as errors.
# make bench - the benchmarks, one table of figures and their references
# make bench-smoke - one short pass of them (fails only when one does not run)
# make tsan - the server built with ThreadSanitizer in build-tsan and the http
#             tests run against it; a race report fails the test that saw it
# make fuzz - each libFuzzer program for FUZZ_SECONDS (60) with both sanitizers
BUILD   ?= build
WERROR  ?= 0
JOBS    ?= $(shell nproc)
CMAKE_FLAGS := -G Ninja -DLORVANE_WERROR=$(if $(filter 1,$(WERROR)),ON,OFF)

FUZZ_SECONDS ?= 60

.PHONY: all deps deps-run configure build run test bench bench-smoke tsan fuzz clean

all: build

deps:
	@bash scripts/setup-deps.sh

deps-run:
	@bash scripts/setup-deps.sh --run

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: deps-run
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@[ -x $(BUILD)/bin/lorvane ] || echo "Building Lorvane Track & Field: the first build takes a few minutes."
	@cmake --build $(BUILD) -j $(JOBS) --target lorvane
	@bash scripts/run.sh $(BUILD)/bin '$(PORT)'

test: configure
	@[ -x $(BUILD)/bin/unit_core ] || echo "Building the program and its tests: the first build takes ten minutes or more."
	@cmake --build $(BUILD) -j $(JOBS)
	@echo "Running the tests: a few minutes."
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	@python3 bench/run.py $(BUILD)

bench-smoke: build
	@python3 bench/run.py $(BUILD) --smoke

tsan: deps
	@cmake -S . -B build-tsan $(CMAKE_FLAGS) -DLORVANE_TSAN=ON >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target lorvane webharness
	@TSAN_OPTIONS="suppressions='$(CURDIR)/tests/tsan-suppressions.txt' $(TSAN_OPTIONS)" LORVANE_TIME_FACTOR=10 \
		ctest --test-dir build-tsan -L http --output-on-failure -j $(JOBS)

fuzz: deps
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	@rm -rf $(BUILD) build-san build-fuzz build-tsan
