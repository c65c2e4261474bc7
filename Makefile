# Thin front for CMake. Every step stops at the first failure.
PRESET ?= debug
JOBS ?= $(shell nproc)

.PHONY: run test build deps bench clean
.DELETE_ON_ERROR:

deps:
	scripts/install-deps

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

run: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target corvalith
	./build/release/apps/desktop/corvalith

test: build
	ctest --test-dir build/$(PRESET) --output-on-failure --timeout 600 -j $(JOBS)

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	scripts/run-benchmarks build/release

clean:
	rm -rf build
