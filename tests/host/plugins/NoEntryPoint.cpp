// NoEntryPoint.so: a well-formed shared library that exports a function,
// but not plugMain, so the host must refuse it as a plugin.
extern "C" __attribute__((visibility("default"))) int notAFreeFramePlugin()
{
    return 42;
}
