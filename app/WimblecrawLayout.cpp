#include "app/WimblecrawLayout.h"

namespace wimblecraw {

int32_t gPanelSide = 0;
int32_t gPanelsHidden = 0;
int32_t gVerticalSide = 1;

} // namespace wimblecraw
