# The README's commands. Each works from a fresh clone on a fresh Debian 12 machine.
JOBS ?= $(shell nproc)

.PHONY: deps bench-deps play test bench release dev package clean format format-check test-kill test-damage \
	cross-deps arm64 test-arm64 cross-check web serve-web test-web golden-runs golden-check release-program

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

# The game-services server alone: build/release/hoofbeat-server (see the README).
.PHONY: server
server: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target hoofbeat-server

# What only the benchmarks use (the engine peer's runtime); make test and CI do not install it.
bench-deps:
	scripts/install-bench-deps.sh

bench: release bench-deps
	./build/release/bench/hoofbeat_bench
	scripts/server-bench.sh build/release

# The known-good runs (tests/run/golden_runs.txt), which every build's tests play and compare.
# golden-runs writes their lines again from the release program: only for a change that means
# to alter play, and its commit says why. golden-check compares the release program's runs.
release-program: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target hoofbeat

golden-runs: release-program
	scripts/golden-runs.sh write build/release/hoofbeat

golden-check: release-program
	scripts/golden-runs.sh check build/release/hoofbeat

# A PNG of every state of the game at 1280x720, 2340x1080 and 844x390, in build/screenshots/.
.PHONY: screenshots
screenshots: release
	scripts/screenshots.sh build/screenshots

# The Debian package, build/package/hoofbeat_<version>_<arch>.deb, checked by lintian and its
# software-centre entry by appstreamcli. MAINTAINER="Name <address>" signs it as another packager
# (kept in build/package until given again).
package: deps
	cmake --preset package $(if $(MAINTAINER),"-DHOOFBEAT_PACKAGE_MAINTAINER=$(MAINTAINER)")
	cmake --build --preset package -j $(JOBS)
	rm -f build/package/hoofbeat_*.deb
	cd build/package && cpack
	lintian --fail-on error build/package/hoofbeat_*.deb
	rm -rf build/package/check && mkdir -p build/package/check
	dpkg-deb -x build/package/hoofbeat_*.deb build/package/check
	appstreamcli validate --no-net --pedantic build/package/check/usr/share/metainfo/*.metainfo.xml

clean:
	rm -rf build

# Cross builds. Their tools come from Debian (scripts/install-cross-deps.sh); what they build
# against is made once and kept under ~/.cache/hoofbeat, outside the build tree, so a clean
# checkout (and CI) reuses it.
CACHE_DIR ?= $(or $(XDG_CACHE_HOME),$(HOME)/.cache)/hoofbeat
ARM64_SYSROOT ?= $(CACHE_DIR)/arm64-sysroot

cross-deps:
	scripts/install-cross-deps.sh

# arm64 Linux: g++-aarch64-linux-gnu against a sysroot of Debian's arm64 packages; the tests
# run under qemu-aarch64. ARM64_TARGETS (and WEB_TARGETS for `make web`) builds only those
# targets (CI's cross step, scripts/ci-cross.sh).
arm64: cross-deps
	scripts/arm64-sysroot.sh $(ARM64_SYSROOT) >/dev/null
	cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/arm64-toolchain.cmake \
	  -DHOOFBEAT_SYSROOT=$(ARM64_SYSROOT) -DCMAKE_BUILD_TYPE=Release -DHOOFBEAT_TESTS=ON
	cmake --build build/arm64 -j $(JOBS) $(if $(ARM64_TARGETS),--target $(ARM64_TARGETS))

test-arm64: arm64
	ctest --test-dir build/arm64 --output-on-failure -j $(JOBS)

# The browser: build/web/ holds the page (index.html, page.js, page.css, the manifest, the
# service worker sw.js and build.js), hoofbeat.js, hoofbeat.wasm, hoofbeat.data (the assets the
# first frame needs) and later.data with later.js (the rest), each also as .gz and .br, which
# serve-web sends to a browser that accepts them; its libraries are built once from Debian's
# source packages (scripts/web-deps.sh). test-web runs the test programs under node, then the
# page in headless Chromium.
WEB_PORT ?= 8080

web: cross-deps
	JOBS=$(JOBS) WEB_TARGETS="$(WEB_TARGETS)" scripts/web-build.sh

serve-web: web
	scripts/serve-web.py build/web $(WEB_PORT)

test-web: cross-deps
	JOBS=$(JOBS) scripts/web-build.sh ctest
	web/test/run.sh build/web

# The README's table of what the page downloads, written in from the browser build; CI checks
# it after that build (scripts/ci-cross.sh).
.PHONY: readme-figures
readme-figures: web
	scripts/readme-figures.pl --write build/web

# The same assets and the same runs from the native build and each cross build that is built.
cross-check: dev
	scripts/cross-check.sh build/dev

# Formatting: `make format` rewrites every C++ file with the repository's .clang-format;
# `make format-check` fails listing the files that differ (CI runs it).
CXX_FILES = $(shell git ls-files '*.cpp' '*.hpp' '*.h')

format:
	clang-format -i --style=file $(CXX_FILES)

format-check:
	@bad=$$(for f in $(CXX_FILES); do clang-format --dry-run --Werror --style=file "$$f" >/dev/null 2>&1 || echo "$$f"; done); \
	if [ -n "$$bad" ]; then echo "files that differ from .clang-format (run make format):"; echo "$$bad"; exit 1; fi

# Reliability: SIGKILLs at random moments of play (some aimed at a save) with the store checked
# after each, and starts on a corpus of damaged data folders. CI runs a short kill test (20).
KILLS ?= 200
test-kill: release
	scripts/kill-test.sh $(KILLS) build/release/hoofbeat

# The server killed at random moments under load, then checked for everything it answered for
# (CI runs 3 kills on the dev build).
SERVER_KILLS ?= 20
.PHONY: test-kill-server
test-kill-server: dev
	scripts/server-kill-test.sh $(SERVER_KILLS) build/dev

test-damage: release
	scripts/damage-corpus.sh build/release/hoofbeat

# libFuzzer targets (clang, the fuzz preset): every asset parser, the recording parser, the
# settings store's reader, and the whole game played from any input with its invariants checked
# every frame. `make fuzz` runs each for FUZZ_SECONDS; CI runs each parser for about 10 s, a
# fixed number of inputs from a fixed seed, so that it passes or fails the same way every time.
FUZZ_SECONDS ?= 600
FUZZ_PARSERS = png wav ogg font store recording
FUZZ_SHORT = png:700000 wav:900000 ogg:450000 font:60000 store:3000 recording:180000
.PHONY: fuzz fuzz-short
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_parsers fuzz_game fuzz_server_recording
	scripts/fuzz.sh $(FUZZ_SECONDS) build/fuzz $(FUZZ_PARSERS) game server_recording

fuzz-short: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_parsers
	scripts/fuzz.sh 20 build/fuzz $(FUZZ_SHORT)

# An hour of autoplay and 1000 restarts in one process under ASan, UBSan and LSan, with the
# game's invariants checked every frame and memory sampled throughout (build/soak/soak-samples.csv).
SOAK_HOURS ?= 1
SOAK_RESTARTS ?= 1000
.PHONY: soak
soak: deps
	cmake --preset soak
	cmake --build --preset soak -j $(JOBS) --target hoofbeat_soak
	scripts/soak.sh $(SOAK_HOURS) $(SOAK_RESTARTS) build/soak/hoofbeat_soak build/soak/soak-samples.csv
