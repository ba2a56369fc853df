// The studio's layout.
#include "studio/QvlStudio.h"

namespace kiv::tool::qvl {

void QvlStudio::Layout() {}
void QvlStudio::CreatePictureView() {}
void QvlStudio::OpenPanelGroup(int32_t, float, float, float, float, int32_t, int32_t, int32_t) {}

} // namespace kiv::tool::qvl
