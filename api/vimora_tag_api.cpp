// The six exported functions: bypass, argument checks, then the analyzer.
//
// Nothing may escape across the C boundary: every entry point catches what the
// standard library could throw (allocation failure inside a map, say) and
// reports it as an ordinary failure.
#include <memory>
#include <new>

#include "QvVimoraTag.h"
#include "analyzer/vimora_tag.h"
#include "api/param_checks.h"
#include "diag/offline_out.h"
#include "log/switches.h"
#include "log/vt_log.h"

using QVVimoraTag::VimoraTag;

namespace {

// paramSize must equal these sizes exactly, so a caller compiled with a different record layout is
// turned away before any field is read.
constexpr unsigned long kInitParamSize = sizeof(InitParam);
constexpr unsigned long kProcessParamSize = sizeof(ProcessParam);
constexpr unsigned long kGetTagParamSize = sizeof(GetTagParam);

const char kVersion[] = "VimoraTag Version V1.2";

// Returning true makes the entry point answer 0 without looking at its arguments, so even a null
// handle counts as success during bypass. The name is passed in so that the log line carries the
// exported function, not this helper.
bool Bypassed(const char* func) {
  if (!QVVimoraTag::IsBypassOn()) {
    return false;
  }
  VT_LOGW_AS(func, "bypass VimoraTag algo.");
  return true;
}

// One message covers a null handle, a null record and a wrong size. It prints the pointers but
// never follows them, since either may be null.
void LogSizeError(const char* func, const void* handle, const void* param, unsigned long expected,
                  uint64_t paramSize) {
  VT_LOGE_AS(func, "handle = %p, param = %p, sizeofParam = %lu, paramSize = %lu.", handle, param, expected,
             static_cast<unsigned long>(paramSize));
}

void LogUnexpected(const char* func) { VT_LOGE_AS(func, "unexpected internal failure."); }

// Creates the analyzer and hands it to the caller through *handle. The switches are read first
// because the bypass test right after depends on them; the other entry points here use them
// without reading them again.
int32_t InitImpl(void** handle, const InitParam* param, uint64_t paramSize) {
  static const char* const kFunc = "VimoraTagInit";
  QVVimoraTag::ReadSwitches();
  if (QVVimoraTag::IsBypassOn()) {
    VT_LOGW_AS(kFunc, "bypass VimoraTag algo.");
    // A bypassed Init succeeds with a null handle. A null handle argument is tolerated here,
    // unlike on the normal path, where it is an error.
    if (handle != nullptr) {
      *handle = nullptr;
    }
    return 0;
  }
  VT_LOGI_AS(kFunc, "Enter VimoraTagInit");
  if (handle == nullptr || param == nullptr || paramSize != kInitParamSize) {
    LogSizeError(kFunc, handle, param, kInitParamSize, paramSize);
    return -1;
  }
  *handle = nullptr;
  VT_LOGI_AS(kFunc, "handle address [%p]", static_cast<void*>(handle));
  // *handle is already null at this point, so a caller that ignores the status after a failure
  // below does not keep a stale pointer.
  if (QVVimoraTag::CheckInitParam(param) != 0) {
    VT_LOGE_AS(kFunc, "CheckInitParam Failed! checkRet = %d.", -1);
    return -1;
  }
  // Owned here until Init succeeds, so that an exception thrown while the
  // configuration is read (caught at the boundary) does not leak it.
  std::unique_ptr<VimoraTag> algo(new (std::nothrow) VimoraTag());
  // Only a failed allocation of the object itself gives null here. An exception thrown by the
  // constructor still travels to the catch in VimoraTagInit.
  if (algo == nullptr) {
    VT_LOGE_AS(kFunc, "handle is nullptr, create VimoraTag Algo Failed.");
    return -1;
  }
  // When this fails, leaving the function destroys the analyzer through algo, and its destructor
  // releases whatever had been set up. Ownership passes to the caller only after success.
  const int32_t ret = algo->InitHandle(param);
  if (ret != 0) {
    VT_LOGE_AS(kFunc, "initHandle Failed.");
    return ret;
  }
  *handle = algo.release();
  VT_LOGI_AS(kFunc, "Init success. handle address [%p], VimoraTagAlgo address [%p].",
             static_cast<void*>(handle), *handle);
  return 0;
}

// Handles one frame: check, store the heat flag, copy the input, run the stages, write the
// results. A front camera or heat escape frame also returns 0 and gets its fast motion and light
// level results, but no tag is queued for it.
int32_t ProcessImpl(void* handle, const ProcessParam* param, uint64_t paramSize) {
  static const char* const kFunc = "VimoraTagProcess";
  if (Bypassed(kFunc)) {
    return 0;
  }
  if (handle == nullptr || param == nullptr || paramSize != kProcessParamSize) {
    LogSizeError(kFunc, handle, param, kProcessParamSize, paramSize);
    return -1;
  }
  if (QVVimoraTag::CheckProcessParam(param) != 0) {
    VT_LOGE_AS(kFunc, "CheckProcessParam Failed! checkRet = %d", -1);
    return -1;
  }
  // Comes after CheckProcessParam, so the offline output is only given records whose pointers and
  // counts passed the checks.
  if (QVVimoraTag::IsDumpOn()) {
    QVVimoraTag::OfflineOut(param);
  }
  VimoraTag* algo = static_cast<VimoraTag*>(handle);
  // Must precede Process, since VmtProcess reads the flag to decide whether to stop early.
  if (algo->setHeatEscape(param->heatEscape) != 0) {
    VT_LOGE_AS(kFunc, "setHeatEscape failed");
    return -1;
  }
  // May fail after part of mCurInput has been overwritten, for example on a camera missing from
  // the table. Returning here keeps such a mixed frame out of the stages and the queue.
  if (algo->SetInputData(param->inputInfo) != 0) {
    VT_LOGE_AS(kFunc, "setInputData failed");
    return -1;
  }
  if (algo->Process() != 0) {
    VT_LOGE_AS(kFunc, "process failed");
    return -1;
  }
  // Reached only if the stages succeeded, so after an earlier failure SetOutputData has not filled
  // in the results.
  if (algo->SetOutputData(param->outputInfo) != 0) {
    VT_LOGE_AS(kFunc, "setOutputData failed");
    return -1;
  }
  return 0;
}

// Answers a request for a time window from the tags that earlier VimoraTagProcess calls queued.
// setTagInput has to come first because GetTag takes the request from the state it fills, and
// SetTagOutput reads the results GetTag leaves there.
int32_t GetTagImpl(void* handle, const GetTagParam* param, uint64_t paramSize) {
  static const char* const kFunc = "VimoraTagGetTag";
  if (Bypassed(kFunc)) {
    return 0;
  }
  VT_LOGI_AS(kFunc, "Enter VimoraTagGetTag");
  if (handle == nullptr || param == nullptr || paramSize != kGetTagParamSize) {
    LogSizeError(kFunc, handle, param, kGetTagParamSize, paramSize);
    return -1;
  }
  if (QVVimoraTag::CheckGetTagParam(param) != 0) {
    VT_LOGE_AS(kFunc, "CheckGetTagParam Failed! checkRet = %d", -1);
    return -1;
  }
  const TagInputInfo* in = param->inputInfo;
  if (QVVimoraTag::IsDumpOn() && QVVimoraTag::IsLogOn()) {
    VT_LOGD_AS("CheckGetTagParam",
               "OfflineParams: setTagInput:                 id: %d                 startTimeStamp: %ld"
               "                 endTimeStamp: %ld                 captureTimestamp: %ld ",
               in->id, static_cast<long>(in->startTimestamp), static_cast<long>(in->endTimestamp),
               static_cast<long>(in->captureTimestamp));
  }
  VimoraTag* algo = static_cast<VimoraTag*>(handle);
  if (algo->setTagInput(in) != 0) {
    VT_LOGE_AS(kFunc, "setTagInputData failed");
    return -1;
  }
  if (algo->GetTag() != 0) {
    VT_LOGE_AS(kFunc, "process failed");
    return -1;
  }
  if (algo->SetTagOutput(param->outputInfo) != 0) {
    VT_LOGE_AS(kFunc, "setTagOutputData failed");
    return -1;
  }
  VT_LOGI_AS(kFunc, "vimoraTag getTag success");
  return 0;
}

// The handle stays valid and keeps its configuration, so frames can follow without another Init.
int32_t ResetImpl(void* handle) {
  static const char* const kFunc = "VimoraTagReset";
  if (Bypassed(kFunc)) {
    return 0;
  }
  VT_LOGI_AS(kFunc, "Enter VimoraTagReset.");
  if (handle == nullptr) {
    VT_LOGE_AS(kFunc, "handle is nullptr");
    return -1;
  }
  VT_LOGI_AS(kFunc, "handle address [%p]", handle);
  if (static_cast<VimoraTag*>(handle)->ResetHandle() != 0) {
    VT_LOGE_AS(kFunc, "reset failed!");
    return -1;
  }
  VT_LOGI_AS(kFunc, "Reset success.");
  return 0;
}

int32_t DeinitImpl(void** handle) {
  static const char* const kFunc = "VimoraTagDeinit";
  if (Bypassed(kFunc)) {
    return 0;
  }
  VT_LOGI_AS(kFunc, "Enter VimoraTagDeinit.");
  // A successful Deinit nulls *handle, so a second call with the same variable ends here with -1
  // instead of deleting twice.
  if (handle == nullptr || *handle == nullptr) {
    VT_LOGE_AS(kFunc, "handle or *handle is nullptr!");
    return -1;
  }
  VT_LOGI_AS(kFunc, "handle address [%p], VimoraTagAlgo address [%p].", static_cast<void*>(handle), *handle);
  // The cast must name the type that InitImpl stored in the void pointer, or the delete below
  // would be undefined.
  VimoraTag* algo = static_cast<VimoraTag*>(*handle);
  // A failure is only logged: the analyzer is deleted regardless and the call still returns 0.
  if (algo->DeinitHandle() != 0) {
    VT_LOGE_AS(kFunc, "destroy failed");
  }
  // The destructor calls DeinitHandle a second time.
  delete algo;
  *handle = nullptr;
  VT_LOGI_AS(kFunc, "Deinit success.");
  return 0;
}

}  // namespace

extern "C" {

// If InitImpl throws, its unique_ptr frees the analyzer during unwinding and *handle, nulled
// before the construction, stays null.
VIMORATAG_API int32_t VimoraTagInit(void** handle, const InitParam* param, uint64_t paramSize) {
  try {
    return InitImpl(handle, param, paramSize);
  } catch (...) {
    LogUnexpected("VimoraTagInit");
    return -1;
  }
}

// After an exception the analyzer still belongs to the caller, who has to release it with
// VimoraTagDeinit.
VIMORATAG_API int32_t VimoraTagProcess(void* handle, const ProcessParam* param, uint64_t paramSize) {
  try {
    return ProcessImpl(handle, param, paramSize);
  } catch (...) {
    LogUnexpected("VimoraTagProcess");
    return -1;
  }
}

VIMORATAG_API int32_t VimoraTagGetTag(void* handle, const GetTagParam* param, uint64_t paramSize) {
  try {
    return GetTagImpl(handle, param, paramSize);
  } catch (...) {
    LogUnexpected("VimoraTagGetTag");
    return -1;
  }
}

VIMORATAG_API int32_t VimoraTagReset(void* handle) {
  try {
    return ResetImpl(handle);
  } catch (...) {
    LogUnexpected("VimoraTagReset");
    return -1;
  }
}

VIMORATAG_API int32_t VimoraTagDeinit(void** handle) {
  try {
    return DeinitImpl(handle);
  } catch (...) {
    LogUnexpected("VimoraTagDeinit");
    return -1;
  }
}

// Returns a pointer to static storage, which the caller must not free. It works without a handle
// and ignores the bypass switch.
VIMORATAG_API const char* GetVersion(void) { return kVersion; }

}  // extern "C"
