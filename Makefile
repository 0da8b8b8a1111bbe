# make run  - install what is missing, build, start the server in build/bin/
# make test - install what is missing, build, run every test
# Both take WERROR=1 to treat warnings as errors.
# make bench - the benchmarks, one table of figures and their references
# make bench-smoke - one short pass of them (fails only when one does not run)
# make fuzz - each libFuzzer program for FUZZ_SECONDS (60) with both sanitizers
BUILD   ?= build
WERROR  ?= 0
JOBS    ?= $(shell nproc)
CMAKE_FLAGS := -G Ninja -DLORVANE_WERROR=$(if $(filter 1,$(WERROR)),ON,OFF)

FUZZ_SECONDS ?= 60

.PHONY: all deps configure build run test bench bench-smoke fuzz clean

all: build

deps:
	@bash scripts/setup-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ ! -x $(BUILD)/bin/lorvane ]; then \
	  echo "make run: the server is not built yet; use make test"; exit 1; fi
	@cd $(BUILD)/bin && exec ./lorvane

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	@python3 bench/run.py $(BUILD)

bench-smoke: build
	@python3 bench/run.py $(BUILD) --smoke

fuzz: deps
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	@rm -rf $(BUILD) build-san build-fuzz
