# make        build everything into build/ (the kit in build/kit/)
# make run    start the editor on a copy of the sample document
# make test   build, then run every test, again under ASan+UBSan, the serial
#             emulation tests under TSan, and each fuzzer briefly
# make bench  benchmarks against their references, as ratios
# make fuzz   each fuzzer for FUZZ_SECONDS (default 60)

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=

.PHONY: all setup build run test test-main test-asan test-tsan test-fuzz fuzz bench clean

all: build

setup:
	@sh tools/setup.sh

build: setup
	cmake -S . -B build $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS)

run: build
	@sh tools/run-sample.sh

test: build
	$(MAKE) test-main test-asan test-tsan test-fuzz

test-main:
	cd build && ctest -j $(JOBS) --output-on-failure

test-asan: setup
	cmake -S . -B build-asan -DZODI_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest -j $(JOBS) --output-on-failure

test-tsan: setup
	cmake -S . -B build-tsan -DZODI_TSAN=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && ctest -j $(JOBS) -L tsan --output-on-failure --no-tests=ignore

.PHONY: build-fuzz
build-fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZODI_FUZZ=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target zodi_fuzzers

test-fuzz: build-fuzz
	sh fuzz/run.sh build-fuzz 5

fuzz: build-fuzz
	sh fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

bench: build
	sh bench/run.sh build

clean:
	rm -rf build build-asan build-tsan build-fuzz
