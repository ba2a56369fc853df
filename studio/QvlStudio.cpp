// The studio object: its builders, the two layout-state slots and the registration of its
// entries with the picture model.
#include "studio/QvlStudio.h"

#include "paint/QvlPicEditor.h"
#include "picture/QvlServices.h"
#include "studio/QvlPalettePanels.h"
#include "studio/QvlPanelCatalog.h"
#include "studio/QvlStudioSettings.h"
#include "ui/KivButton.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"

uint32_t UiTextureTable[128] = {};
kiv::tool::qvl::QvlStudio* QvlStudio_Instance = nullptr;

namespace kiv::tool::qvl {

namespace {

void StylePanelGadget(cKiv_InterfaceGadget* g) {
    g->SetTextureTables(UiTextureTable, {});
    g->SetFrameTexture(102);
    g->SetButtonStyle(102, 102);
    g->SetSmallButtonStyle(102);
    g->SetRowHeight(nullptr, 0.022f, 0);
    g->SetSecondTextStyle(0.013f, 0.007f);
    g->SetTitleTextScale(1.0f);
    g->SetTitleBarHeight(0.012f);
    g->SetBevelFactor(0.25f);
    // The row buttons' prototype: a label lifted by more than a fraction of a row stands off
    // its button in the perspective, far from the screen's centre.
    cKiv_SimpleButton_3d* button = g->GetRowButton();
    button->SetTextLift(0.4f * g->GetRowHeight());
    button->SetPushDepth(1, 0.02f);
    button->SetTiltAngle(1, 15.0f);
}

void StyleDialogGadget(cKiv_InterfaceGadget* g) {
    g->SetTextureTables(UiTextureTable, {});
    g->SetFrameTexture(102);
    g->SetButtonStyle(102, 0);
    g->SetSmallButtonStyle(102);
    g->SetElementWidth(0.16f);
    g->SetRowHeight(nullptr, 0.025f, 0);
    g->SetTitleBarHeight(0.035f);
    g->SetBottomBarHeight(0.045f);
    g->SetBodyTextHeight(0.015f);
}

} // namespace

QvlStudio::QvlStudio(cKiv_Font* font) : kiv::ui::Studio(font) {
    QvlStudio_Instance = this;
    StylePanelGadget(GetPanelGadget());
    // The tab and compact dialog builders are copies of their styled originals.
    ReplaceGadget(1, GetPanelGadget()->Clone());
    GetAltPanelGadget()->SetFrameTexture(3);
    StyleDialogGadget(GetDialogGadget());
    ReplaceGadget(3, GetDialogGadget()->CloneScaled(0.5f));
    cKiv_Window_Dialog::SetDefaultGadgets(GetDialogGadget(), GetCompactDialogGadget());
    cKiv_Window_Lite::SetFrameOpacity(0.95f);
    kiv::ui::Studio::FillColorTable(colours_);
    // A stored number from another version's settings would leave the interface grey.
    if (QvlStudio_ColorScheme < kQvlSchemeQuarvel || QvlStudio_ColorScheme > kQvlSchemeCappuccino)
        QvlStudio_ColorScheme = kQvlSchemeClassicGrey;
    QvlStudio::SetColorScheme(0);
}

QvlStudio::~QvlStudio() {
    if (QvlStudio_Instance == this) QvlStudio_Instance = nullptr;
    QvlReleasePaletteTexture(&QvlPanelCatalog_BoxPaletteData());
}

void QvlStudio::DoLayout() {
    cKiv_SimpleButton_3d* button = GetPanelGadget()->GetRowButton();
    button->SetTilt(uint8_t(QvlStudio_ButtonAnimation != 0));
    button->SetPush(uint8_t(QvlStudio_ButtonAnimation != 0));
    Layout();
}

int32_t QvlStudio::GetLayoutState() {
    cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal();
    int32_t x = 0, y = 0;
    if (!view || !view->MouseToPic(&x, &y)) return 0;
    if (!gKiv_Desktop) return 1;
    cKiv_Window* under = gKiv_Desktop->FindMouseWindow(1);
    if (!under) return 1;
    return under->IsDialog() || under->IsMenuWindow() ? 0 : 1;
}

} // namespace kiv::tool::qvl

uint32_t QvlStudio_UiColor(int32_t index) {
    return QvlStudio_Instance ? QvlStudio_Instance->GetUiColor(index) : 0x808080u;
}

void QvlStudio_RegisterServices() {
    QvlStudioServices services = QvlServices_Studio();
    services.QvlDrawBoxPalettePanel = QvlDrawBoxPalettePanel;
    services.QvlDrawColorStacksPanel = QvlDrawColorStacksPanel;
    services.GetUiColor = QvlStudio_UiColor;
    QvlServices_SetStudio(services);
}
