// Every menu of the studio end to end, in a real window under Xvfb over a real portfolio of
// three pictures under a throw-away home: each menu is opened (the bar's by its button), every
// level is reached through its sub-menu item, and every item is chosen in a state that enables
// it (File's Destroy and Quit last): a selection, a source picture, a middle layer between
// colour layers and a filter layer, undo and redo steps, a clipboard, a savepoint and what an
// item's row in the table below asks for. Each choice must show the effect its row names; a
// sample of the items is clicked with the pointer. A dialog item must open its own dialog
// (known by its content callback); its fields are filled in, OK is clicked with the pointer
// and the effect the dialog names must follow on the model. Shots of chosen moments go to
// studio_menu_<name>.png and are compared with goldens.
#include "studio/tests/QvlDialogScene.h"

#include "host/testing/KivTestWait.h"
#include "paint/QvlFxDialogs.h"
#include "picture/QvlClipboard.h"
#include "picture/QvlExport.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlSelectionOps.h"
#include "paint/QvlToolBox.h"
#include "platform/KivGrund.h"
#include "studio/QvlBlendModes.h"
#include "studio/QvlColorsMenu.h"
#include "studio/QvlExportDialog.h"
#include "studio/QvlLayerDialogs.h"
#include "studio/QvlMenuActions.h"
#include "studio/QvlMenuLists.h"
#include "studio/QvlPictureDialogs.h"
#include "studio/QvlPictureOps.h"
#include "studio/QvlPictureSize.h"
#include "ui/KivDialog.h"
#include "ui/KivPopupHelp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

using namespace qvlstudiotest;
using namespace kiv::tool::qvl;

struct BarMenu {
    const char* name;
    KivMenuFactory factory;
    bool onBar; // the Blend Modes menu opens from the Layer Controls panel, not the bar
};
const BarMenu kMenus[] = {
    {"File", FileMenuList::Create, true},
    {"Edit", EditMenuList::Create, true},
    {"View", ViewMenuList::Create, true},
    {"Portfolio", PortfolioMenuList::Create, true},
    {"PicOps", PicOpsMenuList::Create, true},
    {"LayerOps", LayerOpsMenuList::Create, true},
    {"Effects", EffectsMenuList::Create, true},
    {"Tools", ToolsMenuList::Create, true},
    {"BlendModes", BlendModesMenuList::Create, false},
    {"Colors", ColorsMenuList::Create, true},
    {"Help", HelpMenuList::Create, true},
};

// What a choice must change, seen from outside the menu.
enum Effect : uint32_t {
    kOpensWindow = 1u << 0,  // a window that was not there
    kOpensSubmenu = 1u << 1, // the sub-menu's level
    kToggles = 1u << 2,      // the check box's bound variable
    kPicture = 1u << 3,      // the current picture's size, or the number of pictures
    kLayers = 1u << 4,       // the layer stack: count, order, current layer, kinds, modes
    kPixels = 1u << 5,       // the pixels of the current picture's layers
    kSelection = 1u << 6,    // the selection's pixels or visibility
    kUndoStep = 1u << 7,     // undo and redo counts, the savepoint
    kPortfolio = 1u << 8,    // current, source and last-viewed picture, bookmark
    kSetting = 1u << 9,      // scheme, panels, animation, view mode and zoom, full screen
    kTool = 1u << 10,        // the tool box's tools
    kColour = 1u << 11,      // the paint colours
    kHelp = 1u << 12,        // the popup help shown on request
    kHidden = 1u << 13,      // the program hidden
    kFile = 1u << 14,        // a file written under Documents
    kClipboard = 1u << 15,   // the clipboard's content
    kQuits = 1u << 16,       // the quit sequence
};

class StudioMenusEndToEnd;
// The program's hide hook ran (the studio hands hiding to the program).
bool gHideAsked = false;
using Setup = std::function<void(StudioMenusEndToEnd*, const KivMenuItem&)>;

// One row: the items of a menu (any menu when null) whose label begins with that label (any
// when null; a count or state may follow), kind
// (any when 0) and tag (any when -1); the first row that matches an item is its row.
struct Row {
    const char* menu;
    const char* label;
    int32_t kind;
    int32_t tag;
    uint32_t effect;
    Setup setup = nullptr; // the state the item needs beyond the common one
};

// A hash of floats, for the snapshots.
struct Hash {
    uint64_t h = 1469598103934665603ull;
    void Add(const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            h = (h ^ static_cast<const uint8_t*>(p)[i]) * 1099511628211ull;
    }
    template <typename T> void Of(const T& v) { Add(&v, sizeof v); }
};

struct Snapshot {
    std::set<std::pair<cKiv_Window*, KivWindowContent>> windows; // with their content
    KivWindowContent front = nullptr;                            // of the front-most of them
    KivWindowContent dialog = nullptr;                           // a dialog item's content
    bool submenu = false;
    int64_t toggled = 0;
    uint64_t picture = 0, layers = 0, pixels = 0, selection = 0, undo = 0, portfolio = 0,
             setting = 0, tool = 0, colour = 0;
    bool help = false, hidden = false, quitting = false, clipboard = false;
    // Each file by path and write time: an export that replaces one of the same name (two in
    // one second) still counts.
    std::set<std::pair<std::string, int64_t>> files;
};

// What a dialog's OK is checked against: the current picture, its current layer and the
// selection, read from the model.
struct Model {
    Snapshot seen; // with the pixels, the selection and the files
    int32_t pics = 0, id = 0, width = 0, height = 0, layers = 0;
    std::string name, layerName;
    int32_t layerW = 0, layerH = 0;
    std::vector<float> layer; // the current layer's RGBA
    double selected = 0;      // how much is selected (0 is selected, 1 not)
    bool dialogOpen = false;  // the dialog of the row, still open
    c_QvlPic* FindPic(int32_t pid) const { return c_QvlPortfolio::Get()->FindPic(pid); }
    float At(int32_t x, int32_t y, int32_t c) const {
        return layer[(size_t(y) * size_t(layerW) + size_t(x)) * 4 + size_t(c)];
    }
};

// The dialog a dialog item must open, told by its content callback, what is filled in before
// OK and the effect OK must have. The first row whose menu and label match is the item's.
struct DialogRow {
    const char* menu;
    const char* label;
    KivWindowContent content;
    const char* title;  // for the messages
    const char* effect; // what OK does, in words
    std::function<void(StudioMenusEndToEnd*, cKiv_Window*)> fill;
    std::function<bool(const Model& before, const Model& after)> done;
    bool closeOnly = false; // a note: its only button is Close
};

class StudioMenusEndToEnd : public DialogScene, public ::testing::WithParamInterface<int32_t> {
public:
    static const std::vector<Row>& Table();
    static const std::vector<DialogRow>& Dialogs();

    // --- Dialogs, answered as a user does
    // The front-most dialog that is open.
    cKiv_Window* FrontDialog() const {
        cKiv_Window* front = nullptr;
        for (cKiv_Window* w = desk->GetBackMost(); w; w = w->GetNextInFront())
            if (w->IsDialog() && !w->IsClosed() && !w->GetDeleteRequest() && w->GetDialogContent())
                front = w;
        return front;
    }
    static std::string TitleOf(KivWindowContent content) {
        for (const DialogRow& d : Dialogs())
            if (d.content == content) return std::string("\"") + d.title + "\"";
        return content ? "a dialog of no row" : "no dialog";
    }
    static bool Steady(cKiv_Window* w) {
        int32_t state = -1, event = 0;
        w->GetState(&state, &event);
        return state == kKivWindowSteady;
    }
    // Zone `id` of the window pressed and released at its centre with the pointer.
    void ClickZone(cKiv_Window* w, int32_t id) {
        float x = 0, y = 0;
        if (!ZoneCentre(w, id, &x, &y)) {
            ADD_FAILURE() << TitleOf(w->GetDialogContent()) << " has no zone " << id;
            return;
        }
        Send(kKivMouseMove, x, y);
        Frame();
        Send(kKivMouseDown, x, y);
        Frame();
        Send(kKivMouseUp, x, y);
        Frame();
    }
    using DialogScene::Type; // for the rows' fills
    Model Capture(const KivMenuItem& it, KivWindowContent content) const {
        Model m;
        m.seen = Observe(it, kPixels | kSelection | kFile);
        m.pics = portfolio->CountPics();
        for (cKiv_Window* w = desk->GetBackMost(); w; w = w->GetNextInFront())
            m.dialogOpen |= w->IsDialog() && !w->IsClosed() && !w->GetDeleteRequest() &&
                            w->GetDialogContent() == content;
        c_QvlPic* cur = c_QvlPortfolio::CurrentPic();
        if (!cur) return m;
        m.id = cur->uniqueId, m.width = cur->width, m.height = cur->height;
        m.layers = cur->CountLayers();
        m.name = cur->GetName() ? cur->GetName() : "";
        if (c_QvlLayer* l = cur->currentLayer) {
            m.layerName = l->GetName() ? l->GetName() : "";
            m.layerW = l->width, m.layerH = l->height;
            m.layer.resize(size_t(l->width) * size_t(l->height) * 4);
            float* p = m.layer.data();
            for (int32_t y = 0; y < l->height; ++y)
                for (int32_t x = 0; x < l->width; ++x, p += 4)
                    l->GetPixelAt(float(x), float(y), &p[0], &p[1], &p[2], &p[3]);
        }
        if (cQvl_Layer_Selection* sel = cur->selectionLayer) {
            sel->Pack(false);
            const size_t n = size_t(sel->width) * size_t(sel->height);
            if (sel->pixels && KivHandle_GetSize(sel->pixels) >= n * sizeof(float)) {
                const float* v = KivHandle_Ptr<float>(sel->pixels);
                for (size_t i = 0; i < n; ++i) m.selected += 1.0 - v[i];
            }
        }
        return m;
    }
    // The item has just been chosen: its own dialog comes to the front; it is filled in, OK is
    // clicked and the row's effect follows.
    void FollowDialog(KivMenuFactory factory, const KivMenuItem& it, const std::string& item) {
        const char* menuName = "";
        for (const BarMenu& m : kMenus)
            if (m.factory == factory) menuName = m.name;
        const std::string name = std::string(menuName) + " " + item;
        const DialogRow* d = nullptr;
        for (const DialogRow& r : Dialogs())
            if (!d && !std::strcmp(r.menu, menuName) && it.label && !std::strcmp(r.label, it.label))
                d = &r;
        if (!d) {
            ADD_FAILURE() << name << ": a dialog item with no dialog row";
            return;
        }
        cKiv_Window* w = nullptr;
        const bool came = KivTest_WaitFor(name + " opens " + TitleOf(d->content), [&] {
            Frame();
            w = FrontDialog();
            return w && w->GetDialogContent() == d->content && Steady(w);
        });
        if (!came) {
            ADD_FAILURE() << name << " opened " << TitleOf(w ? w->GetDialogContent() : nullptr)
                          << " in place of " << TitleOf(d->content);
            return;
        }
        answered.insert(w); // answered here, only closed after
        if (d->fill) d->fill(this, w);
        Frame();
        const Model before = Capture(it, d->content);
        const bool offersOk = w->GetMouseSurface()->FindZone(kKivZoneCancel) != nullptr;
        if (d->closeOnly) {
            EXPECT_FALSE(offersOk) << name << ": " << TitleOf(d->content) << " offers only Close";
        } else if (!offersOk) {
            ADD_FAILURE() << name << ": " << TitleOf(d->content) << " offers no OK";
            return;
        }
        ClickZone(w, kKivZoneOk);
        KivTest_WaitFor(name + ": OK in " + TitleOf(d->content) + " " + d->effect, [&] {
            Frame();
            return d->done(before, Capture(it, d->content));
        });
        // Closed even when kept open, so that the next item that names it must open it.
        if (cKiv_Window* still = desk->FindDialog(d->content)) {
            still->SetKeepOpen(0);
            still->Close();
        }
        Frame();
    }

    // --- The common state, mended before every choice
    c_QvlPic* Other() const {
        for (c_QvlPic* p = portfolio->firstPic; p; p = p->nextPic)
            if (p != pic) return p;
        return nullptr;
    }
    void Prepare() {
        // A job still waiting would refuse the next one.
        for (int32_t k = 0; k < 10 && desk->GetBusyState() != 0; ++k) Frame();
        gHideAsked = false;
        QvlStudio_ShowMenuBar = QvlStudio_ShowMainPanels = QvlStudio_ShowExtraPanels = 1;
        std::fill(std::begin(QvlHelpSectionFlags), std::end(QvlHelpSectionFlags), 1);
        if (gKiv_PopupHelp) gKiv_PopupHelp->Reset();
        // Going back to a savepoint puts a new picture object in the old one's place.
        if (c_QvlPic* same = portfolio->FindPic(picId)) pic = same;
        if (c_QvlPortfolio::CurrentPic() != pic) portfolio->SelectPic(pic);
        // Colour layers around a middle one, and a filter layer on top.
        int32_t colour = 0;
        bool filter = false;
        for (c_QvlLayer* l = pic->bottomLayer; l; l = l->above) {
            colour += l->GetKind() == kQvlLayerGfx;
            filter = filter || l->GetKind() == kQvlLayerFilter;
        }
        if (!filter) pic->NewFilterLayer();
        for (; colour < 3; ++colour)
            qvlviewtest::Fill(pic->NewGfxLayer(), qvlviewtest::ThreeLayers(kPicH)[colour % 3]);
        for (int32_t round = 0; round < 3 && !SetMiddleLayer(); ++round)
            qvlviewtest::Fill(pic->NewGfxLayer(), qvlviewtest::ThreeLayers(kPicH)[round]);
        for (c_QvlLayer* l = pic->bottomLayer; l; l = l->above) l->visible = 1;
        // A mark of its own each time, so that no flip or move leaves the pixels as they were.
        ++marks;
        qvlviewtest::SetPixel(pic->currentLayer, pic->width / 2, pic->height / 2,
                              {float(marks % 97) / 97, 0.5f, 0.25f, 1});
        // A visible selection of the middle of the picture.
        if (withSelection) {
            cQvl_Layer_Selection* sel = pic->GetOrCreateSelectionLayer();
            sel->Show();
            sel->Pack(false);
            const int32_t w = sel->width, h = sel->height;
            float* v = KivHandle_Ptr<float>(sel->pixels);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) // 0 is selected
                    v[y * w + x] =
                        x >= w / 8 && x < w - w / 8 && y >= h / 8 && y < h - h / 8 ? 0 : 1;
        }
        if (c_QvlPic* other = Other()) portfolio->sourcePicId = other->uniqueId;
        if (pic->undo->UndoCount() < 1 || pic->undo->RedoCount() < 1) {
            RecordStroke(2, 2, 6, 6);
            RecordStroke(4, 4, 6, 6);
            pic->undo->UndoRedo(0);
        }
    }

    // A colour layer between colour layers becomes current; false when there is none.
    bool SetMiddleLayer() {
        for (c_QvlLayer* l = pic->bottomLayer; l; l = l->above)
            if (l->GetKind() == kQvlLayerGfx && l->below && l->below->GetKind() == kQvlLayerGfx &&
                l->above && l->above->GetKind() == kQvlLayerGfx) {
                pic->SetCurrentLayer(l);
                return true;
            }
        return false;
    }

    // --- What can be seen
    // The costly parts (pixels, selection, files) only when `want` asks for them.
    Snapshot Observe(const KivMenuItem& it, uint32_t want) const {
        Snapshot s;
        for (cKiv_Window* w = desk->GetBackMost(); w; w = w->GetNextInFront())
            if (!base.count(w) && !w->IsMenuWindow() && !w->GetDeleteRequest() && !w->IsClosed() &&
                w->GetContent())
                s.windows.insert({w, w->GetContent()}), s.front = w->GetContent();
        if (it.kind == kKivMenuDialog) s.dialog = reinterpret_cast<KivWindowContent>(it.argument);
        if (it.kind == kKivMenuSubmenu) s.submenu = MenuOf(it.submenuFactory, it.argument);
        if (it.kind == kKivMenuCheckbox && it.argument)
            s.toggled = it.data == 1 ? *reinterpret_cast<const uint8_t*>(it.argument)
                                     : *reinterpret_cast<const int32_t*>(it.argument);
        c_QvlPic* cur = c_QvlPortfolio::CurrentPic();
        Hash picture, layers, pixels, selection, undo, pf, setting, tool, colour;
        picture.Of(portfolio->CountPics());
        if (cur) {
            picture.Of(cur->width), picture.Of(cur->height);
            for (c_QvlLayer* l = cur->bottomLayer; l; l = l->above) {
                layers.Of(l), layers.Of(l->GetKind()), layers.Of(l->blendMode);
                layers.Of(l->visible), layers.Of(l == cur->currentLayer);
                for (int32_t y = 0; (want & kPixels) && y < cur->height; y += 2)
                    for (int32_t x = 0; x < cur->width; x += 2) {
                        float p[4];
                        l->GetPixelAt(float(x), float(y), &p[0], &p[1], &p[2], &p[3]);
                        pixels.Of(p);
                    }
            }
            const cQvl_Layer_Selection* sel = cur->selectionLayer;
            if (sel && (want & kSelection)) {
                selection.Of(sel->visible);
                if (sel->pixels)
                    selection.Add(KivHandle_Ptr<uint8_t>(sel->pixels),
                                  KivHandle_GetSize(sel->pixels));
            }
            undo.Of(cur->undo->UndoCount()), undo.Of(cur->undo->RedoCount());
            undo.Of(cur->savepoint);
            pf.Of(cur->IsBookmarked());
            setting.Of(cur->viewMode), setting.Of(cur->magnifyFactor);
            setting.Of(cur->reduceFactor), setting.Of(cur->repeatX), setting.Of(cur->repeatY);
        }
        pf.Of(cur), pf.Of(portfolio->sourcePicId), pf.Of(portfolio->lastViewedId);
        setting.Of(QvlStudio_ColorScheme), setting.Of(QvlStudio_ButtonAnimation);
        setting.Of(QvlStudio_ShowMenuBar), setting.Of(QvlStudio_ShowMainPanels);
        setting.Of(QvlStudio_ShowExtraPanels), setting.Of(KivGrund_GetFullscreenWish());
        if (cKiv_ToolBox* box = cKiv_ToolBox::GetGlobal()) {
            tool.Of(box->primaryTool), tool.Of(box->secondaryTool);
            for (int32_t b : {0, 1}) colour.Add(box->GetPaintColorForButton(b), 3 * sizeof(float));
        }
        s.picture = picture.h, s.layers = layers.h, s.pixels = pixels.h;
        s.selection = selection.h, s.undo = undo.h, s.portfolio = pf.h, s.setting = setting.h;
        s.tool = tool.h, s.colour = colour.h;
        s.help = gKiv_PopupHelp && (gKiv_PopupHelp->IsForced() || gKiv_PopupHelp->IsHeld());
        s.hidden = gHideAsked;
        s.quitting = desk->IsQuitting();
        s.clipboard = (want & kClipboard) && Clipboard::Get()->HasContent();
        std::error_code ec;
        for (auto i = std::filesystem::recursive_directory_iterator(
                 home.Path("Documents/DuvaruzOdazodi_Stuff/Export"), ec);
             (want & kFile) && !ec && i != std::filesystem::recursive_directory_iterator();
             i.increment(ec))
            if (i->is_regular_file(ec))
                s.files.emplace(i->path().string(),
                                int64_t(i->last_write_time(ec).time_since_epoch().count()));
        return s;
    }
    static uint32_t Changed(const Snapshot& a, const Snapshot& b) {
        uint32_t c = 0;
        for (const auto& w : b.windows) c |= a.windows.count(w) ? 0 : kOpensWindow;
        // A dialog that is open already comes to the front.
        c |= a.front != b.front && b.front == b.dialog ? kOpensWindow : 0;
        c |= !a.submenu && b.submenu ? kOpensSubmenu : 0;
        c |= a.toggled != b.toggled ? kToggles : 0;
        c |= a.picture != b.picture ? kPicture : 0;
        c |= a.layers != b.layers ? kLayers : 0;
        c |= a.pixels != b.pixels ? kPixels : 0;
        c |= a.selection != b.selection ? kSelection : 0;
        c |= a.undo != b.undo ? kUndoStep : 0;
        c |= a.portfolio != b.portfolio ? kPortfolio : 0;
        c |= a.setting != b.setting ? kSetting : 0;
        c |= a.tool != b.tool ? kTool : 0;
        c |= a.colour != b.colour ? kColour : 0;
        c |= !a.help && b.help ? kHelp : 0;
        c |= !a.hidden && b.hidden ? kHidden : 0;
        c |= a.files != b.files ? kFile : 0;
        c |= a.clipboard != b.clipboard ? kClipboard : 0;
        c |= !a.quitting && b.quitting ? kQuits : 0;
        return c;
    }

protected:
    void SetUp() override {
        DialogScene::SetUp();
        std::memset(QvlHelpSectionFlags, 0, sizeof QvlHelpSectionFlags);
    }
    void TearDown() override {
        std::memset(QvlHelpSectionFlags, 0, sizeof QvlHelpSectionFlags);
        QvlStudio_SetAppHooks(nullptr, nullptr);
        Clipboard::Delete();
        exporter.reset();
        cKiv_ToolBox::ResetForTests();
        DialogScene::TearDown();
    }
    // The scene's picture and two more: a real portfolio of three.
    void OpenWithThreePictures() {
        Open(3);
        if (!IsOpen()) return;
        for (const char* name : {"Second", "Third"}) {
            c_QvlPic* p = portfolio->NewPic(name, kPicW, kPicH, kQvlPicAtEnd);
            ASSERT_NE(p, nullptr);
            p->NewGfxLayer();
        }
        ASSERT_TRUE(portfolio->SelectPic(pic));
        picId = pic->uniqueId;
        exporter = std::make_unique<cQvl_Export>(true); // the quick exports' writer
        QvlStudio_SetAppHooks([](cKiv_Window*, KivMouseZone*) { gHideAsked = true; },
                              QvlStudio_AppHooks().quit);
        Frame(3);
        for (cKiv_Window* w = desk->GetBackMost(); w; w = w->GetNextInFront()) base.insert(w);
    }

    cKiv_Window_Lite* MenuOf(KivMenuFactory factory, intptr_t level) const {
        for (cKiv_Window* w = desk->GetBackMost(); w; w = w->GetNextInFront()) {
            if (!w->IsMenuWindow() || w->GetDeleteRequest() || w->IsClosed()) continue;
            auto* m = static_cast<cKiv_Window_Lite*>(w);
            if (m->GetFactory() == factory && m->GetMenuList() &&
                m->GetMenuList()->GetLevel() == level)
                return m;
        }
        return nullptr;
    }
    // The open menu of the level, opened again once a closing one is gone.
    cKiv_Window_Lite* Reopen(KivMenuFactory factory, intptr_t level) {
        for (int32_t k = 0; k < 20; ++k) {
            if (cKiv_Window_Lite* m = MenuOf(factory, level)) return m;
            bool closing = false;
            for (cKiv_Window* w = desk->GetBackMost(); w; w = w->GetNextInFront())
                closing |= w->IsMenuWindow() && !w->GetDeleteRequest() &&
                           static_cast<cKiv_Window_Lite*>(w)->GetFactory() == factory;
            if (!closing) cKiv_Window_Lite::OpenMenu(desk, factory, level, 0);
            Frame();
        }
        return nullptr;
    }
    // The menu bar's button of the menu, pressed and released at its centre.
    cKiv_Window_Lite* OpenFromBar(KivMenuFactory factory) {
        cKiv_Window* bar = studio->GetWindow(kQvlSlotMenuBar);
        cKiv_MouseSurface* s = bar->GetMouseSurface();
        for (int32_t id = kKivZoneOk; id < kKivZoneOk + 400; ++id) {
            KivMouseZone* z = s->FindZone(id);
            if (!z || z->callback != cKiv_Window_Lite::OpenSubmenuFromZone ||
                z->intArg != intptr_t(factory))
                continue;
            float x = z->x, y = z->y;
            s->LocalToPlane(&x, &y);
            Send(kKivMouseDown, x, y);
            Frame();
            Send(kKivMouseUp, x, y);
            Frame(2);
            return MenuOf(factory, 0);
        }
        return nullptr;
    }
    // Answers every window the item opened with OK once (a dialog's command runs), then
    // closes what is left of it; menus stay for the caller.
    void AnswerNewWindows() {
        for (int32_t round = 0; round < 3; ++round) {
            bool any = false;
            for (cKiv_Window* w = desk->GetBackMost(); w; w = w->GetNextInFront()) {
                if (base.count(w) || w->IsMenuWindow() || w->GetDeleteRequest() || w->IsClosed())
                    continue;
                any = true;
                if (!answered.insert(w).second || !w->GetMouseSurface()->ActivateZone(kKivZoneOk)) {
                    w->Close();
                }
            }
            if (!any) break;
            Frame(2);
        }
    }
    void CloseMenus() {
        for (cKiv_Window* w = desk->GetBackMost(); w; w = w->GetNextInFront())
            if (w->IsMenuWindow() && !w->GetDeleteRequest()) w->Close();
        Frame(2);
    }
    static bool IsLast(const KivMenuItem& it) {
        return it.label &&
               (!std::strcmp(it.label, "Destroy Picture") || !std::strcmp(it.label, "Quit"));
    }
    // The row of an item of the factory's menu (a sub-menu may lead into another menu).
    static const Row* RowOf(KivMenuFactory factory, const KivMenuItem& it) {
        const char* menuName = "";
        for (const BarMenu& m : kMenus)
            if (m.factory == factory) menuName = m.name;
        for (const Row& r : Table())
            if ((!r.menu || !std::strcmp(r.menu, menuName)) &&
                (!r.label ||
                 (it.label && !std::strncmp(r.label, it.label, std::strlen(r.label)))) &&
                (!r.kind || r.kind == it.kind) && (r.tag < 0 || r.tag == it.tag))
                return &r;
        return nullptr;
    }
    static std::string Name(intptr_t level, int32_t i, const KivMenuItem& it) {
        return std::string(it.label ? it.label : "?") + " (level " + std::to_string(level) +
               ", row " + std::to_string(i) + ")";
    }
    // Clicks row i of the menu as a user does; false when the row lies outside the view.
    bool ClickRow(KivMenuFactory factory, intptr_t level, int32_t i) {
        // A menu takes no input while it opens.
        cKiv_Window_Lite* menu = nullptr;
        for (int32_t k = 0; k < 30; ++k) {
            menu = Reopen(factory, level);
            int32_t state = -1, event = 0;
            if (menu) menu->GetState(&state, &event);
            if (state == kKivWindowSteady) break;
            Frame();
        }
        float x = 0, y = 0;
        if (!menu || !ZoneCentre(menu, i + 1, &x, &y) || std::abs(y) > 0.48f ||
            std::abs(x) > KivGL_ViewPlane.width / 2 - 0.01f)
            return false;
        Send(kKivMouseMove, x, y);
        Frame();
        Send(kKivMouseDown, x, y);
        Frame();
        Send(kKivMouseUp, x, y);
        return true;
    }

    // Chooses every item of the level once, each in its enabling state; sub-menus open their
    // level, which is then done the same way.
    void ChooseAll(KivMenuFactory factory, intptr_t level,
                   std::vector<std::pair<cKiv_Window_Lite*, int32_t>>* last) {
        if (!visited.insert({factory, level}).second) return;
        for (int32_t i = 0;; ++i) {
            cKiv_Window_Lite* menu = Reopen(factory, level);
            if (!menu) {
                ADD_FAILURE() << "the menu did not open again after item " << i;
                return;
            }
            if (i >= menu->GetMenuList()->GetCount()) return;
            KivMenuItem it = *menu->GetMenuList()->ItemAt(i);
            if (it.kind == kKivMenuSeparator || it.kind == kKivMenuMarker) continue;
            if (IsLast(it)) {
                last->push_back({nullptr, i});
                continue;
            }
            ++items;
            const Row* row = RowOf(factory, it);
            if (!row) {
                uncovered.push_back(Name(level, i, it));
                continue;
            }
            Prepare();
            if (row->setup) row->setup(this, it);
            if (MenuOf(factory, level)) Frame(); // the refresh reads the state (a reopening does)
            menu = Reopen(factory, level);
            if (!menu) continue;
            it = *menu->GetMenuList()->ItemAt(i);
            if (it.hidden || !it.enabled) {
                neverEnabled.push_back(Name(level, i, it));
                continue;
            }
            const Snapshot before = Observe(it, row->effect);
            // A sample of the items, one in four, is clicked with the pointer.
            const bool byPointer = (items % 4 == 1) && ClickRow(factory, level, i);
            if (!byPointer && (menu = Reopen(factory, level))) {
                EXPECT_EQ(menu->GetMouseSurface()->ActivateZone(i + 1), 1) << Name(level, i, it);
            }
            clicked += byPointer;
            Frame(2); // the click, then a busy job's work
            uint32_t changed = Changed(before, Observe(it, row->effect));
            for (int32_t k = 0; k < 8 && !(changed & row->effect); ++k) {
                Frame();
                changed = Changed(before, Observe(it, row->effect));
            }
            // A dialog chosen again (a favourite repeats its section's item) shows the window
            // its first choice opened, which is still open.
            if (it.kind == kKivMenuDialog) {
                const Snapshot after = Observe(it, kOpensWindow);
                auto& mine = opened[it.argument];
                if (!(changed & kOpensWindow) && !mine.empty() &&
                    std::includes(after.windows.begin(), after.windows.end(), mine.begin(),
                                  mine.end()))
                    changed |= kOpensWindow;
                for (const auto& w : after.windows)
                    if (!before.windows.count(w)) mine.insert(w);
            }
            EXPECT_NE(changed & row->effect, 0u)
                << Name(level, i, it) << (byPointer ? " clicked" : " activated")
                << ": expected effect 0x" << std::hex << row->effect << ", saw 0x" << changed
                << std::dec << "; windows " << before.windows.size() << " -> "
                << Observe(it, 0).windows.size();
            ++chosen;
            if (it.kind == kKivMenuDialog) FollowDialog(factory, it, Name(level, i, it));
            if (it.kind == kKivMenuSubmenu) {
                ChooseAll(it.submenuFactory, it.argument, last);
                if (cKiv_Window_Lite* sub = MenuOf(it.submenuFactory, it.argument)) sub->Close();
            }
            AnswerNewWindows();
            EXPECT_FALSE(desk->IsQuitting()) << "after " << Name(level, i, it);
        }
    }

    std::map<intptr_t, std::set<std::pair<cKiv_Window*, KivWindowContent>>> opened; // by dialog
    std::unique_ptr<cQvl_Export> exporter;
    std::set<cKiv_Window*> base, answered;
    std::set<std::pair<KivMenuFactory, intptr_t>> visited;
    std::vector<std::string> uncovered, neverEnabled;
    int32_t items = 0, chosen = 0, clicked = 0, picId = 0, marks = 0;
    bool withSelection = true; // false: the items a selection enables are named as never enabled
};

// --- Row set-ups: each makes the state in which the item is enabled and its effect shows.

void OtherCurrent(StudioMenusEndToEnd* t, const KivMenuItem& it) {
    c_QvlPortfolio* pf = c_QvlPortfolio::Get();
    for (c_QvlPic* p = pf->firstPic; p; p = p->nextPic)
        if (!it.label || p->GetName() != std::string(it.label)) {
            pf->SelectPic(p);
            return;
        }
    (void)t;
}
void LastViewed(StudioMenusEndToEnd* t, const KivMenuItem&) {
    c_QvlPortfolio::Get()->lastViewedId = t->Other()->uniqueId;
}
void Bookmarked(bool on) {
    c_QvlPortfolio::CurrentPic()->SetBookmarked(on);
}
void Savepoint(StudioMenusEndToEnd* t, const KivMenuItem&) {
    ASSERT_TRUE(QvlSavepoint_Do(1));
    c_QvlLayer* l = c_QvlPortfolio::CurrentPic()->currentLayer;
    qvlviewtest::SetPixel(l, 1, 1, {0.3f, 0.2f, 0.1f, 1});
    (void)t;
}
void ClipboardFull(StudioMenusEndToEnd*, const KivMenuItem&) {
    RunClipboardCommand(kQvlClipCopy);
}
void ClipboardEmpty(StudioMenusEndToEnd*, const KivMenuItem&) {
    Clipboard::Delete();
}
void ActualSize(StudioMenusEndToEnd*, const KivMenuItem&) {
    c_QvlPortfolio::CurrentPic()->viewMode = kQvlViewActualSize;
}
void MagnifiedOddly(StudioMenusEndToEnd*, const KivMenuItem&) {
    c_QvlPic* p = c_QvlPortfolio::CurrentPic();
    p->viewMode = kQvlViewMagnified;
    p->magnifyFactor = 7;
}
void OtherScheme(StudioMenusEndToEnd*, const KivMenuItem& it) {
    QvlStudio_ColorScheme = it.argument == 1 ? 2 : 1;
}
void OtherTool(StudioMenusEndToEnd*, const KivMenuItem& it) {
    cKiv_ToolBox* box = cKiv_ToolBox::GetGlobal();
    for (int32_t i = 0; cQvl_Tool* tool = box->ToolAt(i); ++i)
        if (tool != box->FindTool(QvlToolId(it.argument))) {
            box->primaryTool = box->secondaryTool = tool;
            return;
        }
}
void OtherMode(StudioMenusEndToEnd*, const KivMenuItem& it) {
    c_QvlPortfolio::CurrentPic()->currentLayer->SetBlendMode(it.argument == 0 ? 1 : 0);
}
void UnlikelyColour(StudioMenusEndToEnd*, const KivMenuItem&) {
    const float rgb[3] = {0.123f, 0.456f, 0.789f};
    for (int32_t b : {0, 1}) cKiv_ToolBox::GetGlobal()->SetPaintColorForButton(rgb, b);
}

// A selection with a soft edge, off the middle: every selection dialog changes it.
void SoftSelection(StudioMenusEndToEnd*, const KivMenuItem&) {
    cQvl_Layer_Selection* sel = c_QvlPortfolio::CurrentPic()->GetOrCreateSelectionLayer();
    sel->Show();
    sel->Pack(false);
    const int32_t w = sel->width, h = sel->height;
    float* v = KivHandle_Ptr<float>(sel->pixels);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            v[y * w + x] = y < h / 8 || y >= h - h / 8 || x < w / 8
                               ? 1
                               : std::clamp(float(x - w / 4) / float(w / 4), 0.0f, 1.0f);
}

// --- What the dialogs' OKs must do
bool LayerChanged(const Model& b, const Model& a) {
    return a.id == b.id && a.layerW == b.layerW && a.layerH == b.layerH && a.layer != b.layer;
}
bool SelectionChanged(const Model& b, const Model& a) {
    return a.id == b.id && a.seen.selection != b.seen.selection;
}
// The current layer's pixels, moved `dx` to the right (wrapping around).
bool LayerScrolled(const Model& b, const Model& a, int32_t dx) {
    if (a.id != b.id || a.layerW != b.layerW || a.layerH != b.layerH || a.layer == b.layer)
        return false;
    for (int32_t y = 0; y < b.layerH; ++y)
        for (int32_t x = 0; x < b.layerW; ++x)
            for (int32_t c = 0; c < 4; ++c)
                if (a.At((x + dx) % b.layerW, y, c) != b.At(x, y, c)) return false;
    return true;
}
// The current layer's content shrunk into the middle half of a canvas of its old size.
bool LayerHalved(const Model& b, const Model& a) {
    if (!LayerChanged(b, a)) return false;
    bool outerWasDrawn = false;
    for (int32_t y = 0; y < b.layerH; ++y)
        for (int32_t x = 0; x < b.layerW; ++x) {
            const bool outer = x < b.layerW / 4 - 1 || x > b.layerW * 3 / 4 + 1 ||
                               y < b.layerH / 4 - 1 || y > b.layerH * 3 / 4 + 1;
            if (!outer) continue;
            outerWasDrawn |= b.At(x, y, 3) > 0;
            if (a.At(x, y, 3) != 0) return false;
        }
    return outerWasDrawn;
}
bool NewFileNamedAfterThePicture(const Model& b, const Model& a) {
    for (const auto& f : a.seen.files)
        if (!b.seen.files.count(f) &&
            std::filesystem::path(f.first).filename().string().rfind(a.name, 0) == 0)
            return true;
    return false;
}

template <cKiv_InterfaceGadget* (*Build)(cKiv_Window*)>
DialogRow Effect(const char* label, const char* title,
                 std::function<void(StudioMenusEndToEnd*, cKiv_Window*)> fill = nullptr) {
    return {
        "Effects",       label,       FxDialogContent<Build>, title, "changes the current layer",
        std::move(fill), LayerChanged};
}
DialogRow Selection(const char* label, KivWindowContent content, const char* title,
                    const char* effect,
                    std::function<bool(const Model&, const Model&)> done = SelectionChanged) {
    return {"Edit", label, content, title, effect, nullptr, std::move(done)};
}

const std::vector<DialogRow>& StudioMenusEndToEnd::Dialogs() {
    using T = StudioMenusEndToEnd;
    static const std::vector<DialogRow> rows = {
        // File
        {"File", "New Picture", QvlNewPictureDialog, "New Picture",
         "adds the picture named and sized as typed and makes it current",
         [](T* t, cKiv_Window* w) {
             t->Type(w, kQvlNewName, "Fresh");
             t->Type(w, kQvlNewWidth, "200");
             t->Type(w, kQvlNewHeight, "100");
         },
         [](const Model& b, const Model& a) {
             return a.pics == b.pics + 1 && a.id != b.id && a.name == "Fresh" && a.width == 200 &&
                    a.height == 100 && a.layers == 1;
         }},
        {"File", "Import Picture", QvlImportInfoDialog, "Import Picture(s)",
         "(its Close) closes the note", nullptr,
         [](const Model& b, const Model& a) {
             return b.dialogOpen && !a.dialogOpen && a.pics == b.pics;
         },
         true},
        {"File", "Export Picture", QvlExportDialog, "Export Picture",
         "writes a file named after the picture into the Export folder", nullptr,
         NewFileNamedAfterThePicture},
        {"File", "Destroy Picture", QvlDestroyPictureDialog, "Destroy Picture",
         "(after Yes) destroys the current picture",
         [](T* t, cKiv_Window* w) { t->ClickZone(w, 1000); },
         [](const Model& b, const Model& a) { return a.pics == b.pics - 1 && !a.FindPic(b.id); }},
        // Edit: the selection creators and modifiers
        Selection("Splash", ShowSelectionSplashDialog, "Selection Splash", "makes a selection"),
        Selection("Grow", ShowGrowSelectionDialog, "Grow Selection", "selects more",
                  [](const Model& b, const Model& a) {
                      return SelectionChanged(b, a) && a.selected > b.selected;
                  }),
        Selection("Shrink", ShowShrinkSelectionDialog, "Shrink Selection", "selects less",
                  [](const Model& b, const Model& a) {
                      return SelectionChanged(b, a) && a.selected < b.selected;
                  }),
        Selection("Blur", ShowBlurSelectionDialog, "Blur Selection", "softens the selection"),
        Selection("Contrast", ShowSelectionContrastDialog, "Selection Contrast",
                  "changes the selection's contrast"),
        Selection("Flip", ShowFlipSelectionDialog, "Flip Selection", "flips the selection"),
        Selection("Scroll", ShowScrollSelectionDialog, "Scroll Selection", "moves the selection"),
        // Picture Operations
        {"PicOps", "Rename", QvlRenamePictureDialog, "Rename Picture",
         "gives the current picture the typed name",
         [](T* t, cKiv_Window* w) { t->Type(w, kQvlRenameField, "Renamed"); },
         [](const Model& b, const Model& a) { return a.id == b.id && a.name == "Renamed"; }},
        {"PicOps", "Margins", QvlMarginsDialog, "Picture Margins",
         "adds the typed margins to the picture",
         [](T* t, cKiv_Window* w) {
             t->Type(w, kQvlMarginLeft, "10");
             t->Type(w, kQvlMarginUp, "6");
         },
         [](const Model& b, const Model& a) {
             return a.id == b.id && a.width == b.width + 10 && a.height == b.height + 6;
         }},
        {"PicOps", "Crop", QvlCropPictureDialog, "Crop Picture",
         "(Use Selection) crops the picture to the selection",
         [](T* t, cKiv_Window* w) { t->ClickZone(w, 1003); },
         [](const Model& b, const Model& a) {
             return a.id == b.id && a.width < b.width && a.height < b.height;
         }},
        {"PicOps", "Scale", QvlScalePictureDialog, "Scale Picture",
         "scales the picture to the typed 200 %",
         // Up: the quick scales that follow leave a picture the common state still fits in.
         [](T* t, cKiv_Window* w) { t->Type(w, kQvlScaleX, "200"); },
         [](const Model& b, const Model& a) {
             return a.id == b.id && std::abs(a.width - b.width * 2) <= 1 &&
                    std::abs(a.height - b.height * 2) <= 1;
         }},
        {"PicOps", "Turn 90\xA1", QvlTurnPictureDialog, "Turn Picture",
         "turns the picture a quarter", nullptr,
         [](const Model& b, const Model& a) {
             return a.id == b.id && a.width == b.height && a.height == b.width;
         }},
        // Layer Operations
        {"LayerOps", "Rename", QvlRenameLayerDialog, "Rename Layer",
         "gives the current layer the typed name",
         [](T* t, cKiv_Window* w) { t->Type(w, kQvlLayerNameBox, "Renamed"); },
         [](const Model& b, const Model& a) {
             return a.id == b.id && a.layers == b.layers && a.layerName == "Renamed";
         }},
        {"LayerOps", "Scroll", QvlScrollLayerDialog, "Scroll Layer",
         "moves the current layer 10 pixels to the right",
         [](T* t, cKiv_Window* w) { t->Type(w, kQvlScrollDistance, "10"); },
         [](const Model& b, const Model& a) { return LayerScrolled(b, a, 10); }},
        {"LayerOps", "Scale", QvlScaleLayerDialog, "Scale Layer",
         "shrinks the current layer's content to the typed 50 % in the middle",
         [](T* t, cKiv_Window* w) { t->Type(w, kQvlLayerScaleX, "50"); }, LayerHalved},
        // Effects: each dialog's OK applies its effect to the current layer.
        Effect<ns_GfxLayFx_BrightnessRgb::BuildDialog>("Brightness RGB", "Brightness RGB"),
        Effect<ns_GfxLayFx_Contrast::BuildDialog>("Contrast", "Auto Contrast"),
        Effect<ns_GfxLayFx_ContrastRgb::BuildDialog>("Contrast RGB", "Auto Contrast RGB"),
        Effect<ns_GfxLayFx_SaturationRgb::BuildDialog>("Saturation RGB", "Saturation RGB"),
        // At its defaults the mixer leaves every channel as it was.
        Effect<ns_GfxLayFx_ChannelMixer::BuildDialog>(
            "Channel Mixer RGB", "Channel Mixer (RGB)",
            [](T* t, cKiv_Window* w) { t->Type(w, 550, "50"); }), // G To Red
        Effect<ns_GfxLayFx_GaussianBlur::BuildDialog>("Gaussian Blur", "Gaussian Blur"),
        Effect<ns_GfxLayFx_GaussianBlur_xy::BuildDialog>("Gaussian Blur With X & Y",
                                                         "Gaussian Blur With X & Y"),
        Effect<ns_GfxLayFx_Sharpen::BuildDialog>("Sharpen", "Sharpen"),
        Effect<ns_GfxLayFx_UnsharpMask::BuildDialog>("Unsharp Mask", "Unsharp Mask"),
        Effect<ns_GfxLayFx_UnsharpMask_xy::BuildDialog>("Unsharp Mask RGB With X & Y",
                                                        "Unsharp Mask RGB With X & Y"),
        Effect<ns_GfxLayFx_BloomRgb_xy::BuildDialog>("Bloom RGB With X & Y",
                                                     "Bloom RGB With X & Y"),
        Effect<ns_GfxLayFx_PosterizeRgb::BuildDialog>("Posterize RGB", "Posterize RGB"),
        Effect<ns_GfxLayFx_MotionBlur::BuildDialog>("Motion Blur", "Motion Blur"),
        Effect<ns_GfxLayFx_Roughen::BuildDialog>("Roughen", "Roughen"),
        Effect<ns_GfxLayFx_Gen_Noise::BuildDialog>("Noise", "Generate Noise"),
        Effect<ns_GfxLayFx_Cover::BuildDialog>("Cover", "Cover"),
        Effect<ns_GfxLayFx_Erase::BuildDialog>("Erase", "Erase"),
        Effect<ns_GfxLayFx_Laplace::BuildDialog>("Laplace", "Laplace"),
        Effect<ns_GfxLayFx_NeonSplash::BuildDialog>("Neon Splash", "Neon Splash"),
        Effect<ns_GfxLayFx_TropicalSplash::BuildDialog>("Tropical Splash", "Tropical Splash"),
        Effect<ns_GfxLayFx_FunkySplash::BuildDialog>("Funky Splash", "Funky Splash"),
        Effect<ns_GfxLayFx_MotherOfPearlSplash::BuildDialog>("Mother Of Pearl Splash",
                                                             "Mother Of Pearl Splash"),
        Effect<ns_GfxLayFx_Frost::BuildDialog>("Frost", "Frost"),
        Effect<ns_GfxLayFx_FantasyLook::BuildDialog>("Fantasy Look", "Fantasy Look"),
    };
    return rows;
}

const std::vector<Row>& StudioMenusEndToEnd::Table() {
    static const std::vector<Row> rows = {
        // File
        {"File", "Export As Quarvel Painter", kKivMenuAction, -1, kFile},
        {"File", "Export As HQ Jpeg", kKivMenuAction, -1, kFile},
        {"File", "Export As Transparent PNG", kKivMenuAction, -1, kFile},
        {"File", "Hide", kKivMenuAction, -1, kHidden},
        // Edit
        {"Edit", "Undo", kKivMenuAction, -1, kUndoStep},
        {"Edit", "Redo", kKivMenuAction, -1, kUndoStep},
        {"Edit", "Go Back To Savepoint", kKivMenuAction, -1, kPixels | kUndoStep, Savepoint},
        {"Edit", "Destroy Savepoint", kKivMenuAction, -1, kUndoStep, Savepoint},
        {"Edit", "Create Savepoint", kKivMenuAction, -1, kUndoStep},
        {"Edit", "Replace Savepoint", kKivMenuAction, -1, kUndoStep, Savepoint},
        {"Edit", "Cut", kKivMenuAction, -1, kPixels},
        {"Edit", "Copy Merged", kKivMenuAction, -1, kClipboard, ClipboardEmpty},
        {"Edit", "Copy", kKivMenuAction, -1, kClipboard, ClipboardEmpty},
        {"Edit", "Paste", kKivMenuAction, -1, kLayers | kPixels, ClipboardFull},
        {"Edit", "Delete", kKivMenuAction, -1, kPixels},
        {"Edit", nullptr, kKivMenuAction, 5, kSelection}, // the selection modifiers
        {"Edit", nullptr, kKivMenuDialog, -1, kOpensWindow, SoftSelection},
        // View
        {"View", "View Actual Size", kKivMenuAction, -1, kSetting, MagnifiedOddly},
        {"View", "View Magnified", kKivMenuAction, -1, kSetting, ActualSize},
        {"View", "View Reduced", kKivMenuAction, -1, kSetting, ActualSize},
        {"View", "View Fit Whole", kKivMenuAction, -1, kSetting, ActualSize},
        {"View", "View Fit Side", kKivMenuAction, -1, kSetting, ActualSize},
        {"View", nullptr, kKivMenuAction, 2, kSetting, MagnifiedOddly}, // the zoom factors
        {"View", nullptr, kKivMenuAction, 5, kSetting, OtherScheme},    // the schemes
        {"View", "Fullscreen", kKivMenuCheckbox, -1, kSetting},
        // Portfolio
        {"Portfolio", "Previous Pic", kKivMenuAction, -1, kPortfolio},
        {"Portfolio", "Next Pic", kKivMenuAction, -1, kPortfolio},
        {"Portfolio", "Last Viewed Pic", kKivMenuAction, -1, kPortfolio, LastViewed},
        {"Portfolio", "Select Source Pic", kKivMenuAction, -1, kPortfolio},
        {"Portfolio", "Go To Source Pic", kKivMenuAction, -1, kPortfolio},
        {"Portfolio", "Bookmark Current Pic", kKivMenuAction, -1, kPortfolio,
         [](StudioMenusEndToEnd*, const KivMenuItem&) { Bookmarked(false); }},
        {"Portfolio", "Unbookmark Current Pic", kKivMenuAction, -1, kPortfolio,
         [](StudioMenusEndToEnd*, const KivMenuItem&) { Bookmarked(true); }},
        {"Portfolio", nullptr, kKivMenuAction, -1, kPortfolio, OtherCurrent}, // the pictures
        // Picture Operations
        {"PicOps", "Duplicate Current", kKivMenuAction, -1, kPicture},
        {"PicOps", "Default Palettes", kKivMenuAction, -1, kUndoStep},
        {"PicOps", "Palettes From Source Pic", kKivMenuAction, -1, kUndoStep},
        {"PicOps", "Crop To Selection", kKivMenuAction, -1, kPicture},
        {"PicOps", "Scale 50%", kKivMenuAction, -1, kPicture},
        {"PicOps", "Scale 25%", kKivMenuAction, -1, kPicture},
        {"PicOps", "Flip Horizontally", kKivMenuAction, -1, kPixels},
        {"PicOps", "Flip Vertically", kKivMenuAction, -1, kPixels},
        // Layer Operations
        {"LayerOps", "New Standard Layer", kKivMenuAction, -1, kLayers},
        {"LayerOps", "Duplicate Current", kKivMenuAction, -1, kLayers},
        {"LayerOps", "Transfer From Source Pic", kKivMenuAction, -1, kLayers},
        {"LayerOps", "Top Of Stack", kKivMenuAction, -1, kLayers},
        {"LayerOps", "Move Up", kKivMenuAction, -1, kLayers},
        {"LayerOps", "Move Down", kKivMenuAction, -1, kLayers},
        {"LayerOps", "Bottom Of Stack", kKivMenuAction, -1, kLayers},
        {"LayerOps", "Flip Horizontally", kKivMenuAction, -1, kPixels},
        {"LayerOps", "Flip Vertically", kKivMenuAction, -1, kPixels},
        {"LayerOps", "Clear", kKivMenuAction, -1, kPixels},
        {"LayerOps", "Merge Upwards", kKivMenuAction, -1, kLayers},
        {"LayerOps", "Merge Downwards", kKivMenuAction, -1, kLayers},
        {"LayerOps", "Destroy", kKivMenuAction, -1, kLayers},
        // Effects without a dialog work on the current layer's pixels.
        {"Effects", nullptr, kKivMenuAction, -1, kPixels},
        {"Tools", nullptr, kKivMenuAction, -1, kTool, OtherTool},
        {"BlendModes", nullptr, kKivMenuAction, -1, kLayers, OtherMode},
        {"Colors", nullptr, kKivMenuAction, -1, kColour, UnlikelyColour},
        // Help: the articles and the about texts show as popup help.
        {"Help", nullptr, kKivMenuAction, -1, kHelp},
        // Every menu: a dialog opens its window, a sub-menu its level, a check box flips.
        {nullptr, nullptr, kKivMenuDialog, -1, kOpensWindow},
        {nullptr, nullptr, kKivMenuSubmenu, -1, kOpensSubmenu},
        {nullptr, nullptr, kKivMenuCheckbox, -1, kToggles},
    };
    return rows;
}

TEST_P(StudioMenusEndToEnd, EveryItemAtEveryLevelIsChosenWhereItIsEnabled) {
    const BarMenu& m = kMenus[GetParam()];
    OpenWithThreePictures();
    ASSERT_TRUE(IsOpen());
    ASSERT_EQ(portfolio->CountPics(), 3);
    if (m.factory == EditMenuList::Create) RecordStroke(10, 10, 20, 20);
    cKiv_Window_Lite* menu =
        m.onBar ? OpenFromBar(m.factory)
                : (cKiv_Window_Lite::OpenMenu(desk, m.factory, 0, 0), Reopen(m.factory, 0));
    ASSERT_NE(menu, nullptr) << m.name;
    Frame(2);
    if (m.factory == EditMenuList::Create || m.factory == ViewMenuList::Create ||
        m.factory == PortfolioMenuList::Create)
        ExpectGolden(std::string("menu_") + m.name);
    (new cKiv_ToolBox())->Init(); // the tools and paint colours the Tools and Colors items set
    std::vector<std::pair<cKiv_Window_Lite*, int32_t>> last;
    ChooseAll(m.factory, 0, &last);
    CloseMenus();
    // Destroy Picture, then Quit: the quit sequence runs.
    for (const auto& [unused, index] : last) {
        cKiv_Window_Lite* w = Reopen(m.factory, 0);
        ASSERT_NE(w, nullptr);
        const KivMenuItem item = *w->GetMenuList()->ItemAt(index);
        ASSERT_TRUE(w->GetMouseSurface()->ActivateZone(index + 1));
        Frame(3); // the menu window is gone after this
        ++chosen, ++items;
        if (index != 11) {
            const int32_t before = portfolio->CountPics();
            // The dialog's "Yes" box, ticked, then OK, both with the pointer.
            FollowDialog(m.factory, item, Name(0, index, item));
            AnswerNewWindows();
            EXPECT_EQ(portfolio->CountPics(), before - 1) << "the picture was destroyed";
        } else {
            EXPECT_TRUE(desk->IsQuitting());
        }
    }
    if (m.factory == FileMenuList::Create) {
        EXPECT_EQ(last.size(), 2u);
    }
    std::printf("%s: %d items, %d chosen, %d of them clicked with the pointer\n", m.name, items,
                chosen, clicked);
    RecordProperty("chosen", chosen);
    EXPECT_GT(clicked, 0);
    EXPECT_EQ(chosen, items) << "items not chosen";
    std::string list;
    for (const std::string& s : uncovered) list += "\n  " + s;
    EXPECT_TRUE(uncovered.empty()) << "items with no row in the table:" << list;
    list.clear();
    for (const std::string& s : neverEnabled) list += "\n  " + s;
    EXPECT_TRUE(neverEnabled.empty()) << "items never enabled:" << list;
    Frame(2);
}

INSTANTIATE_TEST_SUITE_P(Menu, StudioMenusEndToEnd, ::testing::Range(0, int32_t(std::size(kMenus))),
                         [](const auto& param) { return std::string(kMenus[param.param].name); });

TEST_F(StudioMenusEndToEnd, AHelpSectionUnfoldsInTheOpenMenu) {
    OpenWithThreePictures();
    ASSERT_TRUE(IsOpen());
    cKiv_Window_Lite* menu = OpenFromBar(HelpMenuList::Create);
    ASSERT_NE(menu, nullptr);
    const kiv::ui::MenuList* list = menu->GetMenuList();
    int32_t header = 0;
    for (int32_t i = 0; i < list->GetCount() && !header; ++i)
        if (list->ItemAt(i)->label && !std::strcmp(list->ItemAt(i)->label, "User Interface"))
            header = i + 1;
    ASSERT_NE(header, 0);
    ASSERT_TRUE(menu->GetMouseSurface()->ActivateZone(header));
    Frame(3);
    ASSERT_EQ(MenuOf(HelpMenuList::Create, 0), menu) << "the menu stays open";
    EXPECT_EQ(QvlHelpSectionFlags[1], 1);
    // The first article of the section, chosen: the menu stays for the popup help.
    ASSERT_TRUE(menu->GetMouseSurface()->ActivateZone(header + 1));
    Frame(4);
    ASSERT_EQ(MenuOf(HelpMenuList::Create, 0), menu);
    ExpectGolden("menu_help_section");
}

} // namespace
