// Checks of the parameter records, each logging its own message.
#ifndef VIMORATAG_API_PARAM_CHECKS_H
#define VIMORATAG_API_PARAM_CHECKS_H

#include <cstdint>

#include "QvVimoraTag.h"

namespace QVVimoraTag {

int32_t CheckInitParam(const InitParam* param);
int32_t CheckProcessParam(const ProcessParam* param);
int32_t CheckGetTagParam(const GetTagParam* param);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_API_PARAM_CHECKS_H
