# The README's commands. Each works from a fresh clone on a fresh Debian 12 machine.
JOBS ?= $(shell nproc)

.PHONY: deps play test bench release dev clean format format-check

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

# Formatting: `make format` rewrites every C++ file with the repository's .clang-format;
# `make format-check` fails listing the files that differ (CI runs it).
CXX_FILES = $(shell git ls-files '*.cpp' '*.hpp' '*.h')

format:
	clang-format -i --style=file $(CXX_FILES)

format-check:
	@bad=$$(for f in $(CXX_FILES); do clang-format --dry-run --Werror --style=file "$$f" >/dev/null 2>&1 || echo "$$f"; done); \
	if [ -n "$$bad" ]; then echo "files that differ from .clang-format (run make format):"; echo "$$bad"; exit 1; fi
