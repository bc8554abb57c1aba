// Writes a HEIC still with an XMP packet through libheif's API, for the
// photos CLI test (the ffmpeg command line writes no HEIC):
//   make_heic_still OUT.heic WIDTH HEIGHT XMP_FILE
// The picture is a colour ramp; the XMP packet is the file's bytes as given.
#include <libheif/heif.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool Check(heif_error error, const char* what) {
  if (error.code == heif_error_Ok) return true;
  std::fprintf(stderr, "make_heic_still: %s: %s\n", what, error.message);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_heic_still OUT.heic WIDTH HEIGHT XMP_FILE\n");
    return 2;
  }
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  std::ifstream xmpFile(argv[4], std::ios::binary);
  std::ostringstream xmp;
  xmp << xmpFile.rdbuf();
  const std::string packet = xmp.str();

  heif_context* context = heif_context_alloc();
  heif_image* image = nullptr;
  if (!Check(heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image),
             "image") ||
      !Check(heif_image_add_plane(image, heif_channel_interleaved, width, height, 8), "plane")) {
    return 1;
  }
  int stride = 0;
  uint8_t* rgb = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = rgb + y * stride + 3 * x;
      p[0] = static_cast<uint8_t>(255 * x / width);
      p[1] = static_cast<uint8_t>(255 * y / height);
      p[2] = 128;
    }
  }
  heif_encoder* encoder = nullptr;
  heif_image_handle* handle = nullptr;
  if (!Check(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder), "encoder") ||
      !Check(heif_encoder_set_lossy_quality(encoder, 80), "quality") ||
      !Check(heif_context_encode_image(context, image, encoder, nullptr, &handle), "encode") ||
      (!packet.empty() &&
       !Check(heif_context_add_XMP_metadata(context, handle, packet.data(), static_cast<int>(packet.size())),
              "XMP")) ||
      !Check(heif_context_write_to_file(context, argv[1]), "write")) {
    return 1;
  }
  heif_image_handle_release(handle);
  heif_encoder_release(encoder);
  heif_image_release(image);
  heif_context_free(context);
  return 0;
}
