/*
 * Runs a call with descriptor 2 pointing at a temporary file, then reads the file back and splits
 * it into alert blocks and other text. capture() drives this: StderrRedirect swaps the descriptor
 * and puts it back, and dispatchOutput sends the text through parseAlerts to the pass-through
 * handler and the alert list. Handlers run once the real standard error is back, so what they
 * write there does not end up in the file. The file is made on the first capture and reused until
 * the AlertCapture is destroyed.
 */
#include "ffglhost/AlertCapture.h"

#include <unistd.h>  // the C run-time's descriptors: POSIX's, or msvcrt's through mingw-w64

#include <cstdio>
#include <stdexcept>

#include "ffgl/AlertBlock.h"
#include "ffglhost/AlertCaptureSupport.h"

namespace ffglhost {
namespace {

constexpr std::string_view kHeadStart = ffgl::alert_block::kHeadStart;
constexpr std::string_view kHeadEnd = ffgl::alert_block::kHeadEnd;
constexpr std::string_view kEndLine = ffgl::alert_block::kEndLine;

// One redirection of descriptor 2 into the capture's temporary file, which
// is emptied first: creating a file per call would cost every frame.
class StderrRedirect {
public:
    explicit StderrRedirect(int pFile) : mFile(pFile)
    {
        // Text still buffered in stdio belongs to the time before the call; unflushed, it would
        // land in the capture.
        std::fflush(stderr);
        // Truncating does not move the file offset: without the seek, the next write would start
        // at the old offset and leave a gap of zero bytes before it.
        if (ftruncate(mFile, 0) != 0 || lseek(mFile, 0, SEEK_SET) != 0)
            throw std::runtime_error("cannot empty the temporary file that captures alerts");
        mSaved = dup(STDERR_FILENO);
        if (mSaved < 0 || dup2(mFile, STDERR_FILENO) < 0) {
            // The destructor does not run when the constructor throws, so the duplicate has to be
            // closed here.
            if (mSaved >= 0) close(mSaved);
            throw std::runtime_error("cannot redirect standard error to capture alerts");
        }
    }

    ~StderrRedirect() { restore(); }

    // Puts the real standard error back and returns what was written.
    std::string restore()
    {
        // -1 marks a redirection already undone, which makes the destructor's call harmless after
        // an explicit one.
        if (mSaved < 0) return {};
        // Must come before dup2, while descriptor 2 is still the file, or buffered text would miss
        // the capture.
        std::fflush(stderr);
        dup2(mSaved, STDERR_FILENO);
        close(mSaved);
        mSaved = -1;

        std::string written;
        char buffer[4096];
        // Descriptor 2 was a duplicate of mFile and shared its offset, which now stands after the
        // last write.
        if (lseek(mFile, 0, SEEK_SET) != 0) return written;
        ssize_t count;
        while ((count = read(mFile, buffer, sizeof buffer)) > 0) written.append(buffer, static_cast<std::size_t>(count));
        return written;
    }

private:
    int mFile;
    int mSaved = -1;
};

// The default pass-through. write may take only part of the text, so it loops; on an error the
// rest is dropped.
void writeToStderr(std::string_view pText)
{
    std::fflush(stderr);
    while (!pText.empty()) {
        const ssize_t written = write(STDERR_FILENO, pText.data(), pText.size());
        if (written <= 0) return;
        pText.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

// A rejected head moves search but not position, so its text stays in line for mOther. Both breaks
// leave an incomplete block to the final append.
ParsedOutput parseAlerts(std::string_view pOutput)
{
    ParsedOutput parsed;
    std::size_t position = 0;  // everything before it has been handed out
    std::size_t search = 0;
    while (true) {
        const std::size_t head = pOutput.find(kHeadStart, search);
        if (head == std::string_view::npos) break;
        search = head + 1;
        if (head != 0 && pOutput[head - 1] != '\n') continue;  // blocks start a line

        // The head line ends with " ====", the caption is everything between.
        const std::size_t captionStart = head + kHeadStart.size();
        const std::size_t lineEnd = pOutput.find('\n', captionStart);
        if (lineEnd == std::string_view::npos) break;
        // kHeadEnd includes the newline. For "==== alert: Oops ====\n" at 0, captionStart is 12,
        // lineEnd 21 and captionEnd 22 - 6 = 16, which gives the four characters of "Oops".
        const std::size_t captionEnd = lineEnd + 1 - kHeadEnd.size();
        // The length test comes first: on a head line too short for both markers, captionEnd would
        // lie before captionStart and the caption's length would wrap around.
        if (lineEnd + 1 < captionStart + kHeadEnd.size() ||
            pOutput.substr(captionEnd, kHeadEnd.size()) != kHeadEnd)
            continue;

        // An empty text puts the end line right after the head line's newline.
        const std::size_t textStart = lineEnd + 1;
        // Searches from the head line's newline because kEndLine starts with one. With lineEnd 21
        // and an empty text, textEnd is 21 and textStart 22; the comparison below keeps 21 - 22
        // from wrapping into "the rest of the output".
        const std::size_t textEnd = pOutput.find(kEndLine, lineEnd);
        if (textEnd == std::string_view::npos) break;

        parsed.mOther.append(pOutput.substr(position, head - position));
        parsed.mAlerts.push_back(Alert{std::string(pOutput.substr(captionStart, captionEnd - captionStart)),
                                      textEnd < textStart ? std::string()
                                                          : std::string(pOutput.substr(textStart, textEnd - textStart))});
        position = textEnd + kEndLine.size();
        search = position;
    }
    parsed.mOther.append(pOutput.substr(position));
    return parsed;
}

void AlertCapture::requestStderrAlerts()
{
    setEnvironmentUnlessSet(kAlertsVariable, kAlertsToStderr);
}

AlertCapture::AlertCapture() : mPassThrough(writeToStderr) {}

AlertCapture::~AlertCapture()
{
    if (mFile >= 0) close(mFile);
}

int AlertCapture::captureFile()
{
    if (mFile < 0) {
        mFile = createCaptureFile();
        if (mFile < 0) throw std::runtime_error("cannot create a temporary file to capture alerts");
    }
    return mFile;
}

// The inner catch still delivers what was written before pCall threw, then rethrows. The outer one
// resets the flag when the redirection itself cannot be set up.
void AlertCapture::capture(const std::function<void()>& pCall)
{
    // Redirecting again would empty the shared file and lose what the outer call has written so
    // far.
    if (mCapturing) {  // a nested call is already inside the outer redirection
        pCall();
        return;
    }
    mCapturing = true;
    std::string written;
    try {
        StderrRedirect redirect(captureFile());
        try {
            pCall();
        } catch (...) {
            written = redirect.restore();
            mCapturing = false;
            dispatchOutput(written);
            throw;
        }
        written = redirect.restore();
    } catch (...) {
        mCapturing = false;
        throw;
    }
    mCapturing = false;
    dispatchOutput(written);
}

// Other text goes out first and in one piece, so its order relative to the alerts is not kept.
// Without a pass-through handler it is dropped.
void AlertCapture::dispatchOutput(std::string_view pOutput)
{
    if (pOutput.empty()) return;
    ParsedOutput parsed = parseAlerts(pOutput);
    if (!parsed.mOther.empty() && mPassThrough) mPassThrough(parsed.mOther);
    for (Alert& alert : parsed.mAlerts) {
        mAlerts.push_back(alert);
        if (mAlertHandler) mAlertHandler(mAlerts.back());
    }
}

std::vector<Alert> AlertCapture::takeAlerts()
{
    std::vector<Alert> taken = std::move(mAlerts);
    // A moved-from vector has an unspecified content; clear makes it surely empty.
    mAlerts.clear();
    return taken;
}

void AlertCapture::setAlertHandler(std::function<void(const Alert&)> pHandler)
{
    mAlertHandler = std::move(pHandler);
}

void AlertCapture::setPassThrough(std::function<void(std::string_view)> pHandler)
{
    mPassThrough = std::move(pHandler);
}

}  // namespace ffglhost
