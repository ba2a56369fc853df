# Entry points: `make run` builds the program alone and starts it, `make build` builds every
# target (tests and benchmarks too), `make test` builds and runs every test. Each installs the
# Debian packages it needs first.

JOBS      ?= $(shell nproc)
# Looked up by the recipe's shell, after `deps` has installed ccache: a launcher chosen when
# make starts would leave the first build of a fresh machine without it, and the next
# command would configure again and rebuild everything.
LAUNCHER   = $$(command -v ccache >/dev/null 2>&1 && echo -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
FUZZ_SECONDS ?= 15
# -noreset: between two programs of one test the server would otherwise reset, and a window
# made while it resets is lost.
XVFB      := xvfb-run -a -s "-screen 0 1280x1024x24 -noreset"
CTEST     := ctest --output-on-failure -j $(JOBS) --no-tests=ignore --timeout 300

.PHONY: deps configure build run test format format-check check-layers test-unit test-gl test-window \
        build-asan test-asan build-tsan test-tsan fuzz bench resources clean

deps:
	@./scripts/install-deps.sh

configure: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ $(LAUNCHER) >/dev/null

build: configure
	cmake --build build -j $(JOBS)

# The program's target and what it needs (its libraries, the Data folder beside it), nothing
# of the tests or benchmarks.
run: configure
	cmake --build build -j $(JOBS) --target wimblecraw
	SDL_VIDEO_X11_WMCLASS=wimblecraw build/app/wimblecraw

test: deps format-check check-layers test-unit test-gl test-window test-asan test-tsan fuzz
	@echo "all test steps passed"

format:
	git ls-files -z --cached --others --exclude-standard '*.cpp' '*.h' | xargs -0 -r clang-format -i

format-check:
	git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror

# Include rules the linker cannot check (scripts/check-layers.sh).
check-layers:
	./scripts/check-layers.sh

test-unit: build
	$(CTEST) --test-dir build -L unit

test-gl: build
	$(CTEST) --test-dir build -L gl

test-window: build
	SDL_AUDIODRIVER=dummy $(XVFB) $(CTEST) --test-dir build -L window -j 1

# Unit tests and fuzz targets in one clang build with ASan and UBSan.
build-asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $(LAUNCHER) \
	  -DKIV_SANITIZE=address,undefined -DKIV_FUZZ=ON -DKIV_BENCH=OFF -DKIV_ONLY_UNIT=ON >/dev/null
	cmake --build build-asan -j $(JOBS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 $(CTEST) --test-dir build-asan -L unit

# The threaded tests (label tsan) once more under ThreadSanitizer.
build-tsan: deps
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $(LAUNCHER) \
	  -DKIV_SANITIZE=thread -DKIV_BENCH=OFF -DKIV_ONLY_TSAN=ON >/dev/null
	cmake --build build-tsan -j $(JOBS)

test-tsan: build-tsan
	SDL_AUDIODRIVER=dummy TSAN_OPTIONS=halt_on_error=1 $(CTEST) --test-dir build-tsan -L tsan

fuzz: build-asan
	FUZZ_SECONDS=$(FUZZ_SECONDS) ./scripts/run-fuzz.sh build-asan/fuzz

# Writes resources/Data and the text font's character map again with the generator.
resources: build
	cmake --build build --target resources

bench: build
	@for b in build/bench/*_bench; do [ -x "$$b" ] && "$$b" || exit 1; done

clean:
	rm -rf build build-asan build-tsan
