/*
 * Draws the portfolio panel and its picture list, and carries out the clicks on both. The draw
 * function turns the portfolio's state into buttons whose zones carry numbers for the callbacks. A
 * callback that changes the picture hands a job to Queue; the job looks the portfolio up again
 * when it runs, changes the selection and asks for a view rebuild through AfterChange. The list
 * builder fills two file-level vectors that the menu table points into, so names and entries are
 * always rebuilt together.
 */
#include "studio/QvlPortfolioPanel.h"

#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "studio/QvlViewRebuild.h"
#include "ui/KivDesktop.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivTextDisplay.h"
#include "ui/KivWindow.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kLoadingMessage = 1;
constexpr int32_t kListEntryId = 50;

// The longest possible text, with an eleven-character negative number, takes 44 characters and the
// terminator, so it fits.
char gCountText[48] = "The portfolio contains 9999 pictures.";

// The list's labels, disarmed copies of the names, and its table; rebuilt every frame the
// menu is open.
std::vector<std::array<char, kQvlPicNameLength + 1>> gListNames;
// Starts with the end entry alone, so QvlPictureListTable gives a valid empty table before the
// first build.
std::vector<KivMenuEntry> gListEntries{{-1, 0, 0, nullptr, nullptr, nullptr, 0, nullptr}};

c_QvlPortfolio* Portfolio() {
    return c_QvlPortfolio::Get();
}

// Gives 0 both without a portfolio and without a current picture, so callers need to test only the
// id.
int32_t CurrentId(const c_QvlPortfolio* p) {
    return p && p->currentPic ? p->currentPic->uniqueId : 0;
}

// The bookmark, when it names a picture other than the current one.
bool BookmarkElsewhere(const c_QvlPortfolio* p) {
    return p->sourcePicId != 0 && p->sourcePicId != CurrentId(p);
}

void AfterChange() {
    QvlRequestViewRebuild();
}

// The jobs run on the frame after the loading message; each carries its argument in the
// value, so nothing depends on the clicked zone still being there.
void NeighbourJob(cKiv_Window*, KivMouseZone*, intptr_t direction) {
    c_QvlPortfolio* p = Portfolio();
    if (!p) return;
    if (direction < 0)
        p->SelectPrevPic();
    else
        p->SelectNextPic();
    AfterChange();
}

void LastJob(cKiv_Window*, KivMouseZone*, intptr_t) {
    c_QvlPortfolio* p = Portfolio();
    // lastViewedId is read when the job runs, not at the click, so it is tested again here.
    if (!p || !p->lastViewedId) return;
    p->SelectPicById(p->lastViewedId);
    AfterChange();
}

void BookmarkJob(cKiv_Window*, KivMouseZone*, intptr_t) {
    c_QvlPortfolio* p = Portfolio();
    if (!p || !BookmarkElsewhere(p)) return;
    p->SelectPicById(p->sourcePicId);
    AfterChange();
}

void PictureJob(cKiv_Window* window, KivMouseZone*, intptr_t uniqueId) {
    c_QvlPortfolio* p = Portfolio();
    if (!p) return;
    p->SelectPicById(int32_t(uniqueId));
    AfterChange();
    if (window) window->Close();
}

// Without a desktop the job is dropped and nothing changes.
void Queue(KivBusyJob job, cKiv_Window* window, intptr_t value) {
    if (gKiv_Desktop) gKiv_Desktop->RunWithBusyMessage(job, window, value, kLoadingMessage);
}

} // namespace

const char* QvlPortfolioCountText(int32_t count) {
    std::snprintf(gCountText, sizeof gCountText, "The portfolio contains %d %s", count,
                  count == 1 ? "picture." : "pictures.");
    return gCountText;
}

const KivMenuEntry* QvlPictureListTable() {
    return gListEntries.data();
}

void QvlDrawPortfolioPanel(cKiv_Window* window) {
    cKiv_InterfaceGadget* g = window ? window->GetGadget() : nullptr;
    c_QvlPortfolio* p = Portfolio();
    if (!g) return;
    // A missing portfolio counts as 0 pictures, which ends in the loading text below.
    const int32_t n = p ? p->CountPics() : 0;
    const int32_t current = CurrentId(p);
    g->SetRow(1);
    if (n > 1) {
        g->AllocateFraction(0, 0.52f);
        g->AddPlainButton(0, -1, "<---", "Go to the previous picture in the portfolio.",
                          QvlGoToNeighbourPic, -1);
        g->AddPlainButton(0, 1, "--->", "Go to the next picture in the portfolio.",
                          QvlGoToNeighbourPic, 1);
    }
    g->ResetRow();
    if (p) {
        g->AllocateFraction(0, 0.52f);
        g->AllocateMiddleThird();
        if (p->lastViewedId)
            g->AddPlainButton(0, -1, "Last", "Go to the last picture you viewed or worked on.",
                              QvlGoToLastPic, 0);
        if (BookmarkElsewhere(p))
            g->AddPlainButton(0, 0, "-> B", "Go to the bookmarked picture.", QvlBookmark, 1);
        // Left out when the current picture already is the bookmark or when there is no current
        // picture.
        if (current && p->sourcePicId != current)
            g->AddPlainButton(0, 1, "B =", "Bookmark the current picture.", QvlBookmark, 0);
    }
    g->NextRow(1);
    g->DrawTextBlock(0, 1, 0, 0, n < 1 ? "The portfolio is loading." : QvlPortfolioCountText(n), 1,
                     0xF0F0F0, 0, 0, 1);
    if (n > 1) {
        g->SetRow(-1);
        // The zone's integer argument carries the builder and its pointer argument the title; the
        // cast is there because that pointer is not const.
        g->AddButton(0, 0, "List All Pictures",
                     "View (and select from) a list of all the pictures in the portfolio.",
                     cKiv_Window_Lite::OpenEntriesFromZone, intptr_t(QvlBuildPictureList),
                     const_cast<char*>("Pictures In The Portfolio"));
    }
}

void QvlBuildPictureList(cKiv_Window* window) {
    const c_QvlPortfolio* p = Portfolio();
    const int32_t current = CurrentId(p);
    gListNames.clear();
    gListEntries.clear();
    // Two passes: growing gListNames can move the characters stored inside it, so the entries take
    // their pointers only after the last name has been added.
    for (const c_QvlPic* pic = p ? p->firstPic : nullptr; pic; pic = pic->nextPic) {
        auto& name = gListNames.emplace_back();
        std::strncpy(name.data(), pic->GetName(), name.size() - 1);
        name.back() = 0;
        // Names come from files and typing: mark-up in them shows as text.
        KivText_DisarmMarkup(name.data());
    }
    size_t i = 0;
    for (const c_QvlPic* pic = p ? p->firstPic : nullptr; pic; pic = pic->nextPic, ++i) {
        // The entries share one id; the picture's unique id in the value tells QvlGoToPicture
        // which one was clicked.
        gListEntries.push_back({kListEntryId, 3, pic->uniqueId == current ? 1 : 0,
                                gListNames[i].data(), "Click to go to this picture.",
                                QvlGoToPicture, pic->uniqueId, nullptr});
    }
    // The end entry is added even when there are no pictures, so the table can be walked in any
    // case.
    gListEntries.push_back({-1, 0, 0, nullptr, nullptr, nullptr, 0, nullptr});
    if (window && window->IsMenuWindow())
        static_cast<cKiv_Window_Lite*>(window)->SetEntries(gListEntries.data(), nullptr, nullptr);
}

void QvlGoToNeighbourPic(cKiv_Window* window, KivMouseZone* zone) {
    // Only a negative argument means previous; a missing zone goes to the next picture.
    Queue(NeighbourJob, window, zone && zone->intArg < 0 ? -1 : 1);
}

void QvlGoToLastPic(cKiv_Window* window, KivMouseZone*) {
    Queue(LastJob, window, 0);
}

void QvlBookmark(cKiv_Window* window, KivMouseZone* zone) {
    // Only 1 goes to the bookmark; other values, and a missing zone, set it.
    if (zone && zone->intArg == 1) {
        Queue(BookmarkJob, window, 1);
        return;
    }
    c_QvlPortfolio* p = Portfolio();
    // A nonzero id also proves that p is not null.
    if (const int32_t id = CurrentId(p)) p->sourcePicId = id;
}

void QvlGoToPicture(cKiv_Window* window, KivMouseZone* zone) {
    if (zone) Queue(PictureJob, window, zone->intArg);
}
