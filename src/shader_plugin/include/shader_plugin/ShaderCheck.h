// No shader file can take the host down: before a source set is compiled in
// the host's context for the first time in the process, it is compiled in a
// helper process of ours (shadeweaver-shader-check, which the library carries
// in itself), and
// a set that crashes it, exhausts its memory or outlasts its time limit is
// refused with one alert, unbuilt. llvmpipe turns a program into machine
// code only when it first draws with it, and that can break too, so before
// an instance's first frame the helper draws once with the set as well; a
// set that breaks it then is refused with one alert and never drawn. Sets
// the helper finished are remembered by their hash for the process's life,
// by every copy of the library alike.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "isf/LineMap.h"

namespace shader_plugin {

// One shader file of a source set, read already.
struct SourceFile {
    const std::string* mPath;  // as the INI gives it
    GLenum mType;
    std::string mText;
    // For a translated source, where its lines came from in the file at
    // path; null when the text is the file's own.
    const isf::LineMap* mLines = nullptr;
    // Several files concatenated (a Shadertoy shader's common part and
    // image code): their paths, by the part numbers of lines; path is the
    // last. Null for one file.
    const std::vector<std::string>* mParts = nullptr;
};

struct ShaderCheckState;  // the process's, shared by every copy of the library

// What an instance built from a set still needs before it draws: nothing,
// or the helper's draw with the set (kept until its first frame), or, once
// that was refused, never to draw.
class DrawCheck {
public:
    struct Shader {
        GLenum mType;
        std::string mText;
    };

    bool cleared() const { return mState == State::Cleared; }

private:
    friend class ShaderSetCheck;
    friend bool shaderSetMayBeDrawn(DrawCheck&, const char*);

    enum class State { Cleared, Pending, Refused };
    State mState = State::Cleared;
    std::vector<Shader> mShaders;  // the set's texts, handed over by its build
    std::uint64_t mHash = 0;
    std::vector<const std::string*> mPaths;  // the configuration's, which outlives its instances
};

// The check of one build, step by step, so that the host compiles each
// shader while the helper is at the next one: the helper's verdict on each
// shader before the host compiles it, and on the link before the host links.
// Each answer is true when the helper took the step, when its compiler gave
// a log (the host's then shows its own), and when no helper can run in the
// process (said once on the diagnostic stream); false after a refusal was
// alerted (a set the helper broke on, or could not take: too large, or the
// helper could not start), and for every later step. A linked set the helper has not drawn with yet
// leaves pDraw pending.
class ShaderSetCheck {
public:
    // Sends the set, unless the process knows it already. pSources and
    // pDraw must outlive the check.
    ShaderSetCheck(std::vector<SourceFile>& pSources, bool pLink, const char* pPluginName, DrawCheck& pDraw);
    // A build that stopped early still hears the helper out, so that the
    // next set's answers are its own.
    ~ShaderSetCheck();
    ShaderSetCheck(const ShaderSetCheck&) = delete;
    ShaderSetCheck& operator=(const ShaderSetCheck&) = delete;

    bool mayCompile(std::size_t pIndex);  // pSources[pIndex], in order
    bool mayLink();
    // Once the host linked: a set the helper has yet to draw with leaves its
    // texts (moved out of pSources) to pDraw for the first frame. May throw
    // for lack of memory, failing the build.
    void handOverToDraw();

private:
    bool awaitStep(const std::string& pDoing);
    void recordFinished();
    void releaseTurn();
    std::vector<const std::string*> sourcePaths() const;

    std::vector<SourceFile>& mSources;
    const char* mPluginName;
    DrawCheck& mDraw;
    ShaderCheckState* mState = nullptr;
    bool mLink;
    std::unique_lock<std::mutex> mTurn;  // the process's turn with the helper, while this check holds it
    bool mRefused = false;
    bool mDrawPending = false;  // the helper has yet to draw with the set
    std::uint64_t mHash = 0;
    std::size_t mStepsAnswered = 0;
    std::size_t mStepsAsked = 0;  // 0: nothing was sent
};

// Whether the instance whose build left pDraw may draw: true at once when it
// is cleared; else the helper draws with the set first. False after the
// refusal was alerted, and without a word for every later frame.
bool shaderSetMayBeDrawn(DrawCheck& pDraw, const char* pPluginName);

// The helper's file name, as installed beside the library.
extern const char* const kShaderCheckProgram;

}  // namespace shader_plugin
