// The sanitizers' settings for the checked build, built into each of its
// programs so that they hold however a program is started (by ctest, or by
// an end-to-end test inside tmux): every report goes to a file in the
// build's report directory, which the last test of the run looks at.
#ifndef ZANTOR_SANITIZER_REPORTS
#error "the report directory is set by the build"
#endif

extern "C" const char* __asan_default_options() {
  return "detect_leaks=1:print_suppressions=0:log_path=" ZANTOR_SANITIZER_REPORTS "/asan";
}

extern "C" const char* __lsan_default_options() { return "suppressions=" ZANTOR_LSAN_SUPPRESSIONS; }

extern "C" const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1:log_path=" ZANTOR_SANITIZER_REPORTS "/ubsan";
}
