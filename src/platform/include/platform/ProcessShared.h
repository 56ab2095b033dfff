// Objects that every copy of the library in a process shares. A host loads
// one copy of the file per effect (X.so and Y.so are the same library under
// two names), and to the loader each is a library of its own, with statics of
// its own: one helper process, or one "noted once while the library is loaded" flag, needs
// the copies to find each other. They do through the loader, which lists
// every loaded module: a module of this very build (the same file, whatever
// its name) keeps its slots at the same place as ours, and nothing is
// written where another program, or a child, could read it or plant a value.
#pragma once

namespace platform {

// One slot per kind in every copy. Each kind's object must have the same
// layout in every copy that can find it: a copy finds only copies of its own
// build, so a change of layout needs nothing more.
enum class SharedKind : int { ShaderCheck, HostGLErrorNotes };
inline constexpr int kSharedKinds = 2;

// The object of pKind that another loaded copy of this build holds, or else
// the one pMake gives, which this copy then holds. Each copy that takes it
// counts itself; as each copy is unloaded it lets go, and the last to go
// gives the object to its own pRelease. Nothing is released when the
// process exits with copies loaded. Null when pMake gives null.
//
// Safe from any thread, also while other threads load and unload copies:
// two callers never make two objects. pMake and pRelease run under the
// loader's lock: they must not load or unload a library, and they should be
// short (pRelease may wait for a child process it ends).
void* processSharedObject(SharedKind pKind, void* (*pMake)(), void (*pRelease)(void*)) noexcept;

}  // namespace platform
