/* stb_image's implementation, PNG and JPEG only, its functions static to
   this file: the plugin carries its own decoder, so that a host needs no
   image library, and none of its symbols meets a host's own copy. Its
   warnings are its authors' business. */
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>

#include "ImageDecoder.h"

unsigned char* shadeweaverDecodeImage(const unsigned char* pData, int pSize, int* pWidth, int* pHeight)
{
    int channels = 0;
    return stbi_load_from_memory(pData, pSize, pWidth, pHeight, &channels, 4);
}

void shadeweaverFreeImage(unsigned char* pPixels) { stbi_image_free(pPixels); }

const char* shadeweaverImageFailure(void) { return stbi_failure_reason(); }
