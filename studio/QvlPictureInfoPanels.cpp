// The Current Picture, Coordinates and Undo panels.
#include "studio/QvlPictureInfoPanels.h"

#include "paint/QvlPicEditor.h"
#include "paint/QvlToolBox.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlUndo.h"
#include "studio/QvlMenuLists.h"
#include "studio/QvlPictureDialogs.h"
#include "studio/QvlStudio.h"
#include "studio/QvlUndoRedo.h"
#include "ui/KivButton.h"
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivPopupHelp.h"
#include "ui/KivTextDisplay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Labels in palette colour 7 of the second text style.
#define QVL_LABEL(text) "\xA4\xA4P\x07" text "\xA4\xA4p "
// Has to equal the \x07 inside QVL_LABEL, which picks this palette slot.
constexpr int32_t kLabelPalette = 7;
constexpr int32_t kRenameZone = 4242;
constexpr intptr_t kSavepointSection = 3;

// Both words have four letters, so in either label the digits start at index 6 and WriteCount
// serves both. The placeholder 9999 reserves room for the longest number.
char gUndoLabel[] = "Undo\r(9999)";
char gRedoLabel[] = "Redo\r(9999)";
// One line at a time; the longest is the name line.
char gLine[96 + kQvlPicNameLength];

// Writes n (0..9999) at the place of "9999" and closes the bracket behind it.
const char* WriteCount(char* label, int32_t count) {
    // The clamp keeps the number within four digits and so inside the buffer. A count of 42 fills
    // indexes 6 and 7, the bracket goes to 8 and the terminator to 9.
    char* end = std::to_chars(label + 6, label + 10, std::clamp(count, 0, 9999)).ptr;
    end[0] = ')', end[1] = 0;
    return label;
}

// Null covers both no current picture and a picture without an undo record.
c_QvlUndo* CurrentUndo() {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    return pic ? pic->undo : nullptr;
}

// At most two decimals, no trailing zeros.
void FormatNumber(char* out, size_t size, float v) {
    // Two decimals are always printed, so the zero stripping stops at the point at the latest:
    // 12.50 becomes 12.5, and 100.00 becomes 100 rather than 1.
    std::snprintf(out, size, "%.2f", double(v));
    char* end = out + std::strlen(out);
    while (end > out && end[-1] == '0') *--end = 0;
    if (end > out && end[-1] == '.') end[-1] = 0;
    // A tiny negative value such as -0.001 prints as -0.00 and is stripped to -0, which would look
    // odd in the panel.
    if (std::strcmp(out, "-0") == 0) std::strcpy(out, "0");
}

// One Coordinates row: the label in the left 0.375, the number in the rest.
void DrawMeasureRow(cKiv_InterfaceGadget* g, const char* label, float value) {
    char number[32];
    FormatNumber(number, sizeof number, value);
    g->AllocateFraction(-1, 0.375f);
    g->DrawTextBlock(-1, 1, -1, 0, label, 1, 0xffff80, 0, 0, 1);
    // The fraction is of what the row has left, so 1.0 takes the remaining 0.625.
    g->AllocateFraction(1, 1.0f);
    g->DrawTextBlock(1, 1, -1, 0, number, 0, 0, 0, 0, 1);
    g->NextRow(1);
}

} // namespace

// Undo and redo have separate buffers, so both labels can be held at once, but a second call for
// the same one overwrites its text.
const char* QvlUndoLabel(int32_t count) {
    return WriteCount(gUndoLabel, count);
}

const char* QvlRedoLabel(int32_t count) {
    return WriteCount(gRedoLabel, count);
}

// All lines share one buffer, so a returned text must be drawn or copied before the next call. The
// panel below draws each line before it asks for another.
const char* QvlCurrentPictureLine(int32_t line) {
    const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    switch (line) {
    case 0: {
        std::snprintf(gLine, sizeof gLine, QVL_LABEL("Name:") "%s", pic ? pic->GetName() : "n/a");
        // A typed name must not restyle the panel.
        KivText_DisarmMarkup(gLine + std::strlen(QVL_LABEL("Name:")));
        break;
    }
    case 1:
        std::snprintf(gLine, sizeof gLine, QVL_LABEL("Layers:") "%d",
                      pic ? std::min(pic->CountLayers(), 9999) : 0);
        break;
    case 2:
        std::snprintf(gLine, sizeof gLine, QVL_LABEL("Size:") "%d x %d",
                      pic ? std::min(pic->width, 999999) : 0,
                      pic ? std::min(pic->height, 999999) : 0);
        break;
    case 3:
        // The literal is split on purpose: a hex escape swallows every hex digit that follows, so
        // the 0 and the c must not stand directly behind \xA4.
        std::snprintf(gLine, sizeof gLine,
                      "\xA4\xA4P\x07\xA4\xA4"
                      "0Format:\xA4\xA4"
                      "c 32-bit-float channels, 128bpp, HDR");
        break;
    default:
        // Any other depth, or no picture, gives an empty line rather than null.
        if (pic && (pic->sourceDepth == 8 || pic->sourceDepth == 16)) {
            std::snprintf(gLine, sizeof gLine, "Converted from %d-bit channels", pic->sourceDepth);
        } else {
            gLine[0] = 0;
        }
        break;
    }
    return gLine;
}

void QvlDrawCurrentPicturePanel(cKiv_Window* window) {
    cKiv_InterfaceGadget* g = window->GetGadget();
    if (!g) return;
    g->GetSecondText()->SetPaletteColour(kLabelPalette, QvlStudio_UiColor(40));
    g->SetRow(1);
    g->DrawSecondTextRow(0, -1, 0, QvlCurrentPictureLine(0));
    // The dialog's content function travels as the zone's integer argument, and OpenFromEntry is
    // the callback that receives it.
    g->AddClickZone(kRenameZone, 0, 1, "Click here if you want to change the name of the picture.",
                    cKiv_Window_Dialog::OpenFromEntry,
                    reinterpret_cast<intptr_t>(&QvlRenamePictureDialog));
    g->NextRow(1);
    // The middle tenth of the row stays empty.
    g->AllocateFraction(-1, 0.45f);
    g->DrawTextBlock(-1, 1, -1, 0, QvlCurrentPictureLine(1), 0, 0, 0, 0, 1);
    // Of the 0.55 left in the row this takes 0.45 / 0.55, which is again 0.45 of the whole and
    // leaves 0.1 free.
    g->AllocateFraction(1, 0.45f / 0.55f);
    g->DrawTextBlock(1, 1, -1, 0, QvlCurrentPictureLine(2), 0, 0, 0, 0, 1);
    g->NextRow(1);
    g->DrawSecondTextRow(0, -1, 0, QvlCurrentPictureLine(3));
    g->SetRow(-1);
    g->DrawSecondTextRow(0, -1, 0, QvlCurrentPictureLine(4));
}

bool QvlMeasureTwoPoint(float x, float y, QvlTwoPointMeasure* out) {
    const cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal();
    cKiv_ToolBox* box = cKiv_ToolBox::GetGlobal();
    // On each false return *out is left untouched, so callers may read it only after true.
    if (!view || !box || (view->previewKind != 1 && view->previewKind != 2)) return false;
    int32_t count = 0;
    const QvlAnchorPoint* anchors = box->GetAnchorPoints(&count);
    if (!anchors || count <= 0) return false;
    float dx = std::fabs(x - anchors[0].x), dy = std::fabs(y - anchors[0].y);
    out->kind = view->previewKind;
    out->length = 0;
    // From anchor (10, 10) to (14, 12) the differences are 4 and 2. A box gives 5 by 3, counting
    // the pixels at both ends. A line adds 1 to the larger only, giving 5 and 2 and a length of
    // sqrt(29), about 5.39; on a tie x gets the extra 1.
    if (out->kind == 1) {
        dx += 1, dy += 1;
    } else {
        (dx >= dy ? dx : dy) += 1;
        out->length = std::sqrt(dx * dx + dy * dy);
    }
    out->a = dx, out->b = dy;
    return true;
}

void QvlDrawCoordinatesPanel(cKiv_Window* window) {
    cKiv_InterfaceGadget* g = window->GetGadget();
    const cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal();
    float x = 0, y = 0;
    // Without a picture position for the pointer the panel stays empty.
    if (!g || !view || !view->MouseToPicF(&x, &y)) return;
    cKiv_TextDisplay* digits = g->GetSecondText();
    // Digits of equal width keep the numbers from jittering as the pointer moves. The setting
    // stays on the gadget's text display, so it is undone after the last row; the early return
    // comes before it is made.
    digits->SetFixedAdvanceRange('0', '9');
    g->SetRow(1);
    DrawMeasureRow(g, "x:", x);
    DrawMeasureRow(g, "y:", y);
    QvlTwoPointMeasure m;
    if (QvlMeasureTwoPoint(x, y, &m)) {
        DrawMeasureRow(g, m.kind == 1 ? "width:" : "x-dist:", m.a);
        DrawMeasureRow(g, m.kind == 1 ? "height:" : "y-dist:", m.b);
        if (m.kind == 2) DrawMeasureRow(g, "length:", m.length);
    }
    digits->SetFixedAdvanceRange(0, 0);
}

void QvlDrawUndoPanel(cKiv_Window* window) {
    cKiv_InterfaceGadget* g = window->GetGadget();
    if (!g) return;
    const c_QvlUndo* undo = CurrentUndo();
    const int32_t u = undo ? undo->UndoCount() : 0, r = undo ? undo->RedoCount() : 0;

    g->SetRow(-1);
    g->AddButton(0, 0, "Savepoint",
                 "Create a new savepoint or return to the previous one, in this menu.",
                 cKiv_Window_Lite::OpenSubmenuFromZone,
                 reinterpret_cast<intptr_t>(&kiv::tool::qvl::EditMenuList::Create),
                 reinterpret_cast<void*>(kSavepointSection));

    cKiv_SimpleButton_3d* button = g->GetRowButton();
    const float scale = button->GetTextScale();
    // Only the two large buttons get the smaller text. The old scale is put back after both are
    // added, because the button object belongs to the gadget and not to this panel.
    button->SetTextScale(0.7f * scale);
    g->SetRow(1);
    KivZoneCallback run = QvlUndoRedoAction;
    g->AllocateFraction(-1, 0.5f);
    // With a count of 0 the button stays in place, but a click goes to the help callback instead
    // of the command, and the help text says why. The redo button works the same way.
    g->AddButtonRows(kQvlCommandUndo, -1, 3, QvlUndoLabel(u),
                     u > 0 ? "Undo the last thing you did on the current picture."
                           : "There's nothing to undo.",
                     u > 0 ? run : cKiv_PopupHelp::HelpZoneCallback, 0, 1, QvlStudio_UiColor(11),
                     QvlStudio_UiColor(12));
    g->AllocateFraction(1, 1.0f);
    g->AddButtonRows(kQvlCommandRedo, 1, 3, QvlRedoLabel(r),
                     r > 0 ? "Cancel the last Undo action you did on the current picture."
                           : "There's nothing to redo.\r\rIf you undo an action,\ryou can click "
                             "here to redo it.",
                     r > 0 ? run : cKiv_PopupHelp::HelpZoneCallback, 1, 1, QvlStudio_UiColor(13),
                     QvlStudio_UiColor(14));
    button->SetTextScale(scale);
}
