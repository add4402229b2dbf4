// Compiled into every sanitized program. The environment's ASAN_OPTIONS / LSAN_OPTIONS are read
// after these defaults, so anything set there still wins.
//
// intercept_tls_get_addr=0: this clang's interception of __tls_get_addr misreads a library's
// thread-local block that starts 16 bytes into a page (the GL driver and the audio library make
// such blocks on their worker threads), records a bogus range for it, and LeakSanitizer's exit
// tracer then crashes scanning that range ("Tracer caught signal 11") after a passing run. Only
// the thread-locals of libraries loaded at run time go unscanned; our code keeps none.

extern "C" {

__attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

__attribute__((used, visibility("default"))) const char* __lsan_default_options() {
    return "intercept_tls_get_addr=0";
}

}  // extern "C"
