// How many input frames a plugin takes (code 10), and what render and
// preview say when the inputs given do not match: a plugin given fewer than
// it needs answers FF_FAIL to every frame, and ours, given more than it
// takes, too.
#pragma once

#include <cstdint>

#include "ffglhost/HostSession.h"

namespace ffgl_host_tool {

struct InputCount {
    std::uint32_t mMinimum = 1;
    std::uint32_t mMaximum = 1;
};

// A source's is 0 to 0; an effect that answers FF_FAIL is taken as 1 to 1.
InputCount inputCountOf(ffglhost::HostSession& pSession);

// Throws HostError (Usage) for a plugin that takes two inputs when
// pHaveSecond is false ("... takes two inputs: give the second with
// --input2 FILE"), and for one that takes a single one, or none, when it is
// true.
void requireInputsGiven(ffglhost::HostSession& pSession, bool pHaveSecond);

}  // namespace ffgl_host_tool
