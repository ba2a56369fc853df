/*
 * Puts an image record into its empty state and finds its pixel bytes.
 */
#include "foundation/KivImage.h"

void KivImage_Init(KivImage* image) {
    image->width = 0;
    image->height = 0;
    // Handles are overwritten, not freed, so release any held ones first.
    image->pixels = nullptr;
    image->source = nullptr;
    image->format = kKivImageNone;
    image->gammaSet = 0;
    image->gamma = 1.0f;
    image->pixelPtr = nullptr;
}

void* KivImage_PixelData(const KivImage* image) {
    if (image->pixels) return image->pixels->data;
    return image->pixelPtr;
}
