// The six exported functions of libQvVimoraTag.so, resolved at run time so
// that the replay drives the very library a camera stack loads.
#ifndef VIMORATAG_TOOLS_REPLAY_LIBRARY_H
#define VIMORATAG_TOOLS_REPLAY_LIBRARY_H

#include <string>

#include "QvVimoraTag.h"

namespace vimoratag_tool {

class LibraryApi {
 public:
  LibraryApi() = default;
  LibraryApi(const LibraryApi&) = delete;
  LibraryApi& operator=(const LibraryApi&) = delete;
  ~LibraryApi();

  // dlopen()s the library and resolves all six functions; on failure Error() says why.
  bool Load(const std::string& path);
  const std::string& Error() const { return mError; }

  decltype(&::VimoraTagInit) Init = nullptr;
  decltype(&::VimoraTagProcess) Process = nullptr;
  decltype(&::VimoraTagGetTag) GetTag = nullptr;
  decltype(&::VimoraTagReset) Reset = nullptr;
  decltype(&::VimoraTagDeinit) Deinit = nullptr;
  decltype(&::GetVersion) Version = nullptr;

 private:
  void* mHandle = nullptr;
  std::string mError;
};

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_REPLAY_LIBRARY_H
