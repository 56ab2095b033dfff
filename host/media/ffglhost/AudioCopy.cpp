/*
 * Moves one file's audio packets into an output container without decoding them, in step with the
 * pictures. The constructor adds the matching output stream, so it must run before the output's
 * header is written. Each copyUntil call then writes packets up to a given time and holds back the
 * first later one for the next call.
 */
#include "ffglhost/AudioCopy.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "ffglhost/HostError.h"
#include "ffglhost/VideoInput.h"

namespace ffglhost {
namespace {

std::string refusedNoteFor(AVCodecID pCodec)
{
    return std::string("its audio (") + avcodec_get_name(pCodec) + ") cannot go into this container";
}

}  // namespace

AudioCopy::AudioCopy(const std::string& pPath, AVFormatContext* pOutput, std::string& pSkipped)
{
    if (avformat_open_input(&mInput, ("file:" + pPath).c_str(), nullptr, nullptr) < 0) return;
    avformat_find_stream_info(mInput, nullptr);
    mStream = av_find_best_stream(mInput, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (mStream < 0) {
        close();
        return;
    }
    const AVCodecParameters* audio = mInput->streams[mStream]->codecpar;
    // Only 1 means the container takes this codec; 0 and a negative "cannot tell" are both
    // refused.
    if (avformat_query_codec(pOutput->oformat, audio->codec_id, FF_COMPLIANCE_NORMAL) != 1) {
        pSkipped = refusedNoteFor(audio->codec_id);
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
    // Kept in the audio's units: a video start of 3000 at 1/90000 becomes 1600 at 1/48000.
    if (video >= 0 && mInput->streams[video]->start_time != AV_NOPTS_VALUE)
        mZero = av_rescale_q(mInput->streams[video]->start_time, mInput->streams[video]->time_base,
                             mInput->streams[mStream]->time_base);
    mPacket = av_packet_alloc();
}

AudioCopy::~AudioCopy() { close(); }

std::string AudioCopy::refusedNote() const { return mOut ? refusedNoteFor(mOut->codecpar->codec_id) : ""; }

void AudioCopy::copyUntil(AVFormatContext* pOutput, double pSeconds, const std::string& pShown)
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
        // Returns before the stamps are shifted, so a held packet compares correctly next time.
        // With mZero 1600 at 1/48000, stamp 49600 is 1.0 s and waits at pSeconds 1.0. A packet
        // without stamps is written at once.
        if (stamp != AV_NOPTS_VALUE && static_cast<double>(stamp - mZero) * av_q2d(inBase) >= pSeconds) return;
        if (mPacket->pts != AV_NOPTS_VALUE) mPacket->pts -= mZero;
        if (mPacket->dts != AV_NOPTS_VALUE) mPacket->dts -= mZero;
        av_packet_rescale_ts(mPacket, inBase, mOut->time_base);
        mPacket->stream_index = mOut->index;
        mPacket->pos = -1;
        // Takes over the packet's data even on failure, so mHolding is cleared before the result
        // is checked.
        const int written = av_interleaved_write_frame(pOutput, mPacket);
        mHolding = false;
        if (written < 0)
            throw HostError(ErrorKind::Image, "cannot write the audio to " + pShown + ": " + ffmpegErrorText(written));
    }
}

void AudioCopy::close()
{
    // Both calls accept null and reset their pointer, so the destructor may follow an earlier
    // close. mOut belongs to the output context and is left alone.
    av_packet_free(&mPacket);
    avformat_close_input(&mInput);
}

}  // namespace ffglhost
