/*
 * Collects the first error that each registered demuxer logs. A log callback, installed once for
 * the process, looks up the logging context in a shared map, fills its entry while that is empty
 * and passes every message on to FFmpeg's default callback. The constructor makes the entry,
 * take() empties it so that the next error can be kept, and the destructor removes it.
 */
#include "ffglhost/DemuxerErrors.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

namespace ffglhost {
namespace {

// Errors by demuxer. Decoders and encoders log on their own threads too,
// so the map has a lock; only messages at error level take it.
std::mutex gMutex;
std::map<const void*, std::string> gErrors;

void keepDemuxerErrors(void* pContext, int pLevel, const char* pFormat, va_list pArguments)
{
    if (pLevel <= AV_LOG_ERROR && pContext != nullptr) {
        std::lock_guard lock(gMutex);
        const auto found = gErrors.find(pContext);
        if (found != gErrors.end() && found->second.empty()) {
            // Formatting uses up a va_list, and the default callback below still needs pArguments,
            // so the text is made from a copy.
            va_list copy;
            va_copy(copy, pArguments);
            char text[256];
            std::vsnprintf(text, sizeof text, pFormat, copy);
            va_end(copy);
            found->second = text;
            while (!found->second.empty() && (found->second.back() == '\n' || found->second.back() == '.'))
                found->second.pop_back();
        }
    }
    av_log_default_callback(pContext, pLevel, pFormat, pArguments);
}

}  // namespace

DemuxerErrors::DemuxerErrors(const void* pDemuxer) : mDemuxer(pDemuxer)
{
    static std::once_flag installed;
    std::call_once(installed, [] { av_log_set_callback(keepDemuxerErrors); });
    std::lock_guard lock(gMutex);
    gErrors[mDemuxer].clear();
}

DemuxerErrors::~DemuxerErrors()
{
    std::lock_guard lock(gMutex);
    gErrors.erase(mDemuxer);
}

std::string DemuxerErrors::take()
{
    std::lock_guard lock(gMutex);
    std::string error;
    error.swap(gErrors[mDemuxer]);
    return error;
}

}  // namespace ffglhost
