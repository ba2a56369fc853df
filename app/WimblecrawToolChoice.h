// The drawing application's tool choice that the settings file keeps: the current tool and
// the last tool that paints with a colour.
#pragma once

#include <cstdint>

namespace wimblecraw {

constexpr int32_t kDefaultToolId = 1060003;
extern int32_t gCurrentToolId;
extern int32_t gLastColorToolId; // 0: none yet

} // namespace wimblecraw
