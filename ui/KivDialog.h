// The message box and the value dialog: transient windows in front of everything below the
// overlays (layer 500000). The desktop deletes both at the end of their closing.
//
// The message box fits itself to its mark-up text and the screen and closes on a click, on
// Return, space, keypad Enter or Escape, or when a newer interactive window covers it. The
// dialog draws a caller's content callback, which is also its identity, flips in and out,
// and can keep a snapshot of the block it edits to write back when it is cancelled.
#pragma once

#include "foundation/KivHandle.h"
#include "ui/KivWindow.h"

#include <cstdint>
#include <string>

class cKiv_InterfaceGadget;
class cKiv_InterfaceShape;
class cKiv_SimpleButton;
class cKiv_TextDisplay;

class cKiv_Window_Info : public cKiv_Window {
public:
    explicit cKiv_Window_Info(cKiv_Desktop* desktop);
    ~cKiv_Window_Info() override;

    // A box on the global desktop; with `atPress` set, at the desktop's last press position.
    static cKiv_Window_Info* Open(const char* text, int32_t atPress);
    // A box in front of the last window below the overlays counted from `caller`, at the last
    // press position.
    static cKiv_Window_Info* OpenAfter(cKiv_Window* caller);
    // Zone callback: OpenAfter with the zone's int argument as the text.
    static void OpenFromZone(cKiv_Window* window, KivMouseZone* zone);
    // Zone callback (also the menus' Close button): closes the window.
    static void OnClick(cKiv_Window* window, KivMouseZone* zone);
    static int32_t OnKey(cKiv_Window* window, cKiv_Keyboard* keyboard);
    static void Draw(cKiv_Window* window);

    // The box keeps a copy of its text, freed with it: a caller's text may go at once.
    void SetText(const char* text);
    const char* GetText() const { return hasText_ ? text_.c_str() : nullptr; }
    // The box size of the last frame that drew (0 until the text could be measured).
    float GetBoxWidth() const { return boxW_; }
    float GetBoxHeight() const { return boxH_; }

    // The place and size of a box of bw by bh centred at (x, y) on the screen rectangle:
    // pulled in from the edges (a margin of 0.01 on the right and bottom), centred on an axis
    // that still does not fit.
    static void Place(float* x, float* y, float bw, float bh, float left, float right, float top,
                      float bottom);
    // The text height and box size for a text block of w by h on a screen of screenW by 1.
    static void Fit(cKiv_TextDisplay* display, const char* text, float screenW, float* bw,
                    float* bh, float* textW, float* textH);
    // The shot that lets one older box close when it finds itself covered (for tests).
    static int32_t IsShotArmed();
    static void ResetForTests();

private:
    void DrawBox();
    cKiv_InterfaceShape* box_;
    std::string text_;
    bool hasText_ = false;
    cKiv_TextDisplay* display_;
    float textW_ = 0, textH_ = 0;
    float boxW_ = 0, boxH_ = 0;
    cKiv_SimpleButton* click_;
};

// Message boxes asked for since the last reset (with or without a desktop), and the last
// text asked for: for tests of the layers that open them.
int32_t KivWindowInfo_OpenCountForTests();
const char* KivWindowInfo_LastTextForTests();
void KivWindowInfo_ResetForTests();

class cKiv_Window_Dialog : public cKiv_Window {
public:
    cKiv_Window_Dialog(cKiv_Desktop* desktop, cKiv_InterfaceGadget* gadget,
                       cKiv_InterfaceGadget* compact);
    // A cancelled dialog that is not kept open writes its snapshot back first.
    ~cKiv_Window_Dialog() override;

    KivWindowContent GetDialogContent() const override { return content_; }

    // A dialog in front of the last window below the overlays counted from `caller`, at the
    // last press position.
    static cKiv_Window_Dialog* OpenAfter(cKiv_Window* caller, cKiv_InterfaceGadget* gadget,
                                         cKiv_InterfaceGadget* compact);
    // Zone callback whose int argument is a content: brings that dialog forward or opens it;
    // then closes the calling window unless it is pinned or kept open.
    static void OpenFromZone(cKiv_Window* window, KivMouseZone* zone);
    // The same for static menu entries.
    static void OpenFromEntry(cKiv_Window* window, KivMouseZone* zone);
    static void SetDefaultGadgets(cKiv_InterfaceGadget* normal, cKiv_InterfaceGadget* compact);
    static cKiv_InterfaceGadget* GetDefaultGadget(int32_t compact);
    static int32_t OnKey(cKiv_Window* window, cKiv_Keyboard* keyboard);
    static void DrawFlip(cKiv_Window* window);

    void SetContent(KivWindowContent content) { content_ = content; }
    void SetKeyHandler(KivWindowKeyCallback handler) { keyHandler_ = handler; }
    // The compact gadget while minimised, else the normal one.
    cKiv_InterfaceGadget* GetGadget() const;
    cKiv_InterfaceGadget* GetNormalGadget() const override { return gadget_; }
    float GetFrameMargin() const override;

    // Keeps a snapshot of `length` bytes at `data` (shared with another dialog that edits the
    // same block, so both restore the state from before the first one opened). Nothing for
    // null data or a length of 0 or less.
    void EditBlock(void* data, int32_t length);
    void SetCancelled(int32_t on) { cancelled_ = on; }
    int32_t IsCancelled() const { return cancelled_; }
    const void* GetEditedBlock() const { return data_; }
    // The edited block goes away (its owner closes): the dialog forgets it and never restores.
    static void ForgetBlock(const void* data);

private:
    // Writes the snapshot back unless another dialog still edits the block.
    void RestoreBlock();
    const cKiv_Window_Dialog* OtherEditorOf(const void* data) const;

    cKiv_InterfaceGadget* gadget_;
    cKiv_InterfaceGadget* compact_;
    KivWindowContent content_ = nullptr;
    KivWindowKeyCallback keyHandler_ = nullptr;
    KivHandle snapshot_ = nullptr;
    void* data_ = nullptr;
    int32_t length_ = 0; // the block's length when the snapshot was taken
    int32_t cancelled_ = 0;
};
