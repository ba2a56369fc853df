#include "app/WimblecrawColorSets.h"

namespace wimblecraw {

float ColorSets::colors[kSets][kColors][4] = {};
int32_t ColorSets::selected[kSelectedWords] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t ColorSets::current = 0;

} // namespace wimblecraw
