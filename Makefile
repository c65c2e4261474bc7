# Thin front for CMake. Every step stops at the first failure.
PRESET ?= debug
JOBS ?= $(shell nproc)

.PHONY: run test build deps test-deps bench install clean
.DELETE_ON_ERROR:

# What the program needs to build and run.
deps:
	scripts/install-deps

# That, and what the tests and benchmarks run against.
test-deps:
	scripts/install-deps --tests

build: test-deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

run: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target corvalith
	./build/release/bin/corvalith

test: build
	ctest --preset $(PRESET) --timeout 600 -j $(JOBS)

bench: test-deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	scripts/run-benchmarks build/release

install: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target corvalith
	cmake --install build/release $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf build
