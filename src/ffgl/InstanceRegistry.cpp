/*
 * Keeps handles in a sorted vector, where a binary search finds the place to insert or erase. Only
 * reserveOneMore allocates, so it must precede each add.
 */
#include "ffgl/InstanceRegistry.h"

#include "ffgl/Assert.h"

namespace ffgl {

void InstanceRegistry::reserveOneMore()
{
    // Grows by half plus four, so repeated adds seldom reallocate: a full 4 asks for 10, and an
    // empty vector for 4.
    if (mLive.size() == mLive.capacity()) mLive.reserve(mLive.size() + mLive.size() / 2 + 4);
}

void InstanceRegistry::add(InstanceBase* pInstance) noexcept
{
    const Word handle = fromAddress(pInstance);
    const auto at = std::lower_bound(mLive.begin(), mLive.end(), handle);
    if (!FFGL_ASSERT(at == mLive.end() || *at != handle)) return;
    if (!FFGL_ASSERT(mLive.size() < mLive.capacity())) return;  // reserveOneMore was not called
    mLive.insert(at, handle);  // within the capacity: moves words, allocates nothing
}

void InstanceRegistry::remove(InstanceBase* pInstance) noexcept
{
    const Word handle = fromAddress(pInstance);
    const auto at = std::lower_bound(mLive.begin(), mLive.end(), handle);
    if (at != mLive.end() && *at == handle) mLive.erase(at);
}

}  // namespace ffgl
