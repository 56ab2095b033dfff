/* stb's image reader and PNG writer, compiled once into the Windows host
   library: on Linux Debian's libstb holds them. */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_WINDOWS_UTF8 /* file names are UTF-8, as everywhere in the host */
#define STBIW_WINDOWS_UTF8
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
