/*
 * Draws two palette panels and turns clicks into paint colours. The basic panel shows fifteen
 * swatches from a working copy that is refilled when its window opens, and gives each button a
 * pointer into that copy. The shades panel gives each family button the address of an entry table
 * that is built once. A click on it patches display colours into the labels and opens the table as
 * a menu, whose entries set the paint colour and close their window.
 */
#include "studio/QvlColorPanels.h"

#include "paint/QvlToolBox.h"
#include "studio/QvlCursorPairs.h"
#include "studio/QvlNamedColors.h"
#include "ui/KivButton.h"
#include "ui/KivDesktop.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivWindow.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- Basic Colors

constexpr float kBasicTable[15][3] = {{1, 1, 0},    {0.5f, 1, 0}, {1, 1, 1},    {0, 1, 1},
                                      {1, 0, 1},    {1, 0.5f, 0}, {0, 1, 0.5f}, {0.5f, 0.5f, 0.5f},
                                      {0, 0.5f, 1}, {1, 0, 0.5f}, {1, 0, 0},    {0, 1, 0},
                                      {0, 0, 0},    {0, 0, 1},    {0.5f, 0, 1}};
// The swatch buttons are given pointers into this array, so it has static storage. It is all zero
// until the first opened event fills it.
float gBasic[15][3];

// The face colour is worked out from rgb on each draw, while the button gets the pointer itself,
// so rgb must outlive the call. The cursor is set first because it applies to the next zone made.
void AddSwatch(cKiv_InterfaceGadget* g, int32_t side, float* rgb) {
    const uint32_t face = QvlLinearToDisplay(rgb);
    KivUi_SetNextZoneCursor(PickCursorPair);
    g->AddTextButton3d(0, side, 1, nullptr, "Left- or right-click to pick up this color.",
                       cKiv_ToolBox::OnColorButton, 0, rgb, face, 0);
}

// ---- Classic Shades

constexpr uint8_t kShadesButtonRed[3] = {0xDE, 0x31, 0x63};
// Must match the label layout built in Shades(), where three colour bytes follow A4 A4 'C'.
constexpr size_t kEntryColor = 3; // the label's colour bytes

// One family's entry table with its labels; the labels are patched before each opening.
struct ShadesFamily {
    std::vector<std::vector<char>> labels;
    std::vector<KivMenuEntry> entries;
    std::string button, help, title;
};

std::string EntryName(size_t family, size_t index, const char* name) {
    // This panel's Pink family reads its first two names in its own way.
    if (std::strcmp(QvlColorFamilies[family].word, "Pink") == 0) {
        if (index == 0) return "Pale  Pink";
        if (index == 1) return "Pastel Pink";
    }
    return name;
}

std::array<ShadesFamily, 11>& Shades() {
    static std::array<ShadesFamily, 11> shades = [] {
        std::array<ShadesFamily, 11> s;
        for (size_t i = 0; i < s.size(); ++i) {
            QvlColorFamily f = QvlColorFamilies[i];
            // f is a copy, so the first family's button gets its own colour without changing the
            // shared table.
            if (i == 0) std::memcpy(f.bytes, kShadesButtonRed, 3);
            std::string lower = f.word;
            for (char& c : lower) c = char(std::tolower(uint8_t(c)));
            s[i].button = QvlColoredWord(f);
            s[i].help = "Shades of " + lower + ".";
            s[i].title = std::string("Shades Of ") + f.word;
            for (size_t k = 0; k < f.colors.size(); ++k) {
                const std::string name = EntryName(i, k, f.colors[k].name);
                // Bytes 3 to 5 are placeholders for red, green and blue, which QvlOpenShadesMenu
                // fills in; the name starts at byte 10.
                std::vector<char> label = {'\xA4', '\xA4', 'C',    0,      0,
                                           0,      '\xA5', '\xA4', '\xA4', 'c'};
                label.insert(label.end(), name.begin(), name.end());
                label.push_back(0);
                s[i].labels.push_back(std::move(label));
            }
            for (size_t k = 0; k < f.colors.size(); ++k) {
                s[i].entries.push_back({50, 3, 0, s[i].labels[k].data(), nullptr, QvlPickColorItem,
                                        intptr_t(f.colors[k].rgb), nullptr});
            }
            // The id -1 ends the table; the loop in QvlOpenShadesMenu has no other limit.
            s[i].entries.push_back({-1, 0, 0, nullptr, nullptr, nullptr, 0, nullptr});
        }
        // Moving the array keeps each label's heap buffer, so the text pointers in the entries
        // stay valid. A copy would leave them pointing at the old labels.
        return s;
    }();
    return shades;
}

} // namespace

const float* QvlBasicColors() {
    return &gBasic[0][0];
}

const KivMenuEntry* QvlShadesTable(int32_t family) {
    return family >= 0 && family < 11 ? Shades()[size_t(family)].entries.data() : nullptr;
}

void QvlDrawBasicColorsPanel(cKiv_Window* window) {
    cKiv_InterfaceGadget* g = window ? window->GetGadget() : nullptr;
    if (!g) return;
    int32_t state = 0, event = 0;
    window->GetState(&state, &event);
    // Only the opened event refills the copy; other draws show whatever it holds.
    if (event == kKivWindowEventOpened) std::memcpy(gBasic, kBasicTable, sizeof gBasic);
    g->SetRowHeight(window, g->GetRowHeight(), 3);
    for (int32_t row = 0; row < 3; ++row) {
        // A row has five swatches of three floats, so row 1 starts at swatch 5 and c + 12 is its
        // last one, swatch 9.
        float* c = gBasic[row * 5];
        g->ResetRow();
        g->AllocateFraction(0, 0.6f);
        AddSwatch(g, -1, c);
        AddSwatch(g, 1, c + 12);
        g->AllocateMiddleThird();
        AddSwatch(g, -1, c + 3);
        AddSwatch(g, 0, c + 6);
        AddSwatch(g, 1, c + 9);
        g->NextRow(1);
    }
    g->RestoreRowHeight();
}

void QvlDrawClassicShadesPanel(cKiv_Window* window) {
    cKiv_InterfaceGadget* g = window ? window->GetGadget() : nullptr;
    if (!g) return;
    auto& shades = Shades();
    g->SetRowHeight(window, g->GetRowHeight(), 4);
    // Eleven families give rows starting at 0, 3, 6 and 9; the last row has only families 9 and
    // 10, so the inner loop also tests the size.
    for (size_t i = 0; i < shades.size(); i += 3) {
        g->ResetRow();
        g->AllocateMiddleThird();
        constexpr int32_t kSides[] = {-1, 0, 1};
        for (size_t k = 0; k < 3 && i + k < shades.size(); ++k) {
            ShadesFamily& f = shades[i + k];
            g->AddButton(0, kSides[k], f.button.c_str(), f.help.c_str(), QvlOpenShadesMenu,
                         intptr_t(f.entries.data()), f.title.data());
        }
        g->NextRow(1);
    }
    g->RestoreRowHeight();
}

void QvlOpenShadesMenu(cKiv_Window* window, KivMouseZone* zone) {
    const auto* table = reinterpret_cast<const KivMenuEntry*>(zone ? zone->intArg : 0);
    if (!table) return;
    for (const KivMenuEntry* e = table; e->id != -1; ++e) {
        if (!e->text) continue;
        const uint32_t display = QvlRgbToDisplay(uint32_t(e->intArg));
        // For tables from Shades() the text lies in a writable vector, so casting away const is
        // valid.
        char* label = const_cast<char*>(e->text);
        label[kEntryColor] = char(display >> 16);
        label[kEntryColor + 1] = char(display >> 8);
        label[kEntryColor + 2] = char(display);
    }
    // Taken before the menu opens, so the window is not read again afterwards.
    cKiv_Desktop* desktop = window ? window->GetDesktop() : nullptr;
    cKiv_Window_Lite::OpenEntries(window, zone);
    if (!desktop) return;
    // The menu is looked up by its table's address and cast only once it is known to be a menu
    // window.
    if (cKiv_Window* menu = desktop->FindMenuWindow(table); menu && menu->IsMenuWindow()) {
        static_cast<cKiv_Window_Lite*>(menu)->SetItemCursor(&PickCursorPair);
    }
}

void QvlPickColorItem(cKiv_Window* window, KivMouseZone* zone) {
    if (!zone) return;
    float rgb[3];
    QvlRgbToLinear(uint32_t(zone->intArg), rgb);
    // The colour is set before closing, since SetPaintColor is given the window too.
    if (cKiv_ToolBox* t = cKiv_ToolBox::GetGlobal()) t->SetPaintColor(rgb, window);
    if (window) window->Close();
}
