// The shader plugin's process-wide object: its identity and shader lists come
// from the configuration file that the library's own file name selects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ffgl/PluginBase.h"
#include "pack/ConfigFile.h"
#include "shader_plugin/IsfEffect.h"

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
    void noMemoryToInstantiate() noexcept override;
    void deinstantiateGL(ffgl::Word* pInput) override;  // context current

    // The name that diagnostics give the plugin: the configured one, or,
    // when the file gave none (or was refused), the copy's file name, which
    // tells the user which of the copies it is; the built-in one only when
    // the library's path is not known.
    const char* displayName() const;

    // What the configuration file gave: empty lists and texts when none was
    // taken. Its shader paths are as instances open them (for an INI beside
    // the library, relative ones taken from its folder); its parameters are
    // in the order hosts number them, and codes 4 to 9 and 15 are answered
    // from their definitions: by the framework, but for code 7, which the
    // instance answers in the shader's units. It never changes after
    // construction: the records and the definitions point into it.
    const pack::Configuration& configuration() const { return mConfiguration; }
    // The ISF file that shader.isf names, when it was taken; its inputs are
    // then the configuration's parameters.
    const IsfEffect* isfEffect() const { return mIsf ? &*mIsf : nullptr; }
    const ffgl::ParamInfo* getParamInfo() const override;
    std::uint32_t getParamCount() const override;

protected:
    // A taken file's identity that hosts cannot use (no four characters of
    // plugin.id, no plugin.name) is told once, naming the keys and the file;
    // the framework's checks stay for the program's own records.
    void checkInfoRecord() override;

private:
    // Moves the accepted values in and writes the identity over the
    // built-in one in both records.
    void takeConfiguration(pack::Configuration&& pValues, const std::string& pPath);
    // Loads the ISF file and takes its parameters, kind and texts; the
    // configuration keeps no shaders when it is refused.
    void takeIsfEffect();
    // A Shadertoy or glslViewer shader that never samples the host's input
    // (iChannel0, u_tex0) is a source. Its files are read for this once,
    // when the plugin loads; one that cannot be read is an effect, and
    // alerted by its first instance.
    void takeDialectKind();

    pack::Configuration mConfiguration;
    std::string mCopyName;           // the library file's name without extension, or the built-in name
    std::string mConfigurationPath;  // of the file taken; empty when none was
    std::optional<IsfEffect> mIsf;
    std::vector<ffgl::ParamInfo> mParamInfos;
    bool mIdentityChecked = false;
};

// The built-in identity, shown whenever no configuration is taken.
extern const ffgl::PluginDefaults kBuiltInDefaults;

inline const ffgl::PluginDefaults& Plugin::builtInDefaults() { return kBuiltInDefaults; }

}  // namespace shader_plugin
