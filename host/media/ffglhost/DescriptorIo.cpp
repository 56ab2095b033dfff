/*
 * Lets FFmpeg write to a plain file descriptor. The descriptor's number travels in the opaque
 * pointer itself, so nothing needs freeing but the context and its buffer. FFmpeg gathers output
 * in the buffer and hands it to writePacket, which drains it through writeAll; seekTo serves only
 * descriptors that can seek.
 */
#include "ffglhost/DescriptorIo.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>

namespace ffglhost {
namespace {

constexpr int kBufferBytes = 1 << 16;

int fileOf(void* pOpaque) { return static_cast<int>(reinterpret_cast<std::intptr_t>(pOpaque)); }

// FFmpeg 6.1 made the buffer const; either signature converts from this.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WriteBuffer = const std::uint8_t*;
#else
using WriteBuffer = std::uint8_t*;
#endif

int writePacket(void* pOpaque, WriteBuffer pData, int pSize)
{
    const int error = writeAll(fileOf(pOpaque), pData, static_cast<std::size_t>(pSize));
    return error != 0 ? AVERROR(error) : pSize;
}

std::int64_t seekTo(void* pOpaque, std::int64_t pOffset, int pWhence)
{
    // This flag asks for the file's size, so the write position must stay where it is.
    if (pWhence & AVSEEK_SIZE) {
        struct stat file {};
        return ::fstat(fileOf(pOpaque), &file) == 0 ? file.st_size : AVERROR(errno);
    }
    const off_t at = ::lseek(fileOf(pOpaque), pOffset, pWhence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
}

}  // namespace

int writeAll(int pFile, const void* pData, std::size_t pSize)
{
    const auto* bytes = static_cast<const unsigned char*>(pData);
    while (pSize > 0) {
        const ssize_t written = ::write(pFile, bytes, pSize);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errno : EIO;
        // A write may take fewer bytes than asked: when 40000 of 65536 are written, the next round
        // starts 40000 bytes on with 25536 left.
        bytes += written;
        pSize -= static_cast<std::size_t>(written);
    }
    return 0;
}

AVIOContext* openDescriptorIo(int pFile)
{
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (buffer == nullptr) throw std::bad_alloc();
    // A pipe written in place cannot seek: muxers then write as to a stream,
    // or say they cannot.
    const bool seekable = ::lseek(pFile, 0, SEEK_CUR) >= 0;
    AVIOContext* io = avio_alloc_context(buffer, kBufferBytes, 1, reinterpret_cast<void*>(std::intptr_t{pFile}),
                                         nullptr, writePacket, seekable ? seekTo : nullptr);
    if (io == nullptr) {
        // No context exists to hold the buffer yet, so it is freed here.
        av_free(buffer);
        throw std::bad_alloc();
    }
    return io;
}

void freeDescriptorIo(AVIOContext*& pIo)
{
    if (pIo == nullptr) return;
    // avio_context_free leaves the buffer alone and sets pIo to null, so the buffer has to go
    // first.
    av_freep(&pIo->buffer);  // FFmpeg may have swapped the buffer it was given
    avio_context_free(&pIo);
}

}  // namespace ffglhost
