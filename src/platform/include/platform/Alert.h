// User-visible failures: a modal message with a caption, a text and one OK
// button, shown exactly as passed, one at a time.
#pragma once

namespace platform {

// Blocks the calling thread until the user has dismissed the message.
// Never throws.
void alert(const char* pText, const char* pCaption) noexcept;

}  // namespace platform
