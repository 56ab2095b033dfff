// What a demuxer says only in FFmpeg's log. Matroska's drops a block whose
// header is damaged and goes on ("Invalid track number"), MOV's hands on a
// packet it could read only in part: both return the next packet as if all
// were well. The errors a demuxer logs are kept here for the input it
// reads, so that a file damaged part way is not rendered as if whole.
#pragma once

#include <string>

namespace ffglhost {

class DemuxerErrors {
public:
    // Keeps the errors logged for pDemuxer (an AVFormatContext) from now
    // on; FFmpeg's log goes on to standard error as before.
    explicit DemuxerErrors(const void* pDemuxer);
    ~DemuxerErrors();

    DemuxerErrors(const DemuxerErrors&) = delete;
    DemuxerErrors& operator=(const DemuxerErrors&) = delete;

    // The first error logged since the last call, without its newline; ""
    // for none.
    std::string take();

private:
    const void* mDemuxer;
};

}  // namespace ffglhost
