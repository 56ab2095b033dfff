/*
 * Tells the user in one alert which shader file could not be opened, with a reason worded from the
 * read status.
 */
#include "shader_plugin/TextFiles.h"

#include "platform/Alert.h"

namespace shader_plugin {

void alertUnreadableShader(const std::string& pPath, platform::FileReadStatus pStatus)
{
    const std::string text =
        pack::cannotOpenText(pPath, pack::unreadableReason(pStatus, pack::TextFileKind::Shader));
    platform::alert(text.c_str(), "Can't open shader file");
}

}  // namespace shader_plugin
