// Linked into every program and library of the sanitizer build. Its test run
// (scripts/test-sanitizers.sh) keeps Mesa's driver loaded with LD_PRELOAD,
// which puts it before the ASan runtime in the list of libraries; ASan must
// accept that in every process, also where a test sets ASAN_OPTIONS of its
// own, since these defaults stay under whatever the environment adds.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "verify_asan_link_order=0";
}
