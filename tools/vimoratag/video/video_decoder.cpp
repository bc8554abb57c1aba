/*
 * Reads a video through the ffmpeg libraries and hands it out as scaled, oriented NV12 frames with
 * times in milliseconds. Open() and OpenBytes() set up the input and both end in OpenStream(),
 * which picks the stream, opens its codec and reads the display matrix. SetOutputSize() has to
 * follow, because it sizes the turning buffer by the orientation found there, and Next() comes
 * last, taking frames from the codec and feeding it packets as needed. The ffmpeg objects live in
 * State, whose destructor also cleans up after an open that failed halfway.
 */
#include "tools/vimoratag/video/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

#include "tools/vimoratag/session/ffv1_video.h"
#include "tools/vimoratag/session/session_image.h"
#include "tools/vimoratag/video/nv12_rotate.h"

namespace vimoratag_tool {

namespace {

// A decoder that keeps failing on every packet would otherwise spin forever.
constexpr int kMaxErrorsInARow = 10000;

// A byte range in memory, read and sought through an AVIOContext.
struct MemoryRange {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  // Never passes size: ReadRange advances by at most what is left and SeekRange refuses targets
  // beyond the end. The subtraction in ReadRange relies on this, being unsigned.
  uint64_t at = 0;
};

int ReadRange(void* opaque, uint8_t* buffer, int wanted) {
  MemoryRange& range = *static_cast<MemoryRange*>(opaque);
  const uint64_t left = range.size - range.at;
  // A custom read callback reports the end with AVERROR_EOF, not with 0 bytes.
  if (left == 0) return AVERROR_EOF;
  const uint64_t n = std::min<uint64_t>(left, static_cast<uint64_t>(wanted));
  std::memcpy(buffer, range.data + range.at, n);
  range.at += n;
  return static_cast<int>(n);
}

int64_t SeekRange(void* opaque, int64_t offset, int whence) {
  MemoryRange& range = *static_cast<MemoryRange*>(opaque);
  // ffmpeg may add this flag to whence, and the comparisons below would then fail.
  whence &= ~AVSEEK_FORCE;
  // A question about the size, not a move: the position stays as it is.
  if (whence == AVSEEK_SIZE) return static_cast<int64_t>(range.size);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<int64_t>(range.at);
  if (whence == SEEK_END) base = static_cast<int64_t>(range.size);
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
  const int64_t to = base + offset;
  if (to < 0 || static_cast<uint64_t>(to) > range.size) return AVERROR(EINVAL);
  range.at = static_cast<uint64_t>(to);
  return to;
}

constexpr int kIoBufferBytes = 64 * 1024;

}  // namespace

struct VideoDecoder::State {
  // Each of these calls accepts a null pointer, so a State that was only partly filled is freed
  // the same way.
  ~State() {
    sws_freeContext(sws);
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    // A custom I/O context is the caller's to free, after the format.
    if (io != nullptr) av_freep(&io->buffer);
    // This frees the context but not its buffer. The buffer is freed above through io->buffer
    // because libavformat may have replaced the one allocated in OpenBytes().
    avio_context_free(&io);
  }

  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* sws = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* picture = nullptr;
  int stream = -1;
  AVRational timeBase{1, 1000};
  FrameSize out;
  int64_t packets = 0;    // packets of the video stream sent to the decoder
  int64_t delivered = 0;  // frames handed out by Next()
  // The stream's own start time, or else the first timestamp Next() meets; frame times count from
  // it.
  int64_t start = AV_NOPTS_VALUE;
  // One below zero, so that the first frame may be given time 0.
  int64_t lastMs = -1;
  bool inputEnded = false;
  AVIOContext* io = nullptr;
  MemoryRange range;
  int rotation = 0;               // the matrix's clockwise turn, without a mirror
  Nv12Orientation orientation;    // what is applied to each frame
  std::vector<uint8_t> unturned;  // the scaled frame before its turn
};

VideoDecoder::VideoDecoder() : mState(new State) {}
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Open(const std::string& path) {
  // The decoders' own lines would interleave with the replay's; what matters
  // reaches the user through the error line and the dropped-frame count.
  av_log_set_level(AV_LOG_QUIET);
  const std::string name = path == "-" ? "standard input" : "\"" + path + "\"";
  if (path != "-" && IsDirectory(path)) {
    mError = "cannot read video " + name + ": is a directory";
    return false;
  }
  State& s = *mState;
  // The explicit file: prefix keeps a path with a colon, such as a:b.mp4, from being taken for a
  // protocol name.
  const std::string url = path == "-" ? "pipe:0" : "file:" + path;
  int ret = avformat_open_input(&s.format, url.c_str(), nullptr, nullptr);
  if (ret < 0) {
    mError = "cannot open video " + name + ": " + AvErrorText(ret);
    return false;
  }
  return OpenStream(name);
}

bool VideoDecoder::OpenBytes(const std::string& name, const uint8_t* data, uint64_t size) {
  av_log_set_level(AV_LOG_QUIET);
  State& s = *mState;
  // The I/O context keeps a pointer to this member, so the range has to live in State and not on
  // the stack.
  s.range = MemoryRange{data, size, 0};
  uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
  if (buffer != nullptr)
    s.io = avio_alloc_context(buffer, kIoBufferBytes, 0, &s.range, ReadRange, nullptr, SeekRange);
  s.format = avformat_alloc_context();
  if (s.io == nullptr || s.format == nullptr) {
    // Without an I/O context nothing owns the buffer yet. If only the format is missing, State's
    // destructor frees both.
    if (s.io == nullptr) av_free(buffer);
    mError = "cannot open video " + name + ": out of memory";
    return false;
  }
  s.format->pb = s.io;
  // Tells libavformat that pb is not its own, so avformat_close_input leaves it for the
  // destructor.
  s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  const int ret = avformat_open_input(&s.format, nullptr, nullptr, nullptr);
  if (ret < 0) {
    // avformat_open_input frees the context on failure.
    mError = "cannot open video " + name + ": " + AvErrorText(ret);
    return false;
  }
  return OpenStream(name);
}

bool VideoDecoder::OpenStream(const std::string& name) {
  State& s = *mState;
  int ret = avformat_find_stream_info(s.format, nullptr);
  if (ret < 0) {
    mError = "cannot read video " + name + ": " + AvErrorText(ret);
    return false;
  }
  const AVCodec* decoder = nullptr;
  s.stream = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (s.stream < 0 || decoder == nullptr) {
    mError = "cannot decode video " + name + ": " +
             (s.stream == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video stream"
                                                    : "it holds no video stream");
    return false;
  }
  const AVStream* stream = s.format->streams[s.stream];
  s.timeBase = stream->time_base;
  s.start = stream->start_time;
  s.codec = avcodec_alloc_context3(decoder);
  s.packet = av_packet_alloc();
  s.picture = av_frame_alloc();
  if (s.codec == nullptr || s.packet == nullptr || s.picture == nullptr) {
    mError = "cannot decode video " + name + ": out of memory";
    return false;
  }
  ret = avcodec_parameters_to_context(s.codec, stream->codecpar);
  if (ret >= 0) {
    // Has to be set before avcodec_open2, which starts the threads.
    s.codec->thread_count = 0;  // as many as the cores the process may use
    ret = avcodec_open2(s.codec, decoder, nullptr);
  }
  if (ret < 0) {
    mError = "cannot decode video " + name + " (" + decoder->name + "): " + AvErrorText(ret);
    return false;
  }
  if (s.codec->width <= 0 || s.codec->height <= 0) {
    mError = "cannot decode video " + name + ": its video stream has no frame size";
    return false;
  }
  const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
  if (matrix != nullptr) {
    // The rotation is only reported by Rotation() and cannot express a mirror; the orientation
    // below is what changes the pixels and the size. A matrix without a usable angle gives NaN,
    // which ClockwiseQuarterTurn makes 0.
    s.rotation = ClockwiseQuarterTurn(av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix)));
    s.orientation = OrientationOfMatrix(reinterpret_cast<const int32_t*>(matrix));
  }
  return true;
}

// Valid only after a successful open, since it reads the codec context.
FrameSize VideoDecoder::SourceSize() const {
  const FrameSize coded{static_cast<uint32_t>(mState->codec->width),
                        static_cast<uint32_t>(mState->codec->height)};
  if (mState->orientation.Sideways()) return {coded.height, coded.width};
  return coded;
}

int VideoDecoder::Rotation() const { return mState->rotation; }

bool VideoDecoder::SetOutputSize(FrameSize size) {
  mState->out = size;
  // The byte count is the same before and after a quarter turn: 1920 x 1080 and 1080 x 1920 both
  // take 3110400 bytes.
  if (!mState->orientation.Upright()) mState->unturned.resize(uint64_t{size.width} * size.height * 3 / 2);
  return size.width > 0 && size.height > 0;
}

int64_t VideoDecoder::DroppedFrames() const {
  // Packets still inside the decoder count as dropped too, so the number is final only once Next()
  // has returned false. The lower bound covers streams where one packet gives several frames.
  return std::max<int64_t>(0, mState->packets - mState->delivered);
}

int64_t VideoDecoder::ExpectedFrames() const {
  const AVStream* stream = mState->format->streams[mState->stream];
  if (stream->nb_frames > 0) return stream->nb_frames;
  const AVRational rate = stream->avg_frame_rate;
  if (mState->format->duration > 0 && rate.num > 0 && rate.den > 0) {
    // The duration is in units of 1 / AV_TIME_BASE seconds: 10 s at 30000/1001 frames per second
    // gives 299.7, rounded to 300.
    return av_rescale(mState->format->duration, rate.num, static_cast<int64_t>(rate.den) * AV_TIME_BASE);
  }
  return 0;
}

bool VideoDecoder::Next(uint8_t* nv12, DecodedFrame& frame) {
  State& s = *mState;
  // Counts failures within this call only, so each delivered frame starts the count afresh.
  int errors = 0;
  for (;;) {
    // Frames are taken before packets are fed, because one packet may release several frames or
    // none; EAGAIN is the request for more input.
    int ret = avcodec_receive_frame(s.codec, s.picture);
    if (ret == 0) {
      const bool corrupt = (s.picture->flags & AV_FRAME_FLAG_CORRUPT) != 0;
      bool converted = false;
      if (!corrupt) {
        // A quarter turn scales to the sideways size, then turns.
        const bool sideways = s.orientation.Sideways();
        // For an output of 1080 x 1920 and a quarter turn, the picture is scaled to 1920 x 1080
        // and OrientNv12 makes it 1080 x 1920.
        const uint32_t w = sideways ? s.out.height : s.out.width;
        const uint32_t h = sideways ? s.out.width : s.out.height;
        uint8_t* target = s.orientation.Upright() ? nv12 : s.unturned.data();
        // Keeps the context while size and format stay the same and builds a new one when the
        // stream changes them midway.
        s.sws = sws_getCachedContext(s.sws, s.picture->width, s.picture->height,
                                     static_cast<AVPixelFormat>(s.picture->format), static_cast<int>(w),
                                     static_cast<int>(h), AV_PIX_FMT_NV12, SWS_BILINEAR, nullptr, nullptr,
                                     nullptr);
        // The UV plane starts right after the w x h luma bytes, the tight packing OrientNv12
        // expects.
        uint8_t* planes[4] = {target, target + uint64_t{w} * h, nullptr, nullptr};
        const int strides[4] = {static_cast<int>(w), static_cast<int>(w), 0, 0};
        converted = s.sws != nullptr && sws_scale(s.sws, s.picture->data, s.picture->linesize, 0,
                                                  s.picture->height, planes, strides) > 0;
        if (converted && !s.orientation.Upright()) OrientNv12(target, w, h, s.orientation, nv12);
      }
      int64_t ts = s.picture->best_effort_timestamp;
      if (ts == AV_NOPTS_VALUE) ts = s.picture->pts;
      // Unreferencing resets the frame's fields, so the timestamp is read first.
      av_frame_unref(s.picture);
      if (!converted) {
        if (++errors > kMaxErrorsInARow) break;
        continue;  // counted as dropped: a packet without a picture
      }
      int64_t ms = s.lastMs + 1;
      if (ts != AV_NOPTS_VALUE) {
        if (s.start == AV_NOPTS_VALUE) s.start = ts;
        // Keeps times strictly increasing: after a frame at 40 ms, one stamped 33 ms or not
        // stamped at all gets 41.
        ms = std::max(ms, av_rescale_q(ts - s.start, s.timeBase, AVRational{1, 1000}));
      }
      s.lastMs = ms;
      frame.timeMs = ms;
      frame.index = s.delivered++;
      return true;
    }
    if (ret == AVERROR_EOF) return false;
    if (ret != AVERROR(EAGAIN)) {
      if (++errors > kMaxErrorsInARow) break;
      continue;
    }
    // The codec wants input but there is none left, so the stream is over.
    if (s.inputEnded) return false;
    ret = av_read_frame(s.format, s.packet);
    if (ret < 0) {
      // The end, or a container broken beyond this point: decode what was read.
      s.inputEnded = true;
      // A null packet starts draining: the codec then gives out the frames it still holds and ends
      // with AVERROR_EOF.
      avcodec_send_packet(s.codec, nullptr);
      continue;
    }
    if (s.packet->stream_index == s.stream) {
      // Counted before sending, so a packet the decoder refuses still shows up in DroppedFrames().
      ++s.packets;
      ret = avcodec_send_packet(s.codec, s.packet);
      if (ret < 0 && ret != AVERROR(EAGAIN) && ++errors > kMaxErrorsInARow) {
        av_packet_unref(s.packet);
        break;
      }
    }
    av_packet_unref(s.packet);
  }
  mError = "the decoder fails on every packet";
  return false;
}

}  // namespace vimoratag_tool
