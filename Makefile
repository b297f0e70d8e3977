# Thin front over CMake.
BUILD ?= build
# The same tests again on a build checked by AddressSanitizer and
# UndefinedBehaviorSanitizer.
CHECKED ?= $(BUILD)/asan
# The fuzz targets, built with clang's libFuzzer, each run FUZZ_SECONDS.
FUZZ_BUILD ?= $(BUILD)/fuzz
FUZZ_SECONDS ?= 30
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure checked test fuzz run install bench screens clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX)

checked:
	@test -f $(CHECKED)/CMakeCache.txt || cmake -S . -B $(CHECKED) -DZANTOR_SANITIZE=ON
	cmake --build $(CHECKED) -j $(JOBS)

# A line per group of tests, and the failures in full; then the same tests
# on the checked build.
test: all checked
	tools/run_tests $(BUILD) -j $(JOBS)
	tools/run_tests $(CHECKED) -j $(JOBS)

fuzz:
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DZANTOR_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz-targets
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Runs the program on an invented host directory, made on first use.
run: all
	@test -d $(BUILD)/demo || $(BUILD)/zantor-demo $(BUILD)/demo
	cd $(BUILD)/demo && ../zantor

# An optimised, stripped program and its manual page, built apart from the
# tests. DESTDIR, when given, is put in front of PREFIX (for packaging).
INSTALL_BUILD ?= $(BUILD)-install
install:
	@test -f $(INSTALL_BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DZANTOR_TESTS=OFF
	cmake --build $(INSTALL_BUILD) -j $(JOBS) --target zantor
	DESTDIR="$(DESTDIR)" cmake --install $(INSTALL_BUILD) --prefix "$(PREFIX)" --strip

# Draws the README's screens with the program and puts them into README.md.
screens: all
	$(BUILD)/zantor-screens --update README.md

bench: all
	$(BUILD)/zantor-bench
	$(BUILD)/zantor-terminal-bench

clean:
	rm -rf $(BUILD) $(INSTALL_BUILD)
