// The Colors menu: 195 named colours in eleven hue families, each label opening with a
// bullet drawn in the colour.
#pragma once

#include "foundation/KivHandle.h"
#include "ui/KivMenuList.h"

#include <array>
#include <cstdint>

// The label head: mark-up for a big bullet in the colour at bytes 11..13, then reset.
extern std::array<uint8_t, 24> QvlColorLabelTemplate;

namespace kiv::tool::qvl {

// Level 0: every family's All item and favourites; levels 1..11: one family each.
class ColorsMenuList : public kiv::ui::MenuList {
public:
    static constexpr uint32_t kLabelBytes = 3200;

    explicit ColorsMenuList(intptr_t level);
    ~ColorsMenuList() override;
    // Null when the label buffer cannot be allocated.
    static kiv::ui::MenuList* Create(intptr_t level);

    // Adds a colour item for `name` and 0xRRGGBB (sRGB bytes); left out when its label does
    // not fit the rest of the buffer.
    void AddColorItem(const char* name, uint32_t rgb);

private:
    KivHandle labels_ = nullptr;
    int32_t writePos_ = 0;
};

} // namespace kiv::tool::qvl
