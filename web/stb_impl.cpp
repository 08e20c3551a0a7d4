// The stb implementations, compiled into the browser build (natively they come from libstb).
// stb_vorbis decodes the packaged OGG recordings and music there: that libsndfile has no codecs.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
#include <stb_vorbis.h>
