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

# The developers' builds treat warnings as errors; the build a user
# installs does not. Each is configured once, and again when its cache
# lacks a setting (a build directory made by an older Makefile, or one
# configured before GoogleTest was installed).
configured = grep -qx '$(2)' $(1)/CMakeCache.txt 2>/dev/null
DEVELOPER = -DZANTOR_WERROR=ON
# The tests were configured: GoogleTest was found.
TESTS_BUILT = ZANTOR_TESTS_BUILT:INTERNAL=ON
define require_tests
@$(call configured,$(1),$(TESTS_BUILT)) || cmake -S . -B $(1)
@$(call configured,$(1),$(TESTS_BUILT)) || { echo "make: GoogleTest was not found for $(1)" >&2; exit 1; }
endef

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@$(call configured,$(BUILD),ZANTOR_WERROR:BOOL=ON) || \
	  cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(DEVELOPER)

checked:
	@$(call configured,$(CHECKED),ZANTOR_WERROR:BOOL=ON) || \
	  cmake -S . -B $(CHECKED) -DZANTOR_SANITIZE=ON $(DEVELOPER)
	cmake --build $(CHECKED) -j $(JOBS)

# Installs what the tests need and the machine lacks, then a line per group
# of tests and the failures in full; then the same tests on the checked
# build.
test:
	@tools/install-deps tests
	@$(MAKE) --no-print-directory configure
	$(call require_tests,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS)
	@$(MAKE) --no-print-directory checked
	$(call require_tests,$(CHECKED))
	cmake --build $(CHECKED) -j $(JOBS)
	tools/run_tests $(BUILD) -j $(JOBS)
	tools/run_tests $(CHECKED) -j $(JOBS)

fuzz:
	@$(call configured,$(FUZZ_BUILD),ZANTOR_WERROR:BOOL=ON) || \
	  cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DZANTOR_FUZZ=ON $(DEVELOPER)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz-targets
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Installs what the program needs and the machine lacks (not the tests'
# libraries), builds the program and the demo generator, and runs the
# program on an invented host directory, made on first use.
run:
	@tools/install-deps program
	@$(MAKE) --no-print-directory configure
	cmake --build $(BUILD) -j $(JOBS) --target zantor zantor-demo
	@test -d $(BUILD)/demo || $(BUILD)/zantor-demo $(BUILD)/demo
	cd $(BUILD)/demo && ../zantor

# An optimised, stripped program and its manual page, built apart from the
# tests and without treating warnings as errors. DESTDIR, when given, is put
# in front of PREFIX (for packaging).
INSTALL_BUILD ?= $(BUILD)-install
install:
	@test -f $(INSTALL_BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DZANTOR_TESTS=OFF
	cmake --build $(INSTALL_BUILD) -j $(JOBS) --target zantor
	DESTDIR="$(DESTDIR)" cmake --install $(INSTALL_BUILD) --prefix "$(PREFIX)" --strip

# Draws the screens with the program and puts each into the README or the
# user guide, wherever its marker stands (in both, for the main screens).
screens: all
	$(BUILD)/zantor-screens --update README.md doc/user-guide.md

bench: all
	$(BUILD)/zantor-bench
	$(BUILD)/zantor-terminal-bench
	$(BUILD)/zantor-apply-bench
	$(BUILD)/zantor-import-bench

clean:
	rm -rf $(BUILD) $(INSTALL_BUILD)
