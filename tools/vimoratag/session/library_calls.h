// One session event handed to the library the way a camera stack hands it:
// the parameter records filled around the event's own input record.
#ifndef VIMORATAG_TOOLS_SESSION_LIBRARY_CALLS_H
#define VIMORATAG_TOOLS_SESSION_LIBRARY_CALLS_H

#include <cstdint>

#include "tools/vimoratag/common/replay_library.h"
#include "tools/vimoratag/session/session.h"

namespace vimoratag_tool {

// VimoraTagProcess of a frame event; returns the library's code.
int32_t CallProcess(const LibraryApi& api, void* handle, SessionEvent& event, FrameOutputInfo& output);

// VimoraTagGetTag of a tag event; returns the library's code.
int32_t CallGetTag(const LibraryApi& api, void* handle, SessionEvent& event, TagOutputInfo& output);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_SESSION_LIBRARY_CALLS_H
