// The painting application's catalogue: every row as the tool box makes it, the look-ups,
// complements and starting tools, and a stroke of every tool on plain and wrapping pictures.
#include "paint/tests/QvlToolTestUtil.h"

#include "paint/QvlToolCatalog.h"
#include "paint/QvlToolSmear.h"
#include "paint/QvlToolTonal.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>

namespace {

// The expected state of one tool, written out by hand so that a changed catalogue entry shows up
// as a mismatch. The row at index i is compared with the tool at index i, so the order of the rows
// counts as much as their contents.
struct Row {
    QvlToolId id;
    const char* name;
    const char* cls;
    // Compared with the first link of the tool's kind chain only; the links behind it are covered
    // by KindChainsReachTheRoot.
    int32_t kind;
    int32_t anchors;
    int32_t blend;
    // Compared as one whole string with what Uses builds, so the words must stand in its order
    // with single spaces between them. A tool with no such byte set, like Pan, has an empty
    // string.
    const char* uses;  // H P I O F T St Sz So D S
    // Spelled in the order in which Flags writes them, which differs from a plain reading of the
    // table: "pv" with its number comes after "ts" and before "hp".
    const char* flags; // cf in ns ra ts hp pe pvN, and sm cp for brush tips
    // An id and not a row index; the complement may stand anywhere in the list.
    QvlToolId complement;
};

// In list order.
const Row kRows[] = {
    {1, "Pen", "cQvl_Tool_Pen", kQvlKindFreehandTip, 0, -1000, "P St Sz So D", "cf in ra pv2 hp",
     2},
    {9, "Pixel Pen", "cQvl_Tool_PixelPen", kQvlKindFreehandTip, 0, -1000, "P St D",
     "cf in ns ra pv2 hp", 10},
    {3, "2-Color Pen", "cQvl_Tool_DuoColorPen", kQvlKindFreehandTip, 0, -1000, "P O St Sz So D",
     "cf in ra pv2 hp sm", 2},
    {4, "3-Color Pen", "cQvl_Tool_TriColorPen", kQvlKindFreehandTip, 0, -1000, "P I O St Sz So D",
     "cf in ra pv2 hp sm", 2},
    {18, "Colorizer", "cQvl_Tool_ColorizerPen", kQvlKindFreehandTip, 0, 56, "P St Sz So D",
     "cf in ra pv2 hp", 5},
    {23, "Dodge Midtones", "cQvl_Tool_DodgeMidtones", kQvlKindFreehandTip, 0, -1000, "P St Sz So D",
     "cf in ra pv2 hp", 26},
    {24, "Dodge Highlights", "cQvl_Tool_DodgeHighlights", kQvlKindFreehandTip, 0, -1000,
     "P St Sz So D", "cf in ra pv2 hp", 27},
    {25, "Dodge Shadows", "cQvl_Tool_DodgeShadows", kQvlKindFreehandTip, 0, -1000, "P St Sz So D",
     "cf in ra pv2 hp", 28},
    {26, "Burn Midtones", "cQvl_Tool_BurnMidtones", kQvlKindFreehandTip, 0, -1000, "P St Sz So D",
     "cf in ra pv2 hp", 23},
    {27, "Burn Highlights", "cQvl_Tool_BurnHighlights", kQvlKindFreehandTip, 0, -1000,
     "P St Sz So D", "cf in ra pv2 hp", 24},
    {28, "Burn Shadows", "cQvl_Tool_BurnShadows", kQvlKindFreehandTip, 0, -1000, "P St Sz So D",
     "cf in ra pv2 hp", 25},
    {19, "Lighten", "cQvl_Tool_LightenPen", kQvlKindFreehandTip, 0, 1, "St Sz So D",
     "cf in ra pv2 hp", 20},
    {20, "Darken", "cQvl_Tool_DarkenPen", kQvlKindFreehandTip, 0, 2, "St Sz So D",
     "cf in ra pv2 hp", 19},
    {21, "Sharpen", "cQvl_Tool_Sharpen", kQvlKindFreehandTip, 0, -1000, "St Sz So D",
     "cf in ra pv2 hp", 12},
    {2, "Eraser", "cQvl_Tool_Eraser", kQvlKindFreehandTip, 0, -1000, "St Sz So D",
     "cf in ra pv2 hp", 53},
    {10, "Pixel Eraser", "cQvl_Tool_PixelEraser", kQvlKindFreehandTip, 0, -1000, "St D",
     "cf in ns ra pv2 hp", 9},
    {5, "Tinted Eraser", "cQvl_Tool_EraserWithColor", kQvlKindFreehandTip, 0, -1000, "P St Sz So D",
     "cf in ra pv2 hp", 53},
    {22, "Clone", "cQvl_Tool_Clone", kQvlKindFreehandTip, 0, -1, "St Sz So D", "cf in ra pv2 hp",
     12},
    {6, "Chalk", "cQvl_Tool_Chalk", kQvlKindFreehandTip, 0, -1000, "P St Sz So D",
     "cf in ra pv2 hp", 5},
    {7, "Crayon", "cQvl_Tool_Crayon", kQvlKindFreehandTip, 0, -1000, "P St Sz So D",
     "cf in ra pv2 hp", 5},
    {8, "Sprinkled Pen", "cQvl_Tool_SprinkledPen", kQvlKindFreehandTip, 0, -1000, "H P St Sz So D",
     "cf in ra pv2 hp", 2},
    {11, "Smear", "cQvl_Tool_Smear", kQvlKindFreehandTip, 0, -1000, "St Sz So D",
     "cf in ra pv2 hp cp", 53},
    {12, "Smudge", "cQvl_Tool_Smudge", kQvlKindFreehandTip, 0, -1000, "St Sz So D",
     "cf in ra pv2 hp cp", 53},
    {13, "Fingerpaint", "cQvl_Tool_FingerPaint", kQvlKindFreehandTip, 0, -1000, "P St Sz So D",
     "cf in ra pv2 hp cp", 11},
    {14, "Oil Paint", "cQvl_Tool_OilPaint", kQvlKindFreehandTip, 0, -1000, "P St Sz So D",
     "cf in ra pv2 hp cp", 11},
    {15, "Pastel", "cQvl_Tool_Pastel", kQvlKindFreehandTip, 0, -1000, "P St Sz So D",
     "cf in ra pv2 hp cp", 12},
    {16, "Airbrush", "cQvl_Tool_Airbrush", kQvlKindFreehandTip, 0, -1000, "P F St Sz So",
     "cf in ra pv2 hp pe", 17},
    {17, "Eraser Airbrush", "cQvl_Tool_EraserAirbrush", kQvlKindFreehandTip, 0, -1000, "F St Sz So",
     "cf in ra pv2 hp pe", 53},
    {32, "Soft Rectangle", "cQvl_Tool_Rectangle", kQvlKindBoxedShape, 2, -1000, "P St So", "ra pv1",
     53},
    {33, "Rectangle", "cQvl_Tool_Rectangle", kQvlKindBoxedShape, 2, -1000, "P St", "ra pv1", 53},
    {34, "Soft 2-Color Rectangle", "cQvl_Tool_DuoColorRectangle", kQvlKindBoxedShape, 2, -1000,
     "P O St So", "ra pv1", 53},
    {35, "2-Color Rectangle", "cQvl_Tool_DuoColorRectangle", kQvlKindBoxedShape, 2, -1000, "P O St",
     "ra pv1", 53},
    {36, "Soft 3-Color Rectangle", "cQvl_Tool_TriColorRectangle", kQvlKindBoxedShape, 2, -1000,
     "P I O St So", "ra pv1", 53},
    {37, "3-Color Rectangle", "cQvl_Tool_TriColorRectangle", kQvlKindBoxedShape, 2, -1000,
     "P I O St", "ra pv1", 53},
    {38, "Soft Ellipse", "cQvl_Tool_Ellipse", kQvlKindBoxedShape, 2, -1000, "P St So", "ra pv1 hp",
     53},
    {39, "Ellipse", "cQvl_Tool_Ellipse", kQvlKindBoxedShape, 2, -1000, "P St", "ra pv1 hp", 53},
    {40, "Soft 2-Color Ellipse", "cQvl_Tool_DuoColorEllipse", kQvlKindBoxedShape, 2, -1000,
     "P O St So", "ra pv1 hp", 53},
    {41, "2-Color Ellipse", "cQvl_Tool_DuoColorEllipse", kQvlKindBoxedShape, 2, -1000, "P O St",
     "ra pv1 hp", 53},
    {42, "Soft 3-Color Ellipse", "cQvl_Tool_TriColorEllipse", kQvlKindBoxedShape, 2, -1000,
     "P I O St So", "ra pv1 hp", 53},
    {43, "3-Color Ellipse", "cQvl_Tool_TriColorEllipse", kQvlKindBoxedShape, 2, -1000, "P I O St",
     "ra pv1 hp", 53},
    {29, "Fill (Click)", "cQvl_Tool_FillFromPoint", kQvlKindFill, 1, -1000, "P T St So", "pv0 hp",
     53},
    {30, "Fill (Line)", "cQvl_Tool_FillFromLine", kQvlKindFill, 2, -1000, "P T St So", "ra pv2 hp",
     53},
    {31, "Fill (Line -Open Tolerance)", "cQvl_Tool_FillFromLine_OpenTolerance", kQvlKindFill, 2,
     -1000, "P T St So", "ra pv2 hp", 53},
    {44, "Soft Rectangular Selection", "cQvl_SelectionTool_Rectangle", kQvlKindSelectionBoxedShape,
     2, -1000, "So S", "ra ts pv1", 53},
    {45, "Rectangular Selection", "cQvl_SelectionTool_HardRectangle", kQvlKindSelectionBoxedShape,
     2, -1000, "S", "ra ts pv1", 53},
    {46, "Soft Elliptic Selection", "cQvl_SelectionTool_Ellipse", kQvlKindSelectionBoxedShape, 2,
     -1000, "So S", "ra ts pv1 hp", 53},
    {47, "Elliptic Selection", "cQvl_SelectionTool_HardEllipse", kQvlKindSelectionBoxedShape, 2,
     -1000, "S", "ra ts pv1 hp", 53},
    {48, "Magic Wand (Click)", "cQvl_SelectionTool_FillFromPoint", kQvlKindSelectionFill, 1, -1000,
     "T So S", "ts pv0 hp", 53},
    {49, "Magic Wand (Line)", "cQvl_SelectionTool_FillFromLine", kQvlKindSelectionFill, 2, -1000,
     "T So S", "ra ts pv2 hp", 53},
    {50, "Magic Wand (Line -Open Tolerance)", "cQvl_SelectionTool_FillFromLine_OpenTolerance",
     kQvlKindSelectionFill, 2, -1000, "T So S", "ra ts pv2 hp", 53},
    {51, "Pick Up Layer Color", "cQvl_Tool_ColorFetcher", kQvlKindFreehand, 0, -1000, "P",
     "cf pv0 hp", 52},
    {52, "Pick Up Pic Color", "cQvl_Tool_PicColorFetcher", kQvlKindFreehand, 0, -1000, "P",
     "cf pv0 hp", 51},
    {53, "Pan Pic In Viewer", "cQvl_Tool_Pan", kQvlKindFreehand, 2, -1000, "", "cf ra pv0 hp", 51},
    {54, "Scroll Layer", "cQvl_Tool_Scroll", kQvlKindFreehand, 2, -1000, "St", "cf ra pv2 hp", 51},
};
// A tool added to or dropped from the catalogue without its row here stops the build, which also
// keeps the loops below from reading past the end of kRows.
static_assert(std::size(kRows) == kQvlCatalogToolCount);

// Gives the class the object really has: typeid on a reference to a polymorphic type looks at the
// object and not at the declared type. A name that cannot be demangled is returned in its raw
// form, so the comparison fails with something to read.
std::string ClassName(const cQvl_Tool& t) {
    int status = 0;
    char* d = abi::__cxa_demangle(typeid(t).name(), nullptr, nullptr, &status);
    std::string s = status == 0 ? d : typeid(t).name();
    // The demangler returns a malloc buffer that the caller must free, after the copy into s. On
    // failure it returns null, which free accepts.
    std::free(d);
    return s;
}

// The uses bytes that are 1, as the table spells them.
std::string Uses(const cQvl_Tool& t) {
    // The order of this list fixes the order of the words in Row::uses; moving an entry means
    // rewriting the rows.
    const std::pair<uint8_t, const char*> bytes[] = {
        {t.usesHighlight, "H"}, {t.usesPaint, "P"},        {t.usesInnerEdge, "I"},
        {t.usesOuterEdge, "O"}, {t.usesFlow, "F"},         {t.usesTolerance, "T"},
        {t.usesStrength, "St"}, {t.usesSize, "Sz"},        {t.usesSoftness, "So"},
        {t.usesDrawMode, "D"},  {t.usesSelectionMode, "S"}};
    std::string s;
    for (auto [on, word] : bytes) {
        // The bytes serve as booleans, so a 2 is reported by name here even though it would still
        // add its word below.
        EXPECT_LE(on, 1) << t.name << " " << word;
        if (on) s += (s.empty() ? "" : " ") + std::string(word);
    }
    return s;
}

// Builds the string that Row::flags is compared with. Most words appear only when their byte is
// set, while the preview kind is always written, so the result is never empty.
std::string Flags(const cQvl_Tool& t) {
    std::ostringstream s;
    auto put = [&](uint8_t on, const char* word) {
        EXPECT_LE(on, 1) << t.name << " " << word;
        // tellp is 0 until something has been written, so the first word gets no leading space.
        if (on) s << (s.tellp() ? " " : "") << word;
    };
    put(t.continuesFreehand, "cf");
    put(t.interpolated, "in");
    put(t.noSmoothing, "ns");
    put(t.releaseAddsAnchor, "ra");
    put(t.targetsSelection, "ts");
    // Written as a number because previewKind has more than two values. The cast matters: a
    // byte-sized integer would otherwise be streamed as a character.
    s << (s.tellp() ? " " : "") << "pv" << int(t.previewKind);
    put(t.halfPixelEdge, "hp");
    put(t.pointPerEvent, "pe");
    // These two fields exist only in the brush tip class, so for shapes, fills and fetchers the
    // cast gives null and neither word can appear.
    if (auto* tip = dynamic_cast<const cQvl_ToolFreehandTip*>(&t)) {
        put(tip->usesShadeMap, "sm");
        put(tip->carriesPaint, "cp");
    }
    return s.str();
}

// The fixture's box already has a list; this one is the painting application's own.
class FreshCatalog : public ::testing::Test {
protected:
    cKiv_ToolBox* box = nullptr;
    void SetUp() override {
        // The handle table has to be ready before Init, since the box keeps its tool list in a
        // handle.
        KivHandle_InitTable();
        box = new cKiv_ToolBox;
        box->Init();
    }
    void TearDown() override {
        // The box is let go while the handles it refers to still exist; only then is the whole
        // table freed.
        cKiv_ToolBox::ResetForTests();
        KivHandle_FreeAll();
    }
};

TEST_F(FreshCatalog, EveryRowAsTheCatalogueGivesIt) {
    ASSERT_EQ(box->CountTools(), kQvlCatalogToolCount);
    std::set<QvlToolId> ids;
    for (int32_t i = 0; i < kQvlCatalogToolCount; ++i) {
        const Row& r = kRows[i];
        const cQvl_Tool* t = box->ToolAt(i);
        // An assertion that stops the test, because every check below reads through t.
        ASSERT_NE(t, nullptr) << i;
        SCOPED_TRACE(r.name);
        EXPECT_EQ(t->id, r.id);
        EXPECT_STREQ(t->name, r.name);
        EXPECT_EQ(ClassName(*t), r.cls);
        ASSERT_NE(t->kindChain, nullptr);
        EXPECT_EQ(t->kindChain->kind, r.kind);
        EXPECT_EQ(t->anchorsNeeded, r.anchors);
        EXPECT_EQ(t->blendMode, r.blend);
        EXPECT_EQ(Uses(*t), r.uses);
        EXPECT_EQ(Flags(*t), r.flags);
        EXPECT_EQ(t->complementId, r.complement);
        ids.insert(t->id);
    }
    // Ids 1 to 54 once each, then the end mark; the list is sized for exactly that.
    EXPECT_EQ(ids.size(), size_t(kQvlCatalogToolCount));
    // With as many different ids as there are tools, a lowest of 1 and a highest of 54 leave no
    // room for a gap, and a repeated id would have made the set smaller.
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 54);
    // The pointers occupy indexes 0 to 53 and the null sits at 54, so the handle must hold 55
    // pointers.
    EXPECT_EQ(KivHandle_Ptr<cQvl_Tool*>(box->toolList)[kQvlCatalogToolCount], nullptr);
    EXPECT_EQ(KivHandle_GetSize(box->toolList), (kQvlCatalogToolCount + 1) * sizeof(cQvl_Tool*));
    // The first index below the range and the first above it both give null instead of a tool.
    EXPECT_EQ(QvlToolCatalog_Make(-1), nullptr);
    EXPECT_EQ(QvlToolCatalog_Make(kQvlCatalogToolCount), nullptr);
}

// IsKind has to find a kind anywhere along a tool's chain, not just at its head, and must answer
// false for a kind that the chain lacks.
TEST_F(FreshCatalog, KindChainsReachTheRoot) {
    for (int32_t i = 0; i < kQvlCatalogToolCount; ++i) {
        const cQvl_Tool* t = box->ToolAt(i);
        EXPECT_TRUE(t->IsKind(kQvlKindTool)) << t->name;
        // No tool of the catalogue may have 4 in its chain, so this catches an IsKind that says
        // yes too easily.
        EXPECT_FALSE(t->IsKind(4)) << t->name;
        // A brush tip must also count as freehand through a later link. As the results are
        // compared for equality, a shape or fill that claimed to be freehand would fail too.
        const bool tip = t->kindChain->kind == kQvlKindFreehandTip;
        EXPECT_EQ(t->IsKind(kQvlKindFreehand), tip || t->kindChain->kind == kQvlKindFreehand)
            << t->name;
        // Painting fills and magic wands have different head kinds but must share the fill base,
        // and nothing else may reach it.
        const bool fill =
            t->kindChain->kind == kQvlKindFill || t->kindChain->kind == kQvlKindSelectionFill;
        EXPECT_EQ(t->IsKind(kQvlKindFillBase), fill) << t->name;
    }
}

TEST_F(FreshCatalog, LookUpsComplementsAndStartingTools) {
    // 0 and 55 lie just outside the ids in use. Each missing id falls back to the first tool of
    // the list, so FindTool gives a usable tool and not null.
    for (QvlToolId missing : {0, 55, -1, 1000})
        EXPECT_STREQ(box->FindTool(missing)->name, "Pen") << missing;
    // Follows the complement column from the Pen: 1 leads to 2, 2 to 53 and 53 to 51. From there
    // 51 and 52 point at each other, so a chain of complements has no end and a walk along it
    // needs its own limit.
    const char* chain[] = {"Pen", "Eraser", "Pan Pic In Viewer", "Pick Up Layer Color"};
    const cQvl_Tool* t = box->FindTool(1);
    for (const char* want : chain) {
        EXPECT_STREQ(t->name, want);
        t = t->FindComplementTool();
    }
    EXPECT_STREQ(box->primaryTool->name, "Oil Paint");
    EXPECT_STREQ(box->secondaryTool->name, "2-Color Pen");
    // Button 1 must resolve to the same object that the look-up by id gives, which ties the
    // starting tool to the catalogue's constant.
    QvlResolvedSettings s;
    box->ResolveSettings(1, &s);
    EXPECT_EQ(s.tool, box->FindTool(kQvlCatalogPrimaryId));
    EXPECT_EQ(Uses(*s.tool), "P St Sz So D");
    // Made once: a second Init keeps the same tools.
    cQvl_Tool* first = box->ToolAt(0);
    box->Init();
    EXPECT_EQ(box->CountTools(), kQvlCatalogToolCount);
    EXPECT_EQ(box->ToolAt(0), first);
}

// Checks constructor values that the rows do not hold. The casts also prove the inheritance: all
// five smearing tools derive from cQvl_Tool_Smear, and all six dodge and burn tools from one
// adjuster class.
TEST_F(FreshCatalog, ClassFieldsOfTheFamilies) {
    struct Persist {
        QvlToolId id;
        float persistence;
    } smears[] = {{11, 0.75f}, {12, 0.25f}, {13, 0.7f}, {14, 0.8f}, {15, 0.4f}};
    for (auto [id, p] : smears) {
        auto* s = dynamic_cast<cQvl_Tool_Smear*>(box->FindTool(id));
        ASSERT_NE(s, nullptr) << id;
        EXPECT_FLOAT_EQ(s->pickUpPersistence, p) << id;
    }
    auto* pastel = dynamic_cast<cQvl_Tool_Pastel*>(box->FindTool(15));
    ASSERT_NE(pastel, nullptr);
    EXPECT_EQ(pastel->grainRate, 800000);
    EXPECT_FLOAT_EQ(pastel->grainDepth, 0.5f);
    // Dodge and burn for the same tones must have the same band: 23 pairs with 26, 24 with 27 and
    // 25 with 28, just as their complement ids do.
    struct Band {
        QvlToolId id;
        float centre, halfWidth;
    } bands[] = {{23, 1.25f, 1.25f}, {26, 1.25f, 1.25f}, {24, 3.0f, 1.5f},
                 {27, 3.0f, 1.5f},   {25, 0.0f, 0.8f},   {28, 0.0f, 0.8f}};
    for (auto [id, centre, half] : bands) {
        auto* a = dynamic_cast<cQvl_ToolRgbSumSelectiveAdjuster*>(box->FindTool(id));
        ASSERT_NE(a, nullptr) << id;
        EXPECT_FLOAT_EQ(a->bandCentre, centre) << id;
        EXPECT_FLOAT_EQ(a->bandHalfWidth, half) << id;
        // Compares function addresses, so all six tools must share this one weight function and
        // not merely similar ones.
        EXPECT_EQ(a->weightFn, &QvlTool_RgbSumBandWeight) << id;
    }
}

TEST_F(FreshCatalog, WhatTheSettingsPanelOffers) {
    // The two pixel tools offer neither a size nor a softness, so a panel that goes by these bytes
    // has nothing to show for them.
    for (QvlToolId id : {9, 10}) {
        EXPECT_FALSE(box->FindTool(id)->usesSize) << id;
        EXPECT_FALSE(box->FindTool(id)->usesSoftness) << id;
    }
    // Collects the freehand tools and brush tips that take no paint colour. The limit on the kind
    // keeps out the selection tools, which use no paint either but are not in the expected list.
    // Being a set, it ignores the order of the tools.
    std::set<std::string> noPaint;
    for (int32_t i = 0; i < box->CountTools(); ++i)
        if (const cQvl_Tool* t = box->ToolAt(i); !t->usesPaint && t->kindChain->kind <= 3)
            noPaint.insert(t->name);
    const std::set<std::string> want = {
        "Lighten",     "Darken", "Sharpen", "Eraser",          "Pixel Eraser",
        "Clone",       "Smear",  "Smudge",  "Eraser Airbrush", "Pan Pic In Viewer",
        "Scroll Layer"};
    EXPECT_EQ(noPaint, want);
    // The draw mode byte is off for both airbrushes; AirbrushesPaintFreehandInLineMode shows what
    // that means for a stroke.
    for (QvlToolId id : {16, 17}) {
        EXPECT_TRUE(box->FindTool(id)->usesFlow) << id;
        EXPECT_FALSE(box->FindTool(id)->usesDrawMode) << id;
    }
}

// A stroke of every tool through the tool box, on a picture with a transparent corner.
class EveryToolStroke : public qvltooltest::ToolBoxTest {
protected:
    // Must equal the size of the fixture's picture, because the raw pixel and selection buffers
    // are indexed and copied with these numbers.
    static constexpr int32_t kW = 64, kH = 48;

    void SetUp() override {
        ToolBoxTest::SetUp();
        // The base SetUp comes first for the picture and the handles; its box is then replaced, so
        // the new one fills its list from the catalogue.
        cKiv_ToolBox::ResetForTests(); // the catalogue in place of the fixture's tool
        // The base class's pointer belongs to the replaced set-up, so it is cleared rather than
        // left for a test to use by mistake.
        tip = nullptr;
        box = new cKiv_ToolBox;
        box->size.primary = 9;
        box->Init();
        QvlToolBox_RegisterServices();
        c_QvlLayer* layer = Layer();
        layer->Pack(false);
        auto* px = KivHandle_Ptr<QvlRgbaPixel>(layer->pixels);
        // Columns 45 to 63 of rows 31 to 47 are fully transparent. Elsewhere red rises with x and
        // blue repeats every 8 rows from 0 to 1.75, so rows where y % 8 is 5 or more hold values
        // above 1 and the tools also meet colours beyond the usual range.
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                px[y * kW + x] = x > 44 && y > 30
                                     ? QvlRgbaPixel{0, 0, 0, 0}
                                     : QvlRgbaPixel{float(x) / kW, 0.4f, float(y % 8) / 4, 1};
        // The pixels were written directly into the buffer, so the blank mark and the backup have
        // to be brought into line with them by hand.
        layer->SetBlank(false);
        layer->DropBackup();
    }
    // Returns a copy, four floats per pixel, so a snapshot keeps its values while later strokes
    // and undo steps change the layer.
    std::vector<float> Pixels() {
        const float* p = KivHandle_Ptr<float>(Layer()->pixels);
        return std::vector<float>(p, p + size_t(kW) * kH * 4);
    }
    // Nothing selected reads as 1.0, with or without a selection layer.
    std::vector<float> Selection() {
        // Three cases: no layer reads as 1.0, a layer without a pixel buffer as its background
        // value, and otherwise the buffer is copied, one float per pixel. Snapshots can thus be
        // compared even if a selection tool creates the layer between them.
        const c_QvlLayer* s = pic->selectionLayer;
        const float* p = s ? KivHandle_Ptr<float>(s->pixels) : nullptr;
        if (!p) return std::vector<float>(size_t(kW) * kH, s ? s->background : 1.0f);
        return std::vector<float>(p, p + size_t(kW) * kH);
    }
    // A drag from inside across the right and bottom edges.
    void Stroke() {
        double t = 0;
        Press(40, 10, t);
        // Sixteen moves of 2 across and 1.4 down, from (42, 11.4) to (72, 32.4), with the clock
        // going on by 0.016 each time. The path passes x = 64, the picture's right edge, at y =
        // 26.8.
        for (float x = 42; x <= 72; x += 2) Drag(x, 10 + (x - 40) * 0.7f, t += 0.016);
        Release(72, 32, t + 0.016);
    }
};

// Infinities fail as well as NaN. Comparing snapshots would not replace this, since a bitwise
// comparison accepts the same NaN on both sides.
bool AllFinite(const std::vector<float>& v) {
    for (float f : v)
        if (!std::isfinite(f)) return false;
    return true;
}

struct StrokeCase {
    // Also becomes the last part of the test's name, where GoogleTest allows only letters, digits
    // and underscores.
    const char* what;
    int32_t wrap;
    // The first number goes into both the flow and the tolerance; a tool that uses neither is
    // unaffected by it.
    int32_t flowAndTolerance, strength; // as typed into the panel's fields
};

class EveryToolStrokeCase : public EveryToolStroke,
                            public ::testing::WithParamInterface<StrokeCase> {};

// Runs the whole catalogue in one test on one picture. Each pass takes its stroke back at the end,
// so a failing undo can also make the tools after it fail; read the first reported tool first.
TEST_P(EveryToolStrokeCase, NoNaNOneUndoStepAndUndoRedoBitForBit) {
    const StrokeCase& c = GetParam();
    // These tools leave the pixels alone and so must record nothing. Scroll Layer is not among
    // them: it changes the layer and needs its step.
    const std::set<QvlToolId> noStep = {51, 52, 53}; // the two fetchers and Pan
    pic->repeatX = pic->repeatY = c.wrap;
    box->flow.primary = box->tolerance.primary = c.flowAndTolerance;
    box->strength.primary = c.strength;
    for (int32_t i = 0; i < kQvlCatalogToolCount; ++i) {
        cQvl_Tool* tool = box->ToolAt(i);
        SCOPED_TRACE(tool->name);
        box->primaryTool = tool;
        const float paint[3] = {0.9f, 0.3f, 0.1f};
        // Set again on every pass, so that no tool paints with a colour left by an earlier one.
        std::memcpy(box->paint.primary, paint, sizeof paint);
        // Counted afresh for each tool, because only the difference made by this stroke matters.
        const int32_t steps = pic->undo->UndoCount();
        const std::vector<float> before = Pixels(), selBefore = Selection();
        Stroke();
        const std::vector<float> after = Pixels(), selAfter = Selection();
        EXPECT_TRUE(AllFinite(after));
        EXPECT_TRUE(AllFinite(selAfter));
        EXPECT_TRUE(AllFinite({box->paint.primary, box->paint.primary + 3}));
        // Coverage left in the work map would leak into the next tool's stroke.
        EXPECT_TRUE(WorkMapClear());
        const bool step = !noStep.count(tool->id);
        // The step is expected even at strength 0, where a stroke may leave every pixel as it was.
        EXPECT_EQ(pic->undo->UndoCount(), steps + (step ? 1 : 0));
        // There is no step of this stroke to take back, so the undo checks are skipped and the
        // unchanged pixels are the whole test.
        if (!step) {
            EXPECT_EQ(after, before);
            continue;
        }
        // 0 undoes and 1 redoes. The pixels are compared as bytes, 4 to a float, which also tells
        // -0.0 from 0.0; the selection is compared by value.
        pic->undo->UndoRedo(0);
        EXPECT_EQ(std::memcmp(Pixels().data(), before.data(), before.size() * 4), 0);
        EXPECT_EQ(Selection(), selBefore);
        pic->undo->UndoRedo(1);
        EXPECT_EQ(std::memcmp(Pixels().data(), after.data(), after.size() * 4), 0);
        EXPECT_EQ(Selection(), selAfter);
        pic->undo->UndoRedo(0); // every tool starts from the same picture
    }
}

// Four settings with 54 tools each make 216 strokes. The two cases with a 0 cover the low end of
// flow, tolerance and strength.
INSTANTIATE_TEST_SUITE_P(Pictures, EveryToolStrokeCase,
                         ::testing::Values(StrokeCase{"plain", 0, 30, 100},
                                           StrokeCase{"wrapping", 1, 30, 100},
                                           StrokeCase{"wrapping_flow_and_tolerance_0", 1, 0, 100},
                                           StrokeCase{"plain_strength_0", 0, 30, 0}),
                         [](const auto& p) { return std::string(p.param.what); });

// The airbrushes ignore the button's Line mode: the stroke follows the pointer round the
// corner instead of cutting straight across.
TEST_F(EveryToolStroke, AirbrushesPaintFreehandInLineMode) {
    box->drawMode.primary = 1;
    // A small tip keeps the two possible paths apart: (20, 20) lies 10 pixels from either leg of
    // the corner, and (30, 10) about 14 from the straight diagonal.
    box->size.primary = 5;
    // The Pen obeys the draw mode and serves as the counterpart; without it, a box that ignored
    // Line mode altogether would pass.
    for (QvlToolId id : {16, 17, 1}) {
        box->primaryTool = box->FindTool(id);
        const std::vector<float> before = Pixels();
        double t = 0;
        Press(10, 10, t);
        for (float x = 12; x <= 30; x += 2) Drag(x, 10, t += 0.02);
        for (float y = 12; y <= 30; y += 2) Drag(30, y, t += 0.02);
        Release(30, 30, t + 0.02);
        const std::vector<float> after = Pixels();
        auto changed = [&](int32_t x, int32_t y) {
            // Each pixel is four floats, so the index is multiplied by 4 and 16 bytes are
            // compared: a change in any one channel counts.
            const size_t k = (size_t(y) * kW + x) * 4;
            return std::memcmp(&after[k], &before[k], 16) != 0;
        };
        const bool freehand = id != 1; // the Pen draws the straight line
        // The corner pixel and the middle of the diagonal must give opposite answers, so a stroke
        // that painted both or neither fails for every tool.
        EXPECT_EQ(changed(30, 10), freehand) << id;
        EXPECT_EQ(changed(20, 20), !freehand) << id;
        // Takes the stroke back so that the next tool's marks are not mixed with this one's.
        pic->undo->UndoRedo(0);
    }
}

} // namespace
