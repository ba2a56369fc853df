/*
 * Builds the colour menu at two levels and formats its labels. The top level lists a submenu link
 * and the favourites of each family, and a family level lists all of that family's colours.
 * AddColorItem patches a shared template with the display colour and copies it, with the name,
 * into one buffer owned by the list. That buffer must therefore exist before items are added, and
 * it is freed with the list.
 */
#include "studio/QvlColorsMenu.h"

#include "studio/QvlColorPanels.h"
#include "studio/QvlMenuSections.h"
#include "studio/QvlNamedColors.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>

std::array<uint8_t, 24> QvlColorLabelTemplate = {0xA4, 0xA4, 'W',  'M',  0xA4, 0xA4, 'H',  'L',
                                                 0xA4, 0xA4, 'C',  0,    0,    0,    0xA5, 0xA4,
                                                 0xA4, 'c',  0xA4, 0xA4, 'h',  0xA4, 0xA4, 'w'};

namespace kiv::tool::qvl {

namespace {

constexpr int32_t kColorTag = 1;
constexpr size_t kTemplateColor = 11;

struct FamilyTexts {
    std::string title, allLabel, allHelp;
};

// Built once: the titles and All items of the eleven families.
const std::array<FamilyTexts, 11>& Texts() {
    // Static, so the c_str() pointers given to the menu stay valid after the constructor returns.
    static const std::array<FamilyTexts, 11> texts = [] {
        std::array<FamilyTexts, 11> t;
        for (size_t i = 0; i < t.size(); ++i) {
            const QvlColorFamily& f = QvlColorFamilies[i];
            const std::string word = QvlColoredWord(f);
            std::string lower = f.word;
            for (char& c : lower) c = char(std::tolower(uint8_t(c)));
            t[i] = {"Shades Of " + word, "All " + word + " Colors",
                    "More " + lower + " hues here."};
        }
        return t;
    }();
    return texts;
}

} // namespace

ColorsMenuList::ColorsMenuList(intptr_t level) : MenuList(level) {
    labels_ = KivHandle_AllocZeroed(kLabelBytes);
    // Leaves the list empty when there is no buffer; Create sees the null handle and returns null.
    if (!labels_) return;
    const auto& texts = Texts();
    if (level == 0) {
        SetTitle("Colors");
        for (size_t i = 0; i < QvlColorFamilies.size(); ++i) {
            const QvlColorFamily& f = QvlColorFamilies[i];
            // Level 0 is the top menu, so family i opens as level i + 1, and the branch below
            // subtracts the 1 again.
            AddSubmenu(texts[i].allLabel.c_str(), texts[i].allHelp.c_str(), Create, intptr_t(i + 1),
                       0);
            // Favourites are indices into the family's own colours.
            for (int32_t k : f.favourites)
                AddColorItem(f.colors[size_t(k)].name, f.colors[size_t(k)].rgb);
        }
    } else if (level >= 1 && size_t(level) <= QvlColorFamilies.size()) {
        const size_t i = size_t(level) - 1;
        SetTitle(texts[i].title.c_str());
        for (const QvlNamedColor& c : QvlColorFamilies[i].colors) AddColorItem(c.name, c.rgb);
    }
}

ColorsMenuList::~ColorsMenuList() {
    KivHandle_Free(&labels_);
}

kiv::ui::MenuList* ColorsMenuList::Create(intptr_t level) {
    auto* list = new (std::nothrow) ColorsMenuList(level);
    if (list && !list->labels_) {
        delete list;
        return nullptr;
    }
    return list;
}

void ColorsMenuList::AddColorItem(const char* name, uint32_t rgb) {
    uint8_t* buffer = KivHandle_Ptr<uint8_t>(labels_);
    if (!buffer || !name) return;
    const size_t nameLength = std::strlen(name);
    // Template, name and closing zero: a nine-letter name needs 24 + 9 + 1 = 34 bytes.
    const size_t need = QvlColorLabelTemplate.size() + nameLength + 1;
    // The subtraction cannot wrap, because writePos_ grows only by sizes that passed this test.
    if (writePos_ < 0 || need > kLabelBytes - size_t(writePos_)) return;
    const uint32_t display = QvlRgbToDisplay(rgb);
    QvlColorLabelTemplate[kTemplateColor] = uint8_t(display >> 16);
    QvlColorLabelTemplate[kTemplateColor + 1] = uint8_t(display >> 8);
    QvlColorLabelTemplate[kTemplateColor + 2] = uint8_t(display);
    uint8_t* label = buffer + writePos_;
    std::memcpy(label, QvlColorLabelTemplate.data(), QvlColorLabelTemplate.size());
    std::memcpy(label + QvlColorLabelTemplate.size(), name, nameLength);
    label[need - 1] = 0;
    writePos_ += int32_t(need);
    AddAction(reinterpret_cast<const char*>(label), "Select this color.", kColorTag,
              QvlPickColorItem, intptr_t(display), 0);
}

} // namespace kiv::tool::qvl
