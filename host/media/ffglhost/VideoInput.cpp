#include "ffglhost/VideoInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ffglhost/DemuxerErrors.h"
#include "ffglhost/HostError.h"
#include "ffglhost/PixelConverter.h"

namespace ffglhost {

std::string ffmpegErrorText(int pCode)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(pCode, text, sizeof text);
    return text;
}

namespace {

// Where the input comes from and how to open it again for a rewind.
struct Source {
    std::string mUrl;
    std::string mShown;                      // the name in messages
    std::string mFile;                       // the file it is, for InputInfo::mFiles
    const AVInputFormat* mFormat = nullptr;  // null: let FFmpeg probe
    std::string mRawSize;                    // for raw video: "WxH"
    std::string mRawRate;
};

class VideoInput : public MediaInput {
public:
    explicit VideoInput(Source pSource) : mSource(std::move(pSource))
    {
        open();
        mInfo.mName = mSource.mShown;
        mInfo.mRewindable = mSource.mUrl != "pipe:0";
        mInfo.mFiles = {mSource.mFile};
    }

    ~VideoInput() override { close(); }

    std::optional<VideoFrame> read(FramePool& pPool) override
    {
        for (;;) {
            const int received = avcodec_receive_frame(mDecoder, mFrame);
            if (received == 0) return convert(pPool);
            if (received == AVERROR_EOF) return endOfVideo();
            if (received != AVERROR(EAGAIN)) failAtFrame("cannot decode", ffmpegErrorText(received));
            if (mDrained) return endOfVideo();
            const int got = av_read_frame(mFormat, mPacket);
            if (got == AVERROR_EOF) {
                avcodec_send_packet(mDecoder, nullptr);  // flush the frames the decoder holds
                mDrained = true;
                continue;
            }
            if (got < 0) failAtFrame("cannot read", ffmpegErrorText(got));
            // An error the demuxer logged on an earlier read, and it read on:
            // it left out what it could not read. At the end of the file the
            // same error means the file was cut there (endOfVideo).
            if (!mDamage.empty()) failAtFrame("cannot read", "its demuxer found it damaged (" + mDamage + ")");
            mDamage = mDemuxerErrors->take();
            noteTimeReached(*mPacket);
            if (mPacket->stream_index == mStream) {
                const int sent = avcodec_send_packet(mDecoder, mPacket);
                if (sent < 0 && sent != AVERROR(EAGAIN)) failAtFrame("cannot decode", ffmpegErrorText(sent));
            }
            av_packet_unref(mPacket);
        }
    }

    void rewind() override
    {
        // Opening again also resets the drained flag, the frame count and the start time, so times
        // begin at zero once more. The converter stays, since its setup depends only on frame size
        // and format.
        close();
        open();
    }

private:
    // The first frame that did not come: the frames before it were drawn.
    [[noreturn]] void failAtFrame(const char* pWhat, const std::string& pReason) const
    {
        const bool file = mSource.mUrl != "pipe:0";
        throw HostError(ErrorKind::Image, std::string(pWhat) + " " + mSource.mShown + " at frame " +
                                              std::to_string(mCounted + 1) + ": " + pReason +
                                              (file ? "; the file is damaged there: copy it again whole, or let "
                                                      "ffmpeg re-encode what it can read of it (ffmpeg -i " +
                                                          mSource.mShown + " fixed.mkv)"
                                                    : "; the stream is damaged there"));
    }

    // The furthest any stream's packets reach, in AV_TIME_BASE from the
    // container's start: what the demuxer found of the file.
    void noteTimeReached(const AVPacket& pPacket)
    {
        const std::int64_t stamp = pPacket.pts != AV_NOPTS_VALUE ? pPacket.pts : pPacket.dts;
        if (stamp == AV_NOPTS_VALUE) return;
        const std::int64_t end = av_rescale_q(stamp + std::max<std::int64_t>(pPacket.duration, 0),
                                              mFormat->streams[pPacket.stream_index]->time_base, AV_TIME_BASE_Q);
        mReached = mReached == AV_NOPTS_VALUE ? end : std::max(mReached, end);
    }

    // The demuxer ran out of the file: the end, unless the container says
    // the file lasts longer than every stream's packets went, by more than
    // one and a half frames (a last packet without a duration ends one frame
    // early). Its duration, not the frame count, is the measure: it holds
    // for every container that writes one, whatever the frame rate does,
    // and an audio stream longer than the video reaches it as well. A
    // duration FFmpeg guessed from the bit rate, or none (streams, Y4M,
    // raw frames), tells nothing; nor does the error a demuxer logs as it
    // meets the end of such a file mid-way ("File ended prematurely").
    std::optional<VideoFrame> endOfVideo() const
    {
        if (mFormat->duration <= 0 || mFormat->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE ||
            !mInfo.mRate.known() || mReached == AV_NOPTS_VALUE)
            return std::nullopt;
        const std::int64_t start = mFormat->start_time == AV_NOPTS_VALUE ? 0 : mFormat->start_time;
        const double reached = static_cast<double>(mReached - start) / AV_TIME_BASE;
        const double lasts = static_cast<double>(mFormat->duration) / AV_TIME_BASE;
        if (lasts - reached <= 1.5 / mInfo.mRate.value()) return std::nullopt;
        char times[96];
        std::snprintf(times, sizeof times, "at %.2f s, and its container says it lasts %.2f s", reached, lasts);
        const std::string frames = mInfo.mFrames ? " (" + std::to_string(*mInfo.mFrames) + " frames)" : "";
        const std::string held = std::to_string(mCounted);
        throw HostError(ErrorKind::Image,
                        mSource.mShown + " is cut short: its video ends " +
                            (mCounted == 0 ? "before its first frame, " : "after frame " + held + ", ") + times +
                            frames + "; copy it again whole" +
                            (mCounted == 0 ? "" : ", or render the frames it holds with --frames " + held));
    }

    void open()
    {
        AVDictionary* options = nullptr;
        if (!mSource.mRawSize.empty()) {
            av_dict_set(&options, "video_size", mSource.mRawSize.c_str(), 0);
            av_dict_set(&options, "pixel_format", "rgba", 0);
            av_dict_set(&options, "framerate", mSource.mRawRate.c_str(), 0);
        }
        const int opened = avformat_open_input(&mFormat, mSource.mUrl.c_str(), mSource.mFormat, &options);
        av_dict_free(&options);
        if (opened < 0)
            throw HostError(ErrorKind::Image, "cannot read " + mSource.mShown + ": " + ffmpegErrorText(opened) +
                                                  "; give an image, a numbered sequence, a folder or a video file");
        avformat_find_stream_info(mFormat, nullptr);  // a failure leaves what the header gave
        const AVCodec* codec = nullptr;
        mStream = av_find_best_stream(mFormat, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (mStream < 0 || codec == nullptr) {
            close();
            throw HostError(ErrorKind::Image, "cannot read " + mSource.mShown +
                                                  (mStream < 0 ? ": it holds no video stream"
                                                               : ": FFmpeg has no decoder for its video") +
                                                  "; give an image, a numbered sequence, a folder or a video file");
        }
        AVStream* stream = mFormat->streams[mStream];
        mDecoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(mDecoder, stream->codecpar);
        // Decoding runs beside the drawing and the encoder, which need the
        // cores more: two frame threads keep ahead of them at 1080p (H.264
        // decodes at some 370 fps so) and hold fewer frames, some 12 MB each
        // at 1080p. Four were slower in the whole render, not faster.
        mDecoder->thread_count = 2;
        const int ready = avcodec_open2(mDecoder, codec, nullptr);
        if (ready < 0) {
            close();
            throw HostError(ErrorKind::Image, "cannot decode " + mSource.mShown + ": " + ffmpegErrorText(ready));
        }
        // From here on: what probing the streams logged is read again below
        // only from FFmpeg's buffer, and a decoder's trial logs its own errors.
        mDemuxerErrors = std::make_unique<DemuxerErrors>(mFormat);
        mDamage.clear();
        mPacket = av_packet_alloc();
        mFrame = av_frame_alloc();
        mDrained = false;
        mCounted = 0;
        mReached = AV_NOPTS_VALUE;
        mTimeBase = stream->time_base;
        mStart = stream->start_time == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : stream->start_time;

        mInfo.mWidth = static_cast<std::uint32_t>(stream->codecpar->width);
        mInfo.mHeight = static_cast<std::uint32_t>(stream->codecpar->height);
        const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        mInfo.mRate = rate.num > 0 && rate.den > 0 ? FrameRate{rate.num, rate.den} : FrameRate{};
        if (stream->nb_frames > 0) {
            mInfo.mFrames = static_cast<std::uint64_t>(stream->nb_frames);
        } else if (mFormat->duration > 0 && mInfo.mRate.known()) {
            // An estimate: containers without a frame count give a duration.
            mInfo.mFrames = static_cast<std::uint64_t>(
                static_cast<double>(mFormat->duration) / AV_TIME_BASE * mInfo.mRate.value() + 0.5);
        }
        mInfo.mHasAudio = av_find_best_stream(mFormat, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
        if (mInfo.mWidth == 0 || mInfo.mHeight == 0) {
            close();
            throw HostError(ErrorKind::Image, "cannot read " + mSource.mShown + ": its video has no frame size");
        }
    }

    void close()
    {
        mDemuxerErrors.reset();
        av_frame_free(&mFrame);
        av_packet_free(&mPacket);
        avcodec_free_context(&mDecoder);
        avformat_close_input(&mFormat);
    }

    VideoFrame convert(FramePool& pPool)
    {
        const auto width = static_cast<std::uint32_t>(mFrame->width);
        const auto height = static_cast<std::uint32_t>(mFrame->height);
        std::shared_ptr<Image> image = pPool.acquire(width, height);
        if (!mConverter.toRgba(*mFrame, *image, RowOrder::BottomFirst))
            throw HostError(ErrorKind::Image, "cannot convert the frames of " + mSource.mShown +
                                                  " to RGBA: FFmpeg does not convert their pixel format");

        std::int64_t stamp = mFrame->best_effort_timestamp;
        if (stamp == AV_NOPTS_VALUE) stamp = mFrame->pts;
        double seconds = 0.0;
        if (stamp != AV_NOPTS_VALUE) {
            if (mStart == AV_NOPTS_VALUE) mStart = stamp;
            seconds = static_cast<double>(stamp - mStart) * av_q2d(mTimeBase);
        } else if (mInfo.mRate.known()) {
            seconds = static_cast<double>(mCounted) / mInfo.mRate.value();
        }
        ++mCounted;
        av_frame_unref(mFrame);
        return VideoFrame{std::move(image), seconds < 0 ? 0.0 : seconds, RowOrder::BottomFirst};
    }

    Source mSource;
    AVFormatContext* mFormat = nullptr;
    AVCodecContext* mDecoder = nullptr;
    AVPacket* mPacket = nullptr;
    AVFrame* mFrame = nullptr;
    PixelConverter mConverter;
    int mStream = -1;
    bool mDrained = false;
    AVRational mTimeBase{1, 1};
    std::int64_t mStart = AV_NOPTS_VALUE;
    std::uint64_t mCounted = 0;
    std::int64_t mReached = AV_NOPTS_VALUE;  // see noteTimeReached
    std::unique_ptr<DemuxerErrors> mDemuxerErrors;
    std::string mDamage;  // what the demuxer logged on the last read
};

}  // namespace

std::unique_ptr<MediaInput> openVideoFile(const std::string& pPath)
{
    // FFmpeg takes "name:rest" for a protocol; a plain file is meant.
    return std::make_unique<VideoInput>(Source{"file:" + pPath, pPath, pPath, nullptr, {}, {}});
}

std::unique_ptr<MediaInput> openStandardInput(const InputOptions& pOptions)
{
    Source source{"pipe:0", "standard input", "/dev/stdin", nullptr, {}, {}};
    if (pOptions.mRawWidth > 0) {
        source.mFormat = av_find_input_format("rawvideo");
        source.mRawSize = std::to_string(pOptions.mRawWidth) + "x" + std::to_string(pOptions.mRawHeight);
        source.mRawRate = std::to_string(pOptions.mRawRate.mNum) + "/" + std::to_string(pOptions.mRawRate.mDen);
        source.mShown = "standard input (raw RGBA " + source.mRawSize + ")";
    } else {
        source.mFormat = av_find_input_format("yuv4mpegpipe");
        source.mShown = "standard input (Y4M)";
    }
    return std::make_unique<VideoInput>(std::move(source));
}

}  // namespace ffglhost
