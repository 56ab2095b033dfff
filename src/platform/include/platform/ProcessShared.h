// One object that every copy of the library in a process finds. Copies are
// separate libraries to the loader, each with statics of its own; the
// process's environment is what they have in common, so the object's
// address is kept there, under pName and with the process's id (a child the
// host starts inherits the variable, and must not take the address for one
// of its own).
#pragma once

namespace platform {

// The object kept under pName, or the one pMake gives, which is then kept
// for the process's life. Null when pMake gives null. The object's layout
// must be the same in every copy that uses pName: put a version in it.
// The first call of all should come from one thread at a time, as the
// host's calls do.
void* processSharedObject(const char* pName, void* (*pMake)()) noexcept;

}  // namespace platform
