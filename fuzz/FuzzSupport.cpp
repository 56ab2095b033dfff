/*
 * Gives a fuzzer its scratch folder, its file writes and its way to fail. Two process-wide values
 * link the calls: the descriptor fail prints to and the folder the exit handler deletes.
 */
#include "FuzzSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_HAS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_HAS_SANITIZER 1
#endif
#endif
#ifdef FUZZ_HAS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace fuzz {
namespace {

std::string sScratch;
// Stays descriptor 2 when dup fails or has not run yet, so fail can still print.
int sReportDescriptor = STDERR_FILENO;

void removeScratch()
{
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(sScratch, ignored);
}

}  // namespace

void keepReportsOnStartingStderr()
{
    const int descriptor = dup(STDERR_FILENO);
    if (descriptor < 0) return;
    sReportDescriptor = descriptor;
#ifdef FUZZ_HAS_SANITIZER
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(descriptor)));
#endif
}

std::string enterScratchDirectory(const char* pPrefix)
{
    // mkdtemp replaces the X characters in place, so pattern must be writable and then holds the
    // real path.
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(pPrefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) fail("cannot create a scratch folder like " + pattern);
    sScratch = pattern;
    std::filesystem::current_path(sScratch);
    std::atexit(removeScratch);
    return sScratch;
}

void writeFileBytes(const std::string& pPath, std::string_view pContent)
{
    std::FILE* file = std::fopen(pPath.c_str(), "wb");
    // Empty content skips fwrite, since its data pointer may be null.
    bool written = file != nullptr &&
                   (pContent.empty() || std::fwrite(pContent.data(), 1, pContent.size(), file) == pContent.size());
    // fclose stands first so that it runs even after a short write; it flushes, so a full disk may
    // show only here.
    if (file != nullptr) written = std::fclose(file) == 0 && written;
    if (!written) fail("cannot write " + pPath + " in the scratch folder; is the temporary folder full?");
}

void fail(const std::string& pWhat)
{
    const std::string line = "fuzz: invariant broken: " + pWhat + "\n";
    // Written directly, because abort need not flush stdio buffers.
    [[maybe_unused]] const ssize_t written = write(sReportDescriptor, line.data(), line.size());
    std::abort();
}

}  // namespace fuzz
