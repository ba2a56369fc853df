#include "app/WimblecrawPanels.h"

namespace wimblecraw {

int32_t gBrushSizeIndex = 4;
int32_t gStrength = 100;

} // namespace wimblecraw
