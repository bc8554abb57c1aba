/*
 * Each call wraps the event's own input record and the caller's output record in a zeroed
 * parameter record, passes its size along, and returns the library's code unchanged.
 */
#include "tools/vimoratag/session/library_calls.h"

namespace vimoratag_tool {

int32_t CallProcess(const LibraryApi& api, void* handle, SessionEvent& event, FrameOutputInfo& output) {
  ProcessParam param{};
  param.heatEscape = event.heatEscape;
  param.inputInfo = &event.frame;
  param.outputInfo = &output;
  return api.Process(handle, &param, sizeof param);
}

int32_t CallGetTag(const LibraryApi& api, void* handle, SessionEvent& event, TagOutputInfo& output) {
  GetTagParam param{};
  param.inputInfo = &event.tag;
  param.outputInfo = &output;
  return api.GetTag(handle, &param, sizeof param);
}

}  // namespace vimoratag_tool
