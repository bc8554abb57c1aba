/*
 * Stores NV12 frames losslessly as FFV1 video in Matroska files and reads them back by index. The
 * writer opens its file with the first frame, splits each frame into planar YUV 4:2:0, and needs
 * Close to flush the encoder and finish the file. The reader decodes forward and keeps its
 * position between calls, so rising indices are cheap and going back starts the file again. A
 * CRC-32 over the NV12 bytes, returned on writing and compared on reading, ties the two together.
 */
#include "tools/vimoratag/session/ffv1_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/crc.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <cstring>

namespace vimoratag_tool {

std::string AvErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, text, sizeof text);
  return text;
}

namespace {

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// FFV1 pictures hold the whole buffer, stride included, so the bytes past `w`
// round-trip too; 4:2:0 needs both sides even.
bool CodablePicture(const ImageGeometry& g) {
  // A stride of 641 is refused, for instance: chroma is stored at half width and half height, and
  // an odd side would leave a column or row without its pair.
  return g.stridew > 0 && g.h > 0 && g.stridew % 2 == 0 && g.h % 2 == 0;
}

// A decoded or encoded picture that matches the NV12 buffer exactly.
bool PictureMatches(const AVFrame* picture, const ImageGeometry& g) {
  // The picture's width is the stride, not the visible width, since the padding is coded as well.
  return picture->format == AV_PIX_FMT_YUV420P && picture->width == static_cast<int>(g.stridew) &&
         picture->height == static_cast<int>(g.h);
}

// Copies row by row because FFmpeg may pad its rows, making linesize larger than the stride. The
// interleaved chroma rows are divided into the U and V planes: for stride 4 and height 2, bytes 0
// to 7 are luma, bytes 8 and 10 go to U, and bytes 9 and 11 go to V.
void SplitNv12(const uint8_t* nv12, const ImageGeometry& g, AVFrame* picture) {
  for (uint32_t y = 0; y < g.h; ++y) {
    std::memcpy(picture->data[0] + y * picture->linesize[0], nv12 + uint64_t{y} * g.stridew, g.stridew);
  }
  const uint8_t* chroma = nv12 + uint64_t{g.stridew} * g.h;
  for (uint32_t y = 0; y < g.h / 2; ++y) {
    const uint8_t* row = chroma + uint64_t{y} * g.stridew;
    uint8_t* u = picture->data[1] + y * picture->linesize[1];
    uint8_t* v = picture->data[2] + y * picture->linesize[2];
    for (uint32_t x = 0; x < g.stridew / 2; ++x) {
      u[x] = row[2 * x];
      v[x] = row[2 * x + 1];
    }
  }
}

// The exact inverse of SplitNv12; the two must change together. FFmpeg's own row padding is left
// out, so the result has no gaps beyond the stride. The picture must already have passed
// PictureMatches, because the loops take their sizes from `g`.
void InterleaveNv12(const AVFrame* picture, const ImageGeometry& g, uint8_t* nv12) {
  for (uint32_t y = 0; y < g.h; ++y) {
    std::memcpy(nv12 + uint64_t{y} * g.stridew, picture->data[0] + y * picture->linesize[0], g.stridew);
  }
  uint8_t* chroma = nv12 + uint64_t{g.stridew} * g.h;
  for (uint32_t y = 0; y < g.h / 2; ++y) {
    uint8_t* row = chroma + uint64_t{y} * g.stridew;
    const uint8_t* u = picture->data[1] + y * picture->linesize[1];
    const uint8_t* v = picture->data[2] + y * picture->linesize[2];
    for (uint32_t x = 0; x < g.stridew / 2; ++x) {
      row[2 * x] = u[x];
      row[2 * x + 1] = v[x];
    }
  }
}

}  // namespace

bool Ffv1Supported() { return true; }

uint32_t Ffv1FrameChecksum(const ImageGeometry& geometry, const uint8_t* nv12) {
  // The usual CRC-32 (that of zlib and PNG): pre- and post-inverted.
  const AVCRC* table = av_crc_get_table(AV_CRC_32_IEEE_LE);
  return av_crc(table, 0xFFFFFFFFu, nv12, static_cast<size_t>(geometry.FrameBytes())) ^ 0xFFFFFFFFu;
}

// Owns the FFmpeg objects of one output file. The destructor copes with a half-finished start, as
// the free functions accept null pointers. It closes the file without flushing the encoder or
// writing a trailer; that is left to Close.
struct Ffv1Writer::State {
  ~State() {
    if (format != nullptr) avio_closep(&format->pb);
    avformat_free_context(format);
    avcodec_free_context(&codec);
    av_frame_free(&picture);
    av_packet_free(&packet);
  }

  bool Start(const std::string& target, const ImageGeometry& g, std::string& error);
  // The FFV1 encoder for `geometry` and the Matroska stream it feeds.
  bool OpenEncoder(const std::string& name, std::string& error);
  // A null frame tells the encoder that no more will follow and drains the packets it still holds.
  bool Send(const AVFrame* frame, std::string& error);

  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  // Belongs to `format` and is freed with it, so the destructor does not touch it.
  AVStream* stream = nullptr;
  AVFrame* picture = nullptr;
  AVPacket* packet = nullptr;
  ImageGeometry geometry;
  std::string path;
  // Frames handed over so far, which is also the next frame's timestamp in units of 1/30 second.
  int64_t frames = 0;
};

// The order matters: flags and private options only take effect if set before avcodec_open2, and
// the stream copies the codec parameters after it, when the encoder has filled in its header data.
// Whatever was allocated before a failure is freed by the destructor.
bool Ffv1Writer::State::OpenEncoder(const std::string& name, std::string& error) {
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_FFV1);
  int ret = avformat_alloc_output_context2(&format, nullptr, "matroska", nullptr);
  if (encoder == nullptr || ret < 0) {
    error = "cannot write FFV1 video " + name + ": this ffmpeg has no FFV1 encoder or Matroska muxer";
    return false;
  }
  codec = avcodec_alloc_context3(encoder);
  if (codec == nullptr) {
    error = "cannot write FFV1 video " + name + ": out of memory";
    return false;
  }
  codec->width = static_cast<int>(geometry.stridew);
  codec->height = static_cast<int>(geometry.h);
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->time_base = AVRational{1, 30};  // frames are counted, not timed; the session holds the times
  codec->thread_count = 1;
  // Slice checksums, switched on below, exist from version 3 of the FFV1 format on.
  codec->level = 3;
  // Matroska keeps the codec header in the container instead of in the packets, and the encoder
  // has to know this before it is opened.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // The range coder with large contexts codes camera noise best (see
  // docs/tuning.md for the sizes); the slice checksums let the decoder see
  // damage, which it conceals, so the session's CRC-32 of each frame is what
  // refuses a damaged frame.
  av_opt_set(codec->priv_data, "coder", "range_def", 0);
  av_opt_set(codec->priv_data, "context", "1", 0);
  av_opt_set(codec->priv_data, "slicecrc", "1", 0);
  ret = avcodec_open2(codec, encoder, nullptr);
  stream = ret < 0 ? nullptr : avformat_new_stream(format, nullptr);
  if (stream == nullptr || avcodec_parameters_from_context(stream->codecpar, codec) < 0) {
    error = "cannot write FFV1 video " + name + ": " + AvErrorText(ret < 0 ? ret : AVERROR(ENOMEM));
    return false;
  }
  // Only a proposal: writing the header may replace it, which is why Send rescales the packet
  // times.
  stream->time_base = codec->time_base;
  return true;
}

// The geometry is checked and the encoder opened before the file is created, so a refusal at
// either step leaves an existing file at that path untouched.
bool Ffv1Writer::State::Start(const std::string& target, const ImageGeometry& g, std::string& error) {
  av_log_set_level(AV_LOG_QUIET);
  path = target;
  geometry = g;
  const std::string name = "\"" + path + "\"";
  if (!CodablePicture(g)) {
    error = "cannot write FFV1 video " + name + ": its frames need an even stride and height, not " +
            SizeText(static_cast<int>(g.stridew), static_cast<int>(g.h));
    return false;
  }
  if (!OpenEncoder(name, error)) return false;
  picture = av_frame_alloc();
  packet = av_packet_alloc();
  int ret = picture == nullptr || packet == nullptr ? AVERROR(ENOMEM) : 0;
  if (ret >= 0) {
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = codec->width;
    picture->height = codec->height;
    ret = av_frame_get_buffer(picture, 0);
  }
  // The "file:" prefix keeps a colon in the path from being taken for a protocol name.
  if (ret >= 0) ret = avio_open(&format->pb, ("file:" + path).c_str(), AVIO_FLAG_WRITE);
  if (ret >= 0) ret = avformat_write_header(format, nullptr);
  if (ret < 0) {
    error = "cannot write video " + name + ": " + AvErrorText(ret);
    return false;
  }
  return true;
}

// Hands over one frame and then takes packets until the encoder wants more input (EAGAIN) or is
// fully drained (EOF). Both are the normal ends of the loop; any other negative code leaves it and
// becomes the error.
bool Ffv1Writer::State::Send(const AVFrame* frame, std::string& error) {
  int ret = avcodec_send_frame(codec, frame);
  while (ret >= 0) {
    ret = avcodec_receive_packet(codec, packet);
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
    if (ret < 0) break;
    // Converts from the encoder's 1/30 second to the time base the muxer settled on. Matroska
    // counts milliseconds, so frame 30 is stored at 1000.
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // Takes over the packet's data and leaves the packet blank, so it can be reused without an
    // unref.
    ret = av_interleaved_write_frame(format, packet);
  }
  error = "cannot write video \"" + path + "\": " + AvErrorText(ret);
  return false;
}

Ffv1Writer::Ffv1Writer() = default;
Ffv1Writer::~Ffv1Writer() = default;

bool Ffv1Writer::Write(const std::string& path, const ImageGeometry& geometry, const uint8_t* nv12,
                       uint32_t& checksum, std::string& error) {
  // `path` counts only here. While a file is open, later calls go on writing to it whatever path
  // they pass, until Close.
  if (mState == nullptr) {
    mState.reset(new State);
    if (!mState->Start(path, geometry, error)) {
      mState.reset();  // a later frame tries again, never writes through a half-made encoder
      return false;
    }
  }
  State& s = *mState;
  // The encoder was opened for one size. Only the stride and height matter to it; a change of the
  // visible width alone passes.
  if (geometry.stridew != s.geometry.stridew || geometry.h != s.geometry.h) {
    error = "cannot write FFV1 video \"" + s.path + "\": a frame of stride " +
            std::to_string(geometry.stridew) + " and height " + std::to_string(geometry.h) +
            " after frames of " +
            SizeText(static_cast<int>(s.geometry.stridew), static_cast<int>(s.geometry.h));
    return false;
  }
  // The encoder may still hold a reference to the previous frame's buffer; this gives the picture
  // its own buffer in that case, so the copy cannot change a frame already sent.
  const int ret = av_frame_make_writable(s.picture);
  if (ret < 0) {
    error = "cannot write video \"" + s.path + "\": " + AvErrorText(ret);
    return false;
  }
  SplitNv12(nv12, geometry, s.picture);
  // Computed from the caller's bytes, not from the converted picture, so a later read also checks
  // the split and the interleaving.
  checksum = Ffv1FrameChecksum(geometry, nv12);
  s.picture->pts = s.frames++;
  return s.Send(s.picture, error);
}

bool Ffv1Writer::Close(std::string& error) {
  // Closing a writer that has no open file is a success, so a session without images needs no
  // special case.
  if (mState == nullptr || mState->format == nullptr || mState->format->pb == nullptr) return true;
  State& s = *mState;
  // The encoder's remaining packets have to be written before the trailer, which completes the
  // file.
  if (!s.Send(nullptr, error)) return false;
  int ret = av_write_trailer(s.format);
  // Closing flushes buffered output, so a full disk may show up only here.
  if (ret >= 0) ret = avio_closep(&s.format->pb);
  if (ret < 0) {
    error = "cannot finish writing \"" + s.path + "\": " + AvErrorText(ret);
    return false;
  }
  // The next Write starts a new file, with its own path and geometry.
  mState.reset();
  return true;
}

// Owns the demuxer and decoder of one open file, and its position in it. `picture` keeps the last
// decoded frame until the next decode.
struct Ffv1Reader::State {
  ~State() {
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  bool Open(const std::string& file, ImageError& error);
  // The next picture into `picture`; false at the end (error empty) or on a fault.
  bool DecodeNext(ImageError& error);

  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* picture = nullptr;
  int stream = -1;
  std::string path;
  int64_t decoded = 0;  // pictures decoded so far; the last one is frame decoded - 1
  // Set once the decoder has been told that no more packets come; after that DecodeNext only
  // collects what is left.
  bool inputEnded = false;
};

// Accepts a file only if its best video stream is FFV1. On failure the objects made so far stay in
// the state, and Read discards it.
bool Ffv1Reader::State::Open(const std::string& file, ImageError& error) {
  av_log_set_level(AV_LOG_QUIET);
  path = file;
  const std::string name = "\"" + path + "\"";
  if (IsDirectory(path)) {
    error = {"video", "cannot read " + name + ": is a directory"};
    return false;
  }
  int ret = avformat_open_input(&format, ("file:" + path).c_str(), nullptr, nullptr);
  if (ret >= 0) ret = avformat_find_stream_info(format, nullptr);
  if (ret < 0) {
    error = {"video", "cannot open " + name + ": " + AvErrorText(ret)};
    return false;
  }
  stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream < 0 || format->streams[stream]->codecpar->codec_id != AV_CODEC_ID_FFV1) {
    error = {"video", name + " holds no FFV1 video stream"};
    return false;
  }
  const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_FFV1);
  codec = decoder == nullptr ? nullptr : avcodec_alloc_context3(decoder);
  packet = av_packet_alloc();
  picture = av_frame_alloc();
  if (codec == nullptr || packet == nullptr || picture == nullptr) {
    error = {"video", "cannot decode " + name + ": no FFV1 decoder or out of memory"};
    return false;
  }
  codec->thread_count = 1;
  // A frame whose slice checksum fails is an error, not a concealed picture.
  codec->err_recognition = AV_EF_CRCCHECK | AV_EF_BITSTREAM | AV_EF_EXPLODE;
  ret = avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
  if (ret >= 0) ret = avcodec_open2(codec, decoder, nullptr);
  if (ret < 0) {
    error = {"video", "cannot decode " + name + ": " + AvErrorText(ret)};
    return false;
  }
  return true;
}

// Asks the decoder for a picture first and feeds it a packet only when it reports EAGAIN, because
// one packet need not give a picture at once. At the end it returns false without touching
// `error`, so the caller must pass an empty one to tell the end from a fault.
bool Ffv1Reader::State::DecodeNext(ImageError& error) {
  for (;;) {
    int ret = avcodec_receive_frame(codec, picture);
    if (ret == 0) {
      ++decoded;
      // A picture can be returned and still be marked as damaged; it is then treated as invalid
      // data, not passed on.
      if ((picture->flags & AV_FRAME_FLAG_CORRUPT) == 0 && picture->decode_error_flags == 0) return true;
      ret = AVERROR_INVALIDDATA;
    }
    if (ret == AVERROR_EOF) return false;
    if (ret != AVERROR(EAGAIN)) {
      error = {"video", "cannot decode frame " + std::to_string(decoded) + " of \"" + path +
                            "\": " + AvErrorText(ret)};
      return false;
    }
    if (inputEnded) return false;
    ret = av_read_frame(format, packet);
    if (ret == AVERROR_EOF) {
      inputEnded = true;
      // A null packet starts draining, so the pictures still inside the decoder come out before it
      // reports EOF.
      avcodec_send_packet(codec, nullptr);
      continue;
    }
    if (ret < 0) {
      error = {"video", "cannot read \"" + path + "\": " + AvErrorText(ret)};
      return false;
    }
    // Packets of other streams are skipped; `ret` is still non-negative from the read, so the loop
    // goes on.
    if (packet->stream_index == stream) ret = avcodec_send_packet(codec, packet);
    av_packet_unref(packet);
    if (ret < 0) {
      error = {"video", "cannot decode frame " + std::to_string(decoded) + " of \"" + path +
                            "\": " + AvErrorText(ret)};
      return false;
    }
  }
}

Ffv1Reader::Ffv1Reader() = default;
Ffv1Reader::~Ffv1Reader() = default;

bool Ffv1Reader::Read(const std::string& path, int64_t index, const ImageGeometry& geometry,
                      const int64_t* checksum, uint8_t* nv12, ImageError& error) {
  // Decoding only goes forward. With 5 pictures decoded, index 5 takes one more step, while index
  // 4 or lower, even the frame just read, opens the file again and decodes from frame 0.
  if (mState != nullptr && (mState->path != path || index < mState->decoded)) mState.reset();
  if (mState == nullptr) {
    mState.reset(new State);
    if (!mState->Open(path, error)) {
      mState.reset();
      return false;
    }
  }
  State& s = *mState;
  // Frame `index` is the current picture once index + 1 pictures are decoded; the ones before it
  // are decoded and dropped.
  while (s.decoded <= index) {
    if (!s.DecodeNext(error)) {
      // No message means that the video ended first: index 10 in a video of 8 frames is reported
      // as beyond the 8 frames.
      if (error.message.empty()) {
        error = {"frame", "frame " + std::to_string(index) + " lies beyond the " + std::to_string(s.decoded) +
                              " frames of \"" + path + "\""};
      }
      mState.reset();
      return false;
    }
  }
  // Must come before the copy below, which reads as many rows and bytes as `geometry` says. A
  // mismatch keeps the file open at its position.
  if (!PictureMatches(s.picture, geometry)) {
    const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(s.picture->format));
    error = {"video", "\"" + path + "\" holds " + SizeText(s.picture->width, s.picture->height) + " " +
                          (format == nullptr ? "unknown" : format) + " frames; the record's image is " +
                          std::to_string(geometry.stridew) + " bytes wide (stridew) and " +
                          std::to_string(geometry.h) + " rows high, yuv420p"};
    return false;
  }
  // The caller's buffer must hold stride times height plus half of that. It is filled before the
  // checksum is compared, so after a "crc32" error it contains the wrong bytes and must not be
  // used.
  InterleaveNv12(s.picture, geometry, nv12);
  const uint32_t found = Ffv1FrameChecksum(geometry, nv12);
  // A null `checksum` skips the comparison, for callers that have no saved value.
  if (checksum != nullptr && found != *checksum) {
    error = {"crc32", "frame " + std::to_string(index) + " of \"" + path +
                          "\" decodes to other bytes than were saved (CRC-32 " + std::to_string(found) +
                          ", not " + std::to_string(*checksum) + "): the video is damaged"};
    return false;
  }
  return true;
}

}  // namespace vimoratag_tool
