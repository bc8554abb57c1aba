// Debug dump of a whole frame input record, written in dump mode.
#ifndef VIMORATAG_DIAG_OFFLINE_OUT_H
#define VIMORATAG_DIAG_OFFLINE_OUT_H

#include <cstdint>

#include "QvVimoraTag.h"

namespace QVVimoraTag {

int32_t OfflineOut(const ProcessParam* param);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_DIAG_OFFLINE_OUT_H
