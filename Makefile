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

.PHONY: all configure checked test fuzz run install bench clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX)

checked:
	@test -f $(CHECKED)/CMakeCache.txt || cmake -S . -B $(CHECKED) -DZANTOR_SANITIZE=ON
	cmake --build $(CHECKED) -j $(JOBS)

test: all checked
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(CHECKED) && ctest --output-on-failure -j $(JOBS)

fuzz:
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DZANTOR_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz-targets
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Runs the program on an invented host directory, made on first use.
run: all
	@test -d $(BUILD)/demo || $(BUILD)/zantor-demo $(BUILD)/demo
	cd $(BUILD)/demo && ../zantor

# DESTDIR, when given, is put in front of PREFIX (for packaging).
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

bench: all
	$(BUILD)/zantor-bench

clean:
	rm -rf $(BUILD)
