/*
 * Holds the tool choice, starting with the Worm Pen current.
 */
#include "app/WimblecrawToolChoice.h"

namespace wimblecraw {

int32_t gCurrentToolId = kDefaultToolId;
int32_t gLastColorToolId = 0;

} // namespace wimblecraw
