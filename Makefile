# The README's commands. Each works from a fresh clone on a fresh Debian 12 machine.
JOBS ?= $(shell nproc)

.PHONY: deps play test bench release dev clean

deps:
	scripts/install-deps.sh

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

dev: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

play: release
	./build/release/hoofbeat

test: dev
	ctest --preset dev -j $(JOBS)

bench: release
	./build/release/bench/hoofbeat_bench

clean:
	rm -rf build
