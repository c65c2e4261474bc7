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

# The network-fault tests measure rates across a shaped link of their own: they
# run after the rest and one at a time, on a quiet machine, where no other load
# stands in for the upload they shape.
network_faults = '^GoLiveNetworkFaults\.'
test: build
	ctest --preset $(PRESET) --timeout 600 -j $(JOBS) -E $(network_faults)
	ctest --preset $(PRESET) --timeout 600 -j 1 -R $(network_faults)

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
