// The helper's executable, carried inside the library that starts it
// (assembled from the built file), so that a library copied alone is still
// checked.
#pragma once

#include <string_view>

extern "C" {
extern const unsigned char shadeweaver_helper_image[];
extern const unsigned char shadeweaver_helper_image_end[];
}

namespace shader_check {

inline std::string_view helperImage()
{
    return {reinterpret_cast<const char*>(shadeweaver_helper_image),
            static_cast<std::size_t>(shadeweaver_helper_image_end - shadeweaver_helper_image)};
}

}  // namespace shader_check
