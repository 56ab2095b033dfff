// The instances a plugin has made and not yet released: the only words that
// the instance codes and code 19 act on. The registry holds their addresses
// and nothing more: instances stay the host's to release, and one the host
// never releases is never released.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "ffgl/FreeFrame.h"

namespace ffgl {

class InstanceBase;

// Not synchronised: hosts must not overlap their calls (see EntryPoint.h).
class InstanceRegistry {
public:
    // Makes room for one more instance, so that the add that follows cannot
    // fail. Throws std::bad_alloc when there is no memory for it.
    void reserveOneMore();

    // Records a live instance; room must have been reserved. An instance
    // already recorded stays recorded once.
    void add(InstanceBase* pInstance) noexcept;

    // Forgets a released instance; a word that is not recorded is ignored.
    void remove(InstanceBase* pInstance) noexcept;

    // The live instance whose handle pWord is, or null for any other word:
    // 0, a released handle, an address of something else, or garbage.
    InstanceBase* find(Word pWord) const noexcept
    {
        // Sorted: a binary search reads a few words for the handful of
        // instances hosts keep, and never dereferences pWord.
        const auto found = std::lower_bound(mLive.begin(), mLive.end(), pWord);
        return found != mLive.end() && *found == pWord ? asAddress<InstanceBase>(pWord) : nullptr;
    }

    std::size_t size() const noexcept { return mLive.size(); }

private:
    std::vector<Word> mLive;  // handles, sorted
};

}  // namespace ffgl
