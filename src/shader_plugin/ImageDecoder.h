/* The C face of the plugin's copy of stb_image (StbImage.c). */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* RGBA, 8 bits a channel, top row first; null when the bytes are no PNG or
   JPEG it can read. Freed with shadeweaverFreeImage. */
unsigned char* shadeweaverDecodeImage(const unsigned char* pData, int pSize, int* pWidth, int* pHeight);
void shadeweaverFreeImage(unsigned char* pPixels);
/* Why the last decode failed, in stb's words. */
const char* shadeweaverImageFailure(void);

#ifdef __cplusplus
}
#endif
