// The fuzz build compiles the image and font readers from their headers, so that the sanitizers
// and the fuzzer's coverage see inside them (the system's library is built without either).
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
