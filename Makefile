# Front door: `make run`, `make test`, `make bench`, `make package`.
BUILD ?= build
BENCH_BUILD ?= build-bench
SANITIZE_BUILD ?= build-asan
JOBS ?= $(shell nproc)
SAMPLE_DIR ?= $(CURDIR)/sample-herd
SAMPLE_ANIMALS ?= 5000
SAMPLE_EVENTS ?= 50000
# The sample tool refuses to write over an existing herd; SAMPLE_FLAGS=--replace allows it.
SAMPLE_FLAGS ?=

.PHONY: all deps build run test sanitize package bench demo sample format clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/ranchly

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in a
# build of its own. Qt keeps some memory to the end of the process by design,
# so leaks are not reported; any other finding stops its test.
sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRANCHLY_WERROR=ON -DRANCHLY_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# The Debian package, $(BUILD)/ranchly_<version>_<arch>.deb
package: build
	cmake --build $(BUILD) --target package

sample: build
	$(BUILD)/ranchly-sample $(SAMPLE_FLAGS) $(SAMPLE_DIR) $(SAMPLE_ANIMALS) $(SAMPLE_EVENTS)

demo: build
	@[ -f $(SAMPLE_DIR)/databases/Ranchly.mdb ] || $(BUILD)/ranchly-sample $(SAMPLE_DIR) $(SAMPLE_ANIMALS) $(SAMPLE_EVENTS)
	RANCHLY_DATA_DIR=$(SAMPLE_DIR) $(BUILD)/ranchly

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DRANCHLY_BENCH=ON -DRANCHLY_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	scripts/run-benchmarks.sh $(BENCH_BUILD)

format:
	find src tests bench tools \( -name "*.cpp" -o -name "*.h" \) -print0 | xargs -0 clang-format -i

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(SANITIZE_BUILD)
