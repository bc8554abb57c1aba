/*
 * Loads a shared library and binds six of its exports to typed function pointers. Load() must
 * succeed before any pointer is called, and the pointers are valid only while the object lives,
 * since its destructor unloads the library.
 */
#include "tools/vimoratag/common/replay_library.h"

#include <dlfcn.h>

namespace vimoratag_tool {

namespace {

// Fn is deduced from the member passed in, so the cast takes the signature declared in the header;
// dlsym itself checks no types. On failure fn is left unchanged.
template <typename Fn>
bool Resolve(void* handle, const char* name, Fn& fn, std::string& error, const std::string& path) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    error = "\"" + path + "\" does not export " + name;
    return false;
  }
  fn = reinterpret_cast<Fn>(symbol);
  return true;
}

}  // namespace

LibraryApi::~LibraryApi() {
  if (mHandle != nullptr) dlclose(mHandle);
}

bool LibraryApi::Load(const std::string& path) {
  // RTLD_LOCAL: the library's symbols must not resolve anything of this tool,
  // which links the library's internals statically for its tables.
  mHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (mHandle == nullptr) {
    // dlerror() clears its message when read, so it is called once and its result kept.
    const char* reason = dlerror();
    mError = "cannot load \"" + path + "\": " + (reason != nullptr ? reason : "unknown error");
    return false;
  }
  // The chain stops at the first missing name, which is the one mError reports. The handle stays
  // open even then, until the destructor closes it.
  return Resolve(mHandle, "VimoraTagInit", Init, mError, path) &&
         Resolve(mHandle, "VimoraTagProcess", Process, mError, path) &&
         Resolve(mHandle, "VimoraTagGetTag", GetTag, mError, path) &&
         Resolve(mHandle, "VimoraTagReset", Reset, mError, path) &&
         Resolve(mHandle, "VimoraTagDeinit", Deinit, mError, path) &&
         Resolve(mHandle, "GetVersion", Version, mError, path);
}

}  // namespace vimoratag_tool
