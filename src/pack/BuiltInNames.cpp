/*
 * Searches one table of names linearly, by exact, case-sensitive match.
 */
#include "pack/BuiltInNames.h"

namespace pack {

std::span<const BuiltInName> builtInNames() { return kBuiltInNames; }

const BuiltInName* findBuiltInName(std::string_view pName)
{
    // By reference, so the address returned outlives the loop.
    for (const BuiltInName& name : kBuiltInNames)
        if (name.mName == pName) return &name;
    return nullptr;
}

bool isBuiltInUniformName(std::string_view pName) { return findBuiltInName(pName) != nullptr; }

}  // namespace pack
