#include "ffglhost/VideoOutput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <iostream>

#include "ffglhost/HostError.h"
#include "ffglhost/PixelConverter.h"
#include "ffglhost/VideoInput.h"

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

// The input's first audio stream, read on demand and handed over in the
// output's time, so that it interleaves with the frames as they come.
class AudioCopy {
public:
    AudioCopy(const std::string& pPath, AVFormatContext* pOutput, std::string& pSkipped)
    {
        if (avformat_open_input(&mInput, ("file:" + pPath).c_str(), nullptr, nullptr) < 0) return;
        avformat_find_stream_info(mInput, nullptr);
        mStream = av_find_best_stream(mInput, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (mStream < 0) {
            close();
            return;
        }
        const AVCodecParameters* audio = mInput->streams[mStream]->codecpar;
        if (avformat_query_codec(pOutput->oformat, audio->codec_id, FF_COMPLIANCE_NORMAL) != 1) {
            pSkipped = std::string("its audio (") + avcodec_get_name(audio->codec_id) + ") cannot go into this container";
            close();
            return;
        }
        mOut = avformat_new_stream(pOutput, nullptr);
        avcodec_parameters_copy(mOut->codecpar, audio);
        mOut->codecpar->codec_tag = 0;  // the input container's tag may mean nothing in this one
        mOut->time_base = mInput->streams[mStream]->time_base;
        // The video's first frame is time 0 of the output; the audio keeps
        // its distance from it.
        const int video = av_find_best_stream(mInput, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video >= 0 && mInput->streams[video]->start_time != AV_NOPTS_VALUE)
            mZero = av_rescale_q(mInput->streams[video]->start_time, mInput->streams[video]->time_base,
                                 mInput->streams[mStream]->time_base);
        mPacket = av_packet_alloc();
    }
    ~AudioCopy() { close(); }

    bool active() const { return mOut != nullptr && mInput != nullptr; }
    // An audio stream was added to the output (it may be read to its end).
    bool copies() const { return mOut != nullptr; }

    // Writes the packets that start before pSeconds.
    void copyUntil(AVFormatContext* pOutput, double pSeconds, const std::string& pShown)
    {
        if (!active()) return;
        const AVRational inBase = mInput->streams[mStream]->time_base;
        for (;;) {
            if (!mHolding) {
                const int got = av_read_frame(mInput, mPacket);
                if (got < 0) return close();  // the end, or a damaged tail: the audio so far stays
                if (mPacket->stream_index != mStream) {
                    av_packet_unref(mPacket);
                    continue;
                }
                mHolding = true;
            }
            const std::int64_t stamp = mPacket->pts != AV_NOPTS_VALUE ? mPacket->pts : mPacket->dts;
            if (stamp != AV_NOPTS_VALUE && static_cast<double>(stamp - mZero) * av_q2d(inBase) >= pSeconds) return;
            if (mPacket->pts != AV_NOPTS_VALUE) mPacket->pts -= mZero;
            if (mPacket->dts != AV_NOPTS_VALUE) mPacket->dts -= mZero;
            av_packet_rescale_ts(mPacket, inBase, mOut->time_base);
            mPacket->stream_index = mOut->index;
            mPacket->pos = -1;
            const int written = av_interleaved_write_frame(pOutput, mPacket);
            mHolding = false;
            if (written < 0)
                throw HostError(ErrorKind::Image, "cannot write the audio to " + pShown + ": " + ffmpegErrorText(written));
        }
    }

private:
    void close()
    {
        av_packet_free(&mPacket);
        avformat_close_input(&mInput);
    }

    AVFormatContext* mInput = nullptr;
    AVStream* mOut = nullptr;
    AVPacket* mPacket = nullptr;
    int mStream = -1;
    std::int64_t mZero = 0;
    bool mHolding = false;
};

class VideoOutput : public MediaOutput {
public:
    explicit VideoOutput(const OutputOptions& pOptions)
        : mOptions(pOptions), mShown(pOptions.name == "-" ? "standard output" : pOptions.name)
    {
        const std::string url = pOptions.name == "-" ? "pipe:1" : "file:" + pOptions.name;
        avformat_alloc_output_context2(&mMux, nullptr, muxerName(pOptions.format), url.c_str());
        if (mMux == nullptr) throw HostError(ErrorKind::HostGL, "FFmpeg has no muxer for " + mShown);
        try {
            openEncoder();
            if (!pOptions.audioFrom.empty() && pOptions.format != OutputFormat::Y4m)
                mAudio = std::make_unique<AudioCopy>(pOptions.audioFrom, mMux, mAudioSkipped);
            if (!(mMux->oformat->flags & AVFMT_NOFILE)) {
                const int opened = avio_open(&mMux->pb, url.c_str(), AVIO_FLAG_WRITE);
                if (opened < 0)
                    throw HostError(ErrorKind::Image, "cannot write " + mShown + ": " + ffmpegErrorText(opened) +
                                                          "; check that its folder exists and is writable");
            }
            const int header = avformat_write_header(mMux, nullptr);
            if (header < 0)
                throw HostError(ErrorKind::Image, "cannot start " + mShown + ": " + ffmpegErrorText(header));
        } catch (...) {
            release();
            throw;
        }
    }

    ~VideoOutput() override { release(); }

    void write(const VideoFrame& pFrame) override
    {
        std::int64_t pts = std::llround(pFrame.seconds * mOptions.rate.num / mOptions.rate.den);
        if (pts <= mLastPts) pts = mLastPts + 1;  // one frame per tick at most, in order
        mLastPts = pts;
        if (mAudio) mAudio->copyUntil(mMux, static_cast<double>(pts) / mOptions.rate.value(), mShown);

        const Image& image = *pFrame.image;
        // The encoder may still hold the last frame's buffers.
        av_frame_make_writable(mFrame);
        if (!mConverter.fromRgba(image, *mFrame))
            throw HostError(ErrorKind::Usage, std::string("cannot convert RGBA frames for the encoder ") +
                                                  mEncoder->codec->name + ": give another --codec");
        mFrame->pts = pts;
        encode(mFrame);
        ++mFrames;
    }

    void finish() override
    {
        encode(nullptr);
        if (mAudio) mAudio->copyUntil(mMux, static_cast<double>(mLastPts + 1) / mOptions.rate.value(), mShown);
        const int ended = av_write_trailer(mMux);
        if (ended < 0) throw HostError(ErrorKind::Image, "cannot finish " + mShown + ": " + ffmpegErrorText(ended));
        if (!mAudioSkipped.empty())
            std::cerr << "render: " << mShown << " has no audio: " << mAudioSkipped << "\n";
    }

    std::string summary() const override
    {
        char rate[32];
        std::snprintf(rate, sizeof rate, "%.6g", mOptions.rate.value());
        return "wrote " + std::to_string(mFrames) + " frames of " + std::to_string(mOptions.width) + "x" +
               std::to_string(mOptions.height) + " at " + rate + " fps to " + mShown + " (" +
               (mOptions.format == OutputFormat::Y4m ? "Y4M, 4:4:4" : mEncoder->codec->name) +
               (mAudio && mAudio->copies() ? ", audio copied" : "") + ")";
    }

private:
    void openEncoder()
    {
        const AVCodec* codec = nullptr;
        if (!mOptions.codec.empty()) {
            codec = avcodec_find_encoder_by_name(mOptions.codec.c_str());
            if (codec == nullptr || codec->type != AVMEDIA_TYPE_VIDEO)
                throw HostError(ErrorKind::Usage, "--codec " + mOptions.codec +
                                                      ": FFmpeg has no video encoder of that name; `ffmpeg -encoders` "
                                                      "lists them (libx264, libx265, libvpx-vp9, mpeg4, ...)");
        } else if (mOptions.format == OutputFormat::Y4m) {
            codec = avcodec_find_encoder(AV_CODEC_ID_WRAPPED_AVFRAME);
        } else {
            codec = avcodec_find_encoder_by_name("libx264");
            if (codec == nullptr) codec = avcodec_find_encoder(mMux->oformat->video_codec);
        }
        if (codec == nullptr) throw HostError(ErrorKind::Usage, "FFmpeg has no encoder for " + mShown + ": give --codec");

        mEncoder = avcodec_alloc_context3(codec);
        mEncoder->width = static_cast<int>(mOptions.width);
        mEncoder->height = static_cast<int>(mOptions.height);
        mEncoder->time_base = AVRational{mOptions.rate.den, mOptions.rate.num};
        mEncoder->framerate = AVRational{mOptions.rate.num, mOptions.rate.den};
        mEncoder->pix_fmt = choosePixelFormat(codec);
        mEncoder->thread_count = static_cast<int>(mOptions.threads);
        if (mMux->oformat->flags & AVFMT_GLOBALHEADER) mEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* settings = nullptr;
        if (mOptions.crf) av_dict_set_int(&settings, "crf", *mOptions.crf, 0);
        if (mOptions.quality) {
            mEncoder->flags |= AV_CODEC_FLAG_QSCALE;
            mEncoder->global_quality = FF_QP2LAMBDA * *mOptions.quality;
        }
        const int opened = avcodec_open2(mEncoder, codec, &settings);
        const bool crfUnused = av_dict_get(settings, "crf", nullptr, 0) != nullptr;
        av_dict_free(&settings);
        if (opened < 0)
            throw HostError(ErrorKind::Usage, std::string("cannot open the encoder ") + codec->name + " for " + mShown +
                                                  ": " + ffmpegErrorText(opened) + "; check --codec, --crf and --quality");
        if (crfUnused)
            throw HostError(ErrorKind::Usage, std::string("the encoder ") + codec->name +
                                                  " takes no --crf; give --quality, or a codec such as libx264");

        mStream = avformat_new_stream(mMux, nullptr);
        avcodec_parameters_from_context(mStream->codecpar, mEncoder);
        mStream->time_base = mEncoder->time_base;
        mStream->avg_frame_rate = mEncoder->framerate;

        mFrame = av_frame_alloc();
        mFrame->format = mEncoder->pix_fmt;
        mFrame->width = mEncoder->width;
        mFrame->height = mEncoder->height;
        av_frame_get_buffer(mFrame, 0);
        mPacket = av_packet_alloc();
    }

    AVPixelFormat choosePixelFormat(const AVCodec* pCodec) const
    {
        if (mOptions.format == OutputFormat::Y4m && pCodec->id == AV_CODEC_ID_WRAPPED_AVFRAME) return AV_PIX_FMT_YUV444P;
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
                                                      (mOptions.name == "-" ? "; the reader stopped reading" : ""));
        }
    }

    void release()
    {
        mAudio.reset();
        av_frame_free(&mFrame);
        av_packet_free(&mPacket);
        avcodec_free_context(&mEncoder);
        if (mMux) {
            if (!(mMux->oformat->flags & AVFMT_NOFILE)) avio_closep(&mMux->pb);
            avformat_free_context(mMux);
            mMux = nullptr;
        }
    }

    OutputOptions mOptions;
    std::string mShown;
    AVFormatContext* mMux = nullptr;
    AVCodecContext* mEncoder = nullptr;
    AVStream* mStream = nullptr;
    AVFrame* mFrame = nullptr;
    AVPacket* mPacket = nullptr;
    PixelConverter mConverter;
    std::unique_ptr<AudioCopy> mAudio;
    std::string mAudioSkipped;
    std::int64_t mLastPts = -1;
    std::uint64_t mFrames = 0;
};

}  // namespace

std::unique_ptr<MediaOutput> openVideoOutput(const OutputOptions& pOptions)
{
    return std::make_unique<VideoOutput>(pOptions);
}

}  // namespace ffglhost
