// The analyzer's diagnostics step: hands its dump state and the current
// frame to diag/.
#include "analyzer/vimora_tag.h"
#include "diag/dump.h"
#include "log/switches.h"

namespace QVVimoraTag {

void VimoraTag::DumpFrame() {
  QVVimoraTag::DumpFrame(mDump, DumpFrameInput{mCurInput, mImgWidth, mImgHeight, IsDrawBoxOn()});
}

}  // namespace QVVimoraTag
