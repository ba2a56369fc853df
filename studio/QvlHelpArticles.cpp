// The Help menu's articles. The heading is yellow with a blue byte of 1: the texts end at
// their first zero byte, so a zero colour byte would cut the article after its colour.
#include "studio/QvlHelpArticles.h"

// The title must be a string literal, since it is joined to its neighbours at compile time. The
// breaks between the pieces matter: a \x escape takes in every hex digit that follows, so \xA4
// written directly before the capital C or the small c would be read as one longer escape. Escapes
// are resolved before adjacent literals are joined, which is why ending the literal there is
// enough. After the title, h, w and c come in the reverse order of the capitals C, W and H. The
// closing \r puts the article's text on a new line.
#define QVL_HEADING(title)                                                                         \
    "\xA4\xA4"                                                                                     \
    "C\xFF\xFF\x01"                                                                                \
    "\xA4\xA4"                                                                                     \
    "WS\xA4\xA4"                                                                                   \
    "HS" title "\xA4\xA4"                                                                          \
    "h\xA4\xA4"                                                                                    \
    "w\xA4\xA4"                                                                                    \
    "c\r"

namespace {

// The articles refer to these entries by position, counted from 1: "Read Me First!" is 1 and
// "Import/Export" is 4. A new section is easiest to add at the end; one put in earlier shifts the
// numbers after it, and each article of the shifted sections needs its first field raised to
// match. The second string is the short description of the section. The array is local to its
// source file, so it does not clash with the kSections of the Effects menu.
constexpr QvlHelpSection kSections[] = {
    {"Read Me First!", "Yes, do it now!"},
    {"User Interface", "How the most basic things, like panels, windows and menus, work."},
    {"Creating & Editing", "How to use tools, picture operations, selections, undo, repeat etc."},
    {"Import/Export",
     "This is not done in the same way as in other programs, so please read this!"},
};

// The first field is the section number, counted from 1, or 0 for the four articles at the end,
// which belong to no section. The title stands twice, once as a field of its own and once inside
// the text through QVL_HEADING, so a renamed article needs both changed; only "About" differs on
// purpose of display, with the program's name as its heading. Lines are broken by hand with \r,
// and the last line has none. The text directly after the macro joins the same literal, so no
// comma may come between them, or the text would become a separate field.
constexpr QvlHelpArticle kArticles[] = {
    {1, "What You NEED To Know",
     QVL_HEADING("What You NEED To Know") "Please read at least the articles on Layers,\r"
                                          "Import and Export before you start.\r"
                                          "Pictures are kept in the portfolio, not as files:\r"
                                          "you bring files in with Import and take copies\r"
                                          "out with Export."},
    {1, "Mouse Buttons",
     QVL_HEADING("Mouse Buttons") "Each mouse button holds a tool of its own.\r"
                                  "With a one-button mouse, Control-click\r"
                                  "works as the right button."},
    {1, "Professional Uses",
     QVL_HEADING("Professional Uses") "The repeat views make seamless textures easy:\r"
                                      "paint across the edges and the picture wraps.\r"
                                      "Every layer is kept in 32-bit float precision,\r"
                                      "so colours survive many operations."},
    {1, "Layers",
     QVL_HEADING("Layers") "A picture is a stack of layers over the paper color,\r"
                           "which lies at the bottom of the stack.\r"
                           "Protect Transparency keeps the clear parts of a layer clear;\r"
                           "the blend mode and the opacity control how a layer\r"
                           "is laid over the layers below it."},
    {1, "HDR (High Dynamic Range)",
     QVL_HEADING("HDR (High Dynamic Range)") "Colours are stored as floating point values,\r"
                                             "so they may be brighter than white.\r"
                                             "Such values survive until you export to a format\r"
                                             "that cannot hold them."},
    {2, "Layout",
     QVL_HEADING("Layout") "The picture editor fills the middle of the screen,\r"
                           "with panels around it."},
    {2, "Panels",
     QVL_HEADING("Panels") "The panels come in three groups: the Menu Bar Panel,\r"
                           "the Main Panels and the Extra Panels.\r"
                           "Their check boxes in the View menu show or hide them.\r"
                           "While the pointer is over the image, the Extra Panels\r"
                           "turn into a Zoomer."},
    {2, "Floating Windows/Menus",
     QVL_HEADING("Floating Windows/Menus") "Menus and dialogs float over the picture.\r"
                                           "Tick the keep-open box to keep a menu open after use,\r"
                                           "use the size button to shrink a window,\r"
                                           "and click the title to close it."},
    {2, "Popup Help",
     QVL_HEADING("Popup Help") "Rest the pointer on a button or an item\r"
                               "and a short help text like this one pops up."},
    {3, "Picture Operations",
     QVL_HEADING("Picture Operations") "Turning, cropping, resizing and the like work on the\r"
                                       "whole picture: see the Picture Operations menu."},
    {3, "Layer Operations",
     QVL_HEADING("Layer Operations") "Adding, merging, moving and scaling layers:\r"
                                     "see the Layer Operations menu and the Layer Controls panel."},
    {3, "Effects",
     QVL_HEADING("Effects") "Effects change the current layer (inside the selection,\r"
                            "if there is one): see the Effects menu."},
    {3, "Drawing/Painting",
     QVL_HEADING("Drawing/Painting") "Each mouse button has a tool of its own.\r"
                                     "The Tool Settings panel can split a setting between\r"
                                     "the two buttons: right-click a setting to split it\r"
                                     "or join it again, left-click to adjust it."},
    {3, "Undo & Savepoint",
     QVL_HEADING("Undo & Savepoint") "Undo takes back the last thing you did, Redo brings it\r"
                                     "back again. A savepoint is a copy of the whole picture\r"
                                     "you can go back to later, however much you changed since."},
    {3, "Selection",
     QVL_HEADING("Selection") "The selection tools mark the area later work is limited to.\r"
                              "The Selection check box in the Edit menu switches it off or on;\r"
                              "the modifiers and creators are in the same menu.\r"
                              "Each selection tool has four modes: Replace \"!\", Add \"+\",\r"
                              "Subtract \"-\" and And \"&\"."},
    {3, "Repeating & Seamless Tiles",
     QVL_HEADING("Repeating & Seamless Tiles") "X-Repeat Pic and Y-Repeat Pic in the View menu\r"
                                               "show the picture as repeating tiles, and every\r"
                                               "tool and effect works across the edges."},
    {4, "Portfolio",
     QVL_HEADING("Portfolio") "Every picture is kept in the portfolio and saved automatically.\r"
                              "Export your pictures now and then for safekeeping."},
    {4, "Import",
     QVL_HEADING("Import") "Put files into the Import folder in your Documents folder.\r"
                           "They are imported at start, or when you return to the program,\r"
                           "and are deleted from the folder afterwards."},
    {4, "Export",
     QVL_HEADING("Export") "Exported pictures are written to the Export folder\r"
                           "in your Documents folder."},
    {0, "About",
     QVL_HEADING("Quarvel Painter") "A painting program with layers, floating point colour\r"
                                    "and seamless tiles, drawn entirely in its own windows."},
    {0, "Credits",
     QVL_HEADING("Credits") "Written by the Quarvel Painter team.\r"
                            "Thanks to everyone who tried the early versions."},
    {0, "History",
     QVL_HEADING("History") "1.0: the first release, with the portfolio, layers,\r"
                            "selections, effects and the tool box."},
    {0, "Contact Us",
     QVL_HEADING("Contact Us") "Questions and ideas are welcome:\r"
                               "see the documentation that came with the program."},
};

} // namespace

// The span covers the whole constant array and takes its length from it, so a new entry needs no
// count changed here. It counts from 0 while the articles number sections from 1: an article with
// section 3 belongs to element 2, "Creating & Editing". Section 0 has no element and has to be
// sorted out before subtracting.
std::span<const QvlHelpSection> QvlHelpSections() {
    return kSections;
}

// Returns the articles in the order of the array, with those of one section next to each other and
// the ones without a section last. The data is constant and lives as long as the program, so a
// caller may keep the span or the text pointers in it without copying, and has nothing to free.
std::span<const QvlHelpArticle> QvlHelpArticles() {
    return kArticles;
}
