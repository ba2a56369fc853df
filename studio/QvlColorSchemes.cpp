// The UI colour schemes.
#include "studio/QvlStudio.h"

namespace kiv::tool::qvl {

void QvlStudio::SetColorScheme(int32_t) {}

} // namespace kiv::tool::qvl
