// A fuzz input read from the front, one field after the other. Past its end
// every field reads as zero, so that any byte string is a whole input and a
// seed can be written by hand, field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace fuzz {

class ByteReader {
public:
    ByteReader(const std::uint8_t* pData, std::size_t pSize) : mData(pData), mSize(pSize) {}

    bool atEnd() const { return mPosition >= mSize; }

    std::uint8_t byte() { return atEnd() ? 0 : mData[mPosition++]; }
    bool flag() { return (byte() & 1) != 0; }

    // sizeof(T) bytes in memory order, zero-filled past the end.
    template <class T>
    T value()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char& b : bytes) b = byte();
        T result;
        std::memcpy(&result, bytes, sizeof(T));
        return result;
    }

    // A length byte pair (at most 1023), then that many bytes.
    std::string text()
    {
        const std::size_t length = value<std::uint16_t>() % 1024;
        std::string result;
        for (std::size_t i = 0; i < length && !atEnd(); ++i) result += static_cast<char>(byte());
        return result;
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPosition = 0;
};

}  // namespace fuzz
