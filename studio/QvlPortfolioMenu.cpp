// The Portfolio menu: the neighbours, the last viewed and the source picture, bookmarks
// (listed after the marker) and, at level 1, every picture. Both lists are rebuilt every
// frame while the menu is open, into buffers of their own: the refresh allocates nothing.
#include "studio/QvlMenuActions.h"
#include "studio/QvlMenuLists.h"
#include "studio/QvlMenuSections.h"
#include "studio/QvlPortfolioPanel.h"

#include "foundation/KivStr.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "ui/KivTextDisplay.h"

#include <array>
#include <cstring>

namespace kiv::tool::qvl {

// Serves both levels of the Portfolio menu from one list class. The constructor lays out the fixed
// items of level 0 and tags them; Refresh finds them by tag, updates their state, cuts off the old
// bookmarks and appends the current ones. Level 1 is emptied and refilled instead. Items carry
// picture ids, while the shown names live in static buffers that each refresh overwrites.
char QvlAllPicturesLabel[18] = "All 9999 Pictures";
// The count the label was last written for. Starting at 0 makes the first refresh that finds
// pictures write the label.
int32_t QvlAllPicturesCount = 0;

void QvlWriteAllPicturesLabel(int32_t count) {
    // Skips "All ", which stays in place; only the rest is rewritten. One picture gives "All
    // Pictures", twelve give "All 12 Pictures".
    char* text = QvlAllPicturesLabel + 4;
    if (count == 1) {
        std::memcpy(text, "Pictures", 9);
        return;
    }
    char digits[12];
    KivStr_FormatUnsigned(digits, sizeof digits, uint32_t(count < 0 ? 0 : count));
    digits[4] = 0; // as many digits as the label has room for
    const size_t n = std::strlen(digits);
    std::memcpy(text, digits, n);
    // The 10 bytes include the terminator, so a shorter label also ends correctly over a longer
    // one.
    std::memcpy(text + n, " Pictures", 10); // at most 4 + 4 + 10 bytes
}

namespace {

using kiv::ui::MenuList;

// Items may share a tag, so code that updates them has to step on with FindNext. For the source
// tag the order of adding matters too: the select item comes first, the go-to item second.
enum PortfolioTag : int32_t {
    kTagLastViewed = 1,
    kTagSource = 2,
    kTagNeighbours = 3,
    kTagBookmark = 4,
    kTagMarker = 5,
};

using NameBuffer = std::array<char, kQvlPicNameLength + 1>;
// The disarmed names each level shows, and the source picture's name (the help of its item).
std::array<std::array<NameBuffer, MenuList::kCapacity>, 2> gNames;
// Kept apart from `gNames`, whose slots AddPictures refills from the first one later in the same
// refresh.
NameBuffer gSourceName;

// Names come from files and typing: mark-up in them shows as text.
const char* Disarmed(const c_QvlPic* pic, NameBuffer* out) {
    std::strncpy(out->data(), pic->GetName(), out->size() - 1);
    // strncpy writes no terminator when the name fills the space, and the disarming below needs
    // one. It works on this copy, so the picture keeps its real name.
    out->back() = 0;
    KivText_DisarmMarkup(out->data());
    return out->data();
}

void BuildTop(MenuList* list) {
    list->SetTitle("Portfolio");
    list->AddSubmenu(QvlAllPicturesLabel,
                     "View (and select from) a list of all the pictures in the portfolio.",
                     PortfolioMenuList::Create, 1, 0);
    list->AddSeparator(0);
    list->AddAction("Previous Pic", "Go to the previous picture in the portfolio.", kTagNeighbours,
                    QvlGoToNeighbourPic, -1, 0);
    list->AddAction("Next Pic", "Go to the next picture in the portfolio.", kTagNeighbours,
                    QvlGoToNeighbourPic, 1, 0);
    list->AddAction("Last Viewed Pic", "Go to the last picture you viewed or worked on.",
                    kTagLastViewed, QvlGoToLastPic, 0, 0);
    list->AddSeparator(0);
    list->AddAction("Select Source Pic",
                    "Select the currently viewed picture\ras the new source picture,\rwhich may "
                    "be used (optionally)\rby some operations/effects/etc.",
                    kTagSource, QvlBookmark, 0, 0);
    // Label and help are null here because RefreshSource supplies them, depending on whether a
    // source exists.
    list->AddAction(nullptr, nullptr, kTagSource, QvlGoToPicture, 0, 0);
    list->AddSeparator(0);
    list->AddAction("Bookmark Current Pic",
                    "Add the current picture\rto the list of bookmarks below.", kTagBookmark,
                    QvlSetBookmarkFlagAction, 1, 0);
    list->AddAction("Unbookmark Current Pic",
                    "Remove the current picture\rfrom the list of bookmarks below.", kTagBookmark,
                    QvlSetBookmarkFlagAction, 0, 0);
    // Has to stay last: RefreshTop removes everything behind the marker.
    list->AddMarker(kTagMarker);
}

void RefreshSource(MenuList* list, const c_QvlPortfolio* p, const c_QvlPic* current) {
    if (!list->FindFirst(kTagSource)) return;
    // An id of 0 means no source was chosen. An id whose picture is no longer found also gives
    // null and is shown the same way.
    const c_QvlPic* source = p->sourcePicId ? p->FindPic(p->sourcePicId) : nullptr;
    list->SetEnabled(source != current);
    if (!list->FindNext(kTagSource)) return;
    if (!source) {
        list->SetLabel("Go To Source Pic");
        list->SetHelp("No source pic selected.");
        // Clears the id left by an earlier refresh.
        list->SetArg(0);
        list->SetEnabled(0);
        return;
    }
    // The picture travels as its unique id: it may be gone by the time the job runs.
    list->SetHelp(Disarmed(source, &gSourceName));
    list->SetArg(source->uniqueId);
    list->SetLabel(source == current ? "This pic is selected." : "Go To Source Pic");
    list->SetEnabled(source != current);
}

void RefreshTop(MenuList* list, const c_QvlPortfolio* p, const c_QvlPic* current, int32_t n) {
    for (int32_t t = list->FindFirst(kTagNeighbours); t; t = list->FindNext(kTagNeighbours))
        list->SetEnabled(n > 1);
    if (list->FindFirst(kTagLastViewed)) list->SetEnabled(p->lastViewedId != 0);
    RefreshSource(list, p, current);
    // The argument tells the two items apart: 1 adds a bookmark, 0 removes it. For a bookmarked
    // picture only the item with 0 is enabled, for another only the one with 1, and without a
    // current picture neither.
    for (int32_t t = list->FindFirst(kTagBookmark); t; t = list->FindNext(kTagBookmark))
        list->SetEnabled(current && current->IsBookmarked() == (list->GetArg() == 0));
    // Without this cut, each refresh would append the bookmarks again behind those of the last
    // one.
    if (list->FindFirst(kTagMarker)) list->TruncateAfterCurrent();
}

void AddPictures(MenuList* list, const c_QvlPortfolio* p, const c_QvlPic* current, int32_t n,
                 bool all) {
    auto& names = gNames[all ? 1 : 0];
    size_t used = 0;
    int32_t walked = 0;
    // Counting the steps bounds the walk by the portfolio's own count, skipped pictures included.
    for (const c_QvlPic* pic = p->firstPic; pic && walked < n; pic = pic->nextPic, ++walked) {
        if (!all && !pic->IsBookmarked()) continue;
        // Stops quietly when the list or the name buffers are full; further pictures are not
        // listed.
        if (list->GetCount() >= MenuList::kCapacity || used >= names.size()) break;
        list->AddItem(Disarmed(pic, &names[used++]), "Go to this picture.", QvlGoToPicture,
                      pic->uniqueId, 0, 0, pic == current, 0, 1);
    }
}

} // namespace

PortfolioMenuList::PortfolioMenuList(intptr_t level) : MenuList(level) {
    if (level == 0) BuildTop(this);
    // Only the title is set here; the pictures arrive with the first Refresh.
    if (level == 1) SetTitle(QvlAllPicturesLabel);
}

MenuList* PortfolioMenuList::Create(intptr_t level) {
    return QvlMakeMenu<PortfolioMenuList>(level);
}

void PortfolioMenuList::Refresh(intptr_t level) {
    const c_QvlPortfolio* p = c_QvlPortfolio::Get();
    const int32_t n = p ? p->CountPics() : 0;
    // Also covers a missing portfolio, whose count is 0, so `p` is not null below. The items stay
    // as they were.
    if (n <= 0) return;
    if (n != QvlAllPicturesCount) {
        QvlAllPicturesCount = n;
        QvlWriteAllPicturesLabel(n);
    }
    const c_QvlPic* current = p->GetCurrentPic();
    if (level == 0) {
        RefreshTop(this, p, current, n);
    } else if (level == 1) {
        Clear();
    } else {
        return;
    }
    AddPictures(this, p, current, n, level == 1);
}

} // namespace kiv::tool::qvl

void QvlSetBookmarkFlagAction(cKiv_Window*, KivMouseZone* zone) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    // Both menu items share this action; their argument, 1 or 0, becomes the new state.
    if (pic && zone) pic->SetBookmarked(zone->intArg != 0);
}
