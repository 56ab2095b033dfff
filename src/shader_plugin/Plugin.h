// The shader plugin's process-wide object: its identity and shader lists come
// from the configuration file that the library's own file name selects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ffgl/PluginBase.h"
#include "shader_plugin/ConfigFile.h"

namespace shader_plugin {

class Plugin : public ffgl::PluginBase {
public:
    // Reads the configuration file once; a file that cannot be opened or is
    // rejected is alerted, and the built-in identity stays with empty lists.
    Plugin();
    ~Plugin() override;

    // For ffgl::callPlugin: what codes 0 and 13 show when no Plugin can be built.
    static const ffgl::PluginDefaults& builtInDefaults();

    void initialise(ffgl::Word* pInput) override;       // loads GL entry points
    void deinitialise(ffgl::Word* pInput) override;
    void instantiateGL(ffgl::Word* pInput) override;    // context current
    void deinstantiateGL(ffgl::Word* pInput) override;  // context current

    // The name that diagnostics give the plugin: the configured one, or the
    // built-in one when the file gave none.
    const char* displayName() const;

    // The shader lists: file paths as the configuration gives them, or,
    // for an INI beside the library, relative ones taken from its folder.
    const ShaderList& geometryShaders() const { return mGeometryShaders; }
    const ShaderList& vertexShaders() const { return mVertexShaders; }
    const ShaderList& fragmentShaders() const { return mFragmentShaders; }

    // The parameters the INI declares, in the order hosts number them; the
    // framework answers codes 4 to 9 and 15 from their definitions.
    const std::vector<ParameterDeclaration>& parameters() const { return mParameters; }
    const ffgl::ParamInfo* getParamInfo() const override;
    std::uint32_t getParamCount() const override;

private:
    // Moves the accepted values in and writes the identity over the
    // built-in one in both records.
    void takeConfiguration(Configuration&& pValues);

    std::string mId;
    std::string mName;
    std::string mDescription;
    std::string mAbout;
    std::int32_t mMajorVersion = 0;
    std::int32_t mMinorVersion = 0;
    std::int32_t mMinFrames = 0;  // held only: the capability answers stay built-in
    std::int32_t mMaxFrames = 0;
    std::vector<char> mDescriptionText;  // NUL-terminated; the extended record points here
    std::vector<char> mAboutText;
    ShaderList mGeometryShaders;
    ShaderList mVertexShaders;
    ShaderList mFragmentShaders;
    std::vector<ParameterDeclaration> mParameters;  // never changed once taken: mParamInfos points into it
    std::vector<ffgl::ParamInfo> mParamInfos;
};

// The built-in identity, shown whenever no configuration is taken.
extern const ffgl::PluginDefaults kBuiltInDefaults;

inline const ffgl::PluginDefaults& Plugin::builtInDefaults() { return kBuiltInDefaults; }

// How many bytes of pText fit into a field of pLimit bytes without splitting
// a UTF-8 character: all of a text that fits, else pLimit or less. Bytes
// that are not UTF-8 are cut where the limit falls.
std::size_t utf8CutLength(std::string_view pText, std::size_t pLimit);

}  // namespace shader_plugin
