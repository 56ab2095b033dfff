// What the helper needs of its operating system, one file per platform:
// its own headless context, its pipes, and ending itself cleanly when a
// shader breaks its compiler.
#pragma once

#include <cstddef>
#include <cstdint>

namespace shader_check {

// Before anything else: a compiler that crashes or runs out of memory must
// end the helper with a status the plugin can read, never a dialog.
void prepareProcess();

// A headless compatibility context of the helper's own, made current: EGL's
// surfaceless platform on Linux, a hidden window's WGL context on Windows.
bool createHeadlessContext();
void* lookUpGLProc(const char* pName);

// Standard input and output are the pipes from and to the plugin. readInput
// fills pData whole, or answers false at the end of the input.
bool readInput(void* pData, std::size_t pSize);
bool writeOutput(const void* pData, std::size_t pSize);

// Ends the helper with kExitOutOfTime after pSeconds unless disarmed (0).
void armTimeLimit(unsigned pSeconds);

// The helper's memory as its limit counts it: its address space on Linux,
// where the plugin sets RLIMIT_AS; its committed memory on Windows, where the
// plugin's job object limits that.
std::uint64_t memoryInUse();

// Ends the helper at once with pStatus, from any thread, running nothing of
// the compiler's on the way out.
void endNow(int pStatus);

// Whether an allocation has been refused since the helper started (the
// memory limit hit, however the compiler coped with it).
bool allocationRefused();

}  // namespace shader_check
