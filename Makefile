# The two commands of the README, plus a few conveniences. CMake does the building.
JOBS ?= $(shell nproc)
GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
CMAKE_FLAGS ?=

.PHONY: deps build build-asan play test test-release test-asan format format-check layer-check bench \
	clean demo-catalogue fuzz test-tsan build-release web web-deps serve-web test-web

deps:
	@scripts/install-deps

build/CMakeCache.txt:
	cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: deps build/CMakeCache.txt
	cmake --build build -j $(JOBS)

build-asan/CMakeCache.txt:
	cmake -S . -B build-asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DGETAWAY_SANITIZE=ON -DGETAWAY_BENCH=OFF $(CMAKE_FLAGS)

build-asan: deps build-asan/CMakeCache.txt
	cmake --build build-asan -j $(JOBS)

play: build
	./build/getaway

test-release: build
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The programs whose code runs on more than one thread (the web loader's worker), under
# ThreadSanitizer; only these are built in that tree.
TSAN_TESTS := test_engine_web test_services_moreapps

build-tsan/CMakeCache.txt:
	cmake -S . -B build-tsan $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGETAWAY_TSAN=ON -DGETAWAY_BENCH=OFF $(CMAKE_FLAGS)

test-tsan: deps build-tsan/CMakeCache.txt
	cmake --build build-tsan -j $(JOBS) --target $(TSAN_TESTS)
	@for t in $(TSAN_TESTS); do \
		echo "== $$t under ThreadSanitizer"; \
		(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
			TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build-tsan/$$t --gtest_brief=1) || exit 1; \
	done

# A Release (-O3) tree, which sees warnings the other two do not; CI builds it with -Werror.
build-release/CMakeCache.txt:
	cmake -S . -B build-release $(GEN) -DCMAKE_BUILD_TYPE=Release -DGETAWAY_BENCH=OFF $(CMAKE_FLAGS)

build-release: deps build-release/CMakeCache.txt
	cmake --build build-release -j $(JOBS)

test: format-check layer-check test-release test-asan test-tsan test-web

format:
	@scripts/check-format --fix

format-check: deps
	@scripts/check-format

# Includes that cross the source layers the wrong way fail the tests.
layer-check: deps
	@scripts/check-layers

# Every benchmark program in turn; a program that fails, crashes or runs past BENCH_TIMEOUT
# seconds is named and makes the target fail, after the others have run.
BENCH_TIMEOUT ?= 900
bench: build
	@status=0; for b in build/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; \
	  timeout $(BENCH_TIMEOUT) "$$b" || { echo "bench: $$b failed (exit $$?)"; status=1; }; \
	done; exit $$status

clean:
	rm -rf build build-asan build-fuzz build-tsan build-release

# --- the browser build: build-web/ with Debian's emscripten ------------------------------
# The libraries' sources and builds stay in build-web/deps between builds (make clean keeps
# them; make clean-web removes everything).
WEB_JOBS ?= $(JOBS)
HOST ?= 127.0.0.1
PORT ?= 8080
export NODE_PATH ?= /usr/share/nodejs

web-deps:
	@scripts/install-deps --web
	@JOBS=$(WEB_JOBS) scripts/build-web-deps

build-web/build.ninja build-web/Makefile:
	emcmake cmake -S . -B build-web $(GEN) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

web: web-deps
	@[ -f build-web/CMakeCache.txt ] || $(MAKE) --no-print-directory build-web/build.ninja
	cmake --build build-web -j $(WEB_JOBS)

serve-web: web
	python3 tools/serve_web.py build-web/site --host $(HOST) --port $(PORT)

# The browser build's tests: the test programs under node, the node runner against the
# desktop one, and the phone test in chromium. Skipped, with one line, only where emscripten
# cannot be installed.
test-web: build
	@if scripts/install-deps --web; then \
	  $(MAKE) --no-print-directory web && \
	  cd build-web && ctest --output-on-failure -j $(WEB_JOBS); \
	else \
	  echo "test-web: skipped: emscripten and chromium could not be installed here"; \
	fi

clean-web:
	rm -rf build-web

# A sample more-apps catalogue on 127.0.0.1:8765 and a configuration naming it; then play with
# ./build/getaway --data-dir build/demo-data (Ctrl+C stops the server).
DEMO_PORT ?= 8765
demo-catalogue:
	python3 tools/demo_catalogue.py --port $(DEMO_PORT) --data-dir build/demo-data

# Every fuzz target built with clang's libFuzzer (and ASan + UBSan), each run for FUZZ_SECONDS
# from its seed corpus; new inputs go to build-fuzz/corpus/<target>, fuzz/corpus stays as it is.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := $(basename $(notdir $(filter-out fuzz/StandaloneMain.cpp,$(wildcard fuzz/*.cpp))))

build-fuzz/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DGETAWAY_FUZZ=ON -DGETAWAY_BENCH=OFF $(CMAKE_FLAGS)

fuzz: deps build-fuzz/CMakeCache.txt
	cmake --build build-fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@for t in $(FUZZ_TARGETS); do \
		mkdir -p build-fuzz/corpus/$$t; \
		echo "== fuzz_$$t for $(FUZZ_SECONDS) s"; \
		UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 build-fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			build-fuzz/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done
