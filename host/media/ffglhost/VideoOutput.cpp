#include "ffglhost/VideoOutput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <iostream>
#include <thread>
#include <vector>

#include "ffglhost/AudioCopy.h"
#include "ffglhost/BoundedQueue.h"
#include "ffglhost/DescriptorIo.h"
#include "ffglhost/FirstFailure.h"
#include "ffglhost/HostError.h"
#include "ffglhost/PixelConverter.h"
#include "ffglhost/VideoInput.h"
#include "ffglhost/WholeFile.h"

namespace ffglhost {
namespace {

const char* muxerName(OutputFormat pFormat)
{
    switch (pFormat) {
    case OutputFormat::Mp4: return "mp4";
    case OutputFormat::Mkv: return "matroska";
    case OutputFormat::Mov: return "mov";
    default: return "yuv4mpegpipe";
    }
}

// Frames in 4:2:0 between the conversion and the encoder: one converted
// while one waits and one is encoded.
constexpr unsigned kConvertedFrames = 3;

// write() converts each frame on the caller's thread; a thread of the
// output's own encodes and muxes it meanwhile. An encoder such as libx264
// takes its frames from one thread only, so that a conversion done there
// would hold up its frame threads for each of them.
class VideoOutput : public MediaOutput {
public:
    explicit VideoOutput(const OutputOptions& pOptions)
        : mOptions(pOptions), mShown(pOptions.mName == "-" ? "standard output" : pOptions.mName)
    {
        mFormat = av_guess_format(muxerName(pOptions.mFormat), nullptr, nullptr);
        if (mFormat == nullptr) throw HostError(ErrorKind::HostGL, "FFmpeg has no muxer for " + mShown);
        try {
            openEncoder();
            if (pOptions.mName != "-") mFile = std::make_unique<WholeFile>(pOptions.mName);
            int started = startMux(!pOptions.mAudioFrom.empty() && pOptions.mFormat != OutputFormat::Y4m);
            if (started < 0 && mAudio && mAudio->copies()) {
                // Some containers take a codec by its tag and refuse it only
                // as they start (Opus in .mov): the video goes on without the
                // audio, as for a codec they refuse outright.
                mAudioSkipped = mAudio->refusedNote();
                releaseMux();
                if (mFile && (::ftruncate(mFile->descriptor(), 0) != 0 || ::lseek(mFile->descriptor(), 0, SEEK_SET) != 0))
                    throw HostError(ErrorKind::Image, "cannot write " + mShown + ": " + std::strerror(errno));
                started = startMux(false);
            }
            if (started < 0)
                throw HostError(ErrorKind::Image, "cannot start " + mShown + ": " + ffmpegErrorText(started));
            const int header = avformat_write_header(mMux, nullptr);
            if (header < 0)
                throw HostError(ErrorKind::Image, "cannot start " + mShown + ": " + ffmpegErrorText(header));
            for (AVFrame* frame : mFrames) mSpare.push(frame);
            mEncoding = std::thread([this] { encodeInBackground(); });
        } catch (...) {
            release();
            throw;
        }
    }

    ~VideoOutput() override
    {
        // The thread must have ended before release() frees the encoder, packet and muxer it uses.
        // After finish() it has already been joined, and this does nothing more to it.
        stopEncoding();
        release();
    }

    void write(const VideoFrame& pFrame) override
    {
        rethrowFailure();
        std::int64_t pts = std::llround(pFrame.mSeconds * mOptions.mRate.mNum / mOptions.mRate.mDen);
        if (pts <= mLastPts) pts = mLastPts + 1;  // one frame per tick at most, in order
        mLastPts = pts;

        const std::optional<AVFrame*> frame = mSpare.pop();
        if (!frame) return rethrowFailure();
        // An encoder that keeps a reference (Y4M's wraps the frame in its
        // packet) gets fresh buffers for the next one.
        av_frame_make_writable(*frame);
        if (!mConverter.fromRgba(*pFrame.mImage, **frame))
            throw HostError(ErrorKind::Usage, std::string("cannot convert RGBA frames for the encoder ") +
                                                  mEncoder->codec->name + ": give another --codec");
        (*frame)->pts = pts;
        if (!mConverted.push(*frame)) return rethrowFailure();
        ++mWritten;
    }

    void finish() override
    {
        mConverted.close();
        if (mEncoding.joinable()) mEncoding.join();
        rethrowFailure();
        encode(nullptr);
        if (mAudio) mAudio->copyUntil(mMux, static_cast<double>(mLastPts + 1) / mOptions.mRate.value(), mShown);
        const int ended = av_write_trailer(mMux);
        if (ended < 0) throw HostError(ErrorKind::Image, "cannot finish " + mShown + ": " + ffmpegErrorText(ended));
        if (mFile) {
            freeDescriptorIo(mMux->pb);
            mFile->commit();
        }
        if (!mAudioSkipped.empty())
            std::cerr << "render: " << mShown << " has no audio: " << mAudioSkipped
                      << (mOptions.mFormat == OutputFormat::Mkv ? "" : "; a .mkv output keeps it") << "\n";
    }

    std::string summary() const override
    {
        char rate[32];
        std::snprintf(rate, sizeof rate, "%.6g", mOptions.mRate.value());
        return "wrote " + std::to_string(mWritten) + " frames of " + std::to_string(mOptions.mWidth) + "x" +
               std::to_string(mOptions.mHeight) + " at " + rate + " fps to " + mShown + " (" +
               (mOptions.mFormat == OutputFormat::Y4m ? "Y4M, 4:4:4" : mEncoder->codec->name) +
               (mAudio && mAudio->copies() ? ", audio copied" : "") + ")";
    }

private:
    void openEncoder()
    {
        const AVCodec* codec = nullptr;
        if (!mOptions.mCodec.empty()) {
            codec = avcodec_find_encoder_by_name(mOptions.mCodec.c_str());
            if (codec == nullptr || codec->type != AVMEDIA_TYPE_VIDEO)
                throw HostError(ErrorKind::Usage, "--codec " + mOptions.mCodec +
                                                      ": FFmpeg has no video encoder of that name; `ffmpeg -encoders` "
                                                      "lists them (libx264, libx265, libvpx-vp9, mpeg4, ...)");
        } else if (mOptions.mFormat == OutputFormat::Y4m) {
            codec = avcodec_find_encoder(AV_CODEC_ID_WRAPPED_AVFRAME);
        } else {
            codec = avcodec_find_encoder_by_name("libx264");
            if (codec == nullptr) codec = avcodec_find_encoder(mFormat->video_codec);
        }
        if (codec == nullptr) throw HostError(ErrorKind::Usage, "FFmpeg has no encoder for " + mShown + ": give --codec");

        mEncoder = avcodec_alloc_context3(codec);
        mEncoder->width = static_cast<int>(mOptions.mWidth);
        mEncoder->height = static_cast<int>(mOptions.mHeight);
        mEncoder->time_base = AVRational{mOptions.mRate.mDen, mOptions.mRate.mNum};
        mEncoder->framerate = AVRational{mOptions.mRate.mNum, mOptions.mRate.mDen};
        mEncoder->pix_fmt = choosePixelFormat(codec);
        mEncoder->thread_count = static_cast<int>(mOptions.mThreads);
        if (mFormat->flags & AVFMT_GLOBALHEADER) mEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* settings = nullptr;
        if (mOptions.mCrf) av_dict_set_int(&settings, "crf", *mOptions.mCrf, 0);
        if (mOptions.mQuality) {
            mEncoder->flags |= AV_CODEC_FLAG_QSCALE;
            mEncoder->global_quality = FF_QP2LAMBDA * *mOptions.mQuality;
        }
        for (const std::string& option : mOptions.mCodecOptions) {
            const std::size_t equals = option.find('=');
            av_dict_set(&settings, option.substr(0, equals).c_str(), option.substr(equals + 1).c_str(), 0);
        }
        const int opened = avcodec_open2(mEncoder, codec, &settings);
        const bool crfUnused = av_dict_get(settings, "crf", nullptr, 0) != nullptr;
        // What the encoder left of the options: it has none of those names.
        std::string unknown;
        const AVDictionaryEntry* entry = nullptr;
        while ((entry = av_dict_get(settings, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr)
            if (std::string(entry->key) != "crf") unknown += (unknown.empty() ? "" : ", ") + std::string(entry->key);
        av_dict_free(&settings);
        if (opened < 0)
            throw HostError(ErrorKind::Usage, std::string("cannot open the encoder ") + codec->name + " for " + mShown +
                                                  ": " + ffmpegErrorText(opened) + "; check --codec, --crf and --quality");
        if (!unknown.empty())
            throw HostError(ErrorKind::Usage, std::string("the encoder ") + codec->name + " has no option " + unknown +
                                                  ": `ffmpeg -h encoder=" + codec->name + "` lists those it has");
        if (crfUnused)
            throw HostError(ErrorKind::Usage, std::string("the encoder ") + codec->name +
                                                  " takes no --crf; give --quality, or a codec such as libx264");

        for (unsigned i = 0; i < kConvertedFrames; ++i) {
            AVFrame* frame = av_frame_alloc();
            mFrames.push_back(frame);
            frame->format = mEncoder->pix_fmt;
            frame->width = mEncoder->width;
            frame->height = mEncoder->height;
            if (av_frame_get_buffer(frame, 0) < 0) throw std::bad_alloc();
        }
        mPacket = av_packet_alloc();
    }

    // The muxer with the video's stream and, with pAudio, the input's audio,
    // writing to the temporary file or to standard output, initialised: the
    // container's check of its streams, which writes nothing yet. Returns
    // FFmpeg's result.
    int startMux(bool pAudio)
    {
        const std::string url = mOptions.mName == "-" ? "pipe:1" : "file:" + mOptions.mName;
        avformat_alloc_output_context2(&mMux, mFormat, nullptr, url.c_str());
        if (mMux == nullptr) throw std::bad_alloc();
        mStream = avformat_new_stream(mMux, nullptr);
        if (mStream == nullptr) throw std::bad_alloc();
        avcodec_parameters_from_context(mStream->codecpar, mEncoder);
        mStream->time_base = mEncoder->time_base;
        mStream->avg_frame_rate = mEncoder->framerate;
        if (pAudio) mAudio = std::make_unique<AudioCopy>(mOptions.mAudioFrom, mMux, mAudioSkipped);
        if (!(mMux->oformat->flags & AVFMT_NOFILE)) {
            if (mFile) {
                mMux->pb = openDescriptorIo(mFile->descriptor());
            } else {
                const int opened = avio_open(&mMux->pb, url.c_str(), AVIO_FLAG_WRITE);
                if (opened < 0)
                    throw HostError(ErrorKind::Image, "cannot write " + mShown + ": " + ffmpegErrorText(opened));
            }
        }
        // A refusal of the audio is told as a note of render's own, not as
        // FFmpeg's error line; nothing else logs yet, as no frame is read.
        const int level = av_log_get_level();
        if (mAudio && mAudio->copies()) av_log_set_level(AV_LOG_QUIET);
        const int started = avformat_init_output(mMux, nullptr);
        av_log_set_level(level);
        return started;
    }

    void releaseMux()
    {
        mAudio.reset();
        if (mMux) {
            if (mFile)
                freeDescriptorIo(mMux->pb);
            else if (!(mMux->oformat->flags & AVFMT_NOFILE))
                avio_closep(&mMux->pb);
            avformat_free_context(mMux);
            mMux = nullptr;
            mStream = nullptr;
        }
    }

    // The output's thread: each converted frame, with the audio up to its
    // time, into the encoder and the file, in order.
    void encodeInBackground()
    {
        pthread_setname_np(pthread_self(), "ffgl-mux");  // as top and debuggers show it
        try {
            while (std::optional<AVFrame*> frame = mConverted.pop()) {
                if (mAudio) mAudio->copyUntil(mMux, static_cast<double>((*frame)->pts) / mOptions.mRate.value(), mShown);
                encode(*frame);
                mSpare.push(*frame);
            }
        } catch (...) {
            mFailure.record(std::current_exception(), mConverted, mSpare);
        }
    }

    void rethrowFailure() { mFailure.rethrow(); }

    void stopEncoding()
    {
        // The thread may be waiting at either queue, so both are cancelled before the join;
        // otherwise the join could wait forever.
        mConverted.cancel();
        mSpare.cancel();
        if (mEncoding.joinable()) mEncoding.join();
    }

    AVPixelFormat choosePixelFormat(const AVCodec* pCodec) const
    {
        if (mOptions.mFormat == OutputFormat::Y4m && pCodec->id == AV_CODEC_ID_WRAPPED_AVFRAME) return AV_PIX_FMT_YUV444P;
        if (pCodec->pix_fmts == nullptr) return AV_PIX_FMT_YUV420P;
        // 4:2:0 is what players expect; else the encoder's first choice.
        for (const AVPixelFormat* format = pCodec->pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
            if (*format == AV_PIX_FMT_YUV420P) return *format;
        return pCodec->pix_fmts[0];
    }

    void encode(AVFrame* pFrame)
    {
        int sent = avcodec_send_frame(mEncoder, pFrame);
        if (sent < 0) throw HostError(ErrorKind::Image, "cannot encode a frame for " + mShown + ": " + ffmpegErrorText(sent));
        for (;;) {
            const int received = avcodec_receive_packet(mEncoder, mPacket);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
            if (received < 0)
                throw HostError(ErrorKind::Image, "cannot encode a frame for " + mShown + ": " + ffmpegErrorText(received));
            av_packet_rescale_ts(mPacket, mEncoder->time_base, mStream->time_base);
            mPacket->stream_index = mStream->index;
            const int written = av_interleaved_write_frame(mMux, mPacket);
            if (written < 0)
                throw HostError(ErrorKind::Image, "cannot write to " + mShown + ": " + ffmpegErrorText(written) +
                                                      (mOptions.mName == "-" ? "; the reader stopped reading" : ""));
        }
    }

    // Everything but the file, which a failed output removes as it goes.
    void release()
    {
        releaseMux();
        for (AVFrame*& frame : mFrames) av_frame_free(&frame);
        mFrames.clear();
        av_packet_free(&mPacket);
        avcodec_free_context(&mEncoder);
    }

    OutputOptions mOptions;
    std::string mShown;
    std::unique_ptr<WholeFile> mFile;  // null for standard output
    const AVOutputFormat* mFormat = nullptr;
    AVFormatContext* mMux = nullptr;
    AVCodecContext* mEncoder = nullptr;
    // Belongs to mMux and is freed with it.
    AVStream* mStream = nullptr;
    AVPacket* mPacket = nullptr;
    PixelConverter mConverter;
    std::unique_ptr<AudioCopy> mAudio;
    std::string mAudioSkipped;
    // Starts at -1 so that the first frame may have stamp 0.
    std::int64_t mLastPts = -1;
    // Frames handed to the encoding thread, counted before they are encoded.
    std::uint64_t mWritten = 0;
    std::vector<AVFrame*> mFrames;  // owned; each is in one of the two queues or with one of the threads
    // Each queue has room for the whole set of frames, so returning one never has to wait for
    // space.
    BoundedQueue<AVFrame*> mSpare{kConvertedFrames};
    BoundedQueue<AVFrame*> mConverted{kConvertedFrames};
    std::thread mEncoding;
    FirstFailure mFailure;
};

}  // namespace

std::unique_ptr<MediaOutput> openVideoOutput(const OutputOptions& pOptions)
{
    return std::make_unique<VideoOutput>(pOptions);
}

}  // namespace ffglhost
