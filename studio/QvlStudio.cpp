#include "studio/QvlStudio.h"

#include "picture/QvlServices.h"

// The panels draw nothing until the studio is built.
void QvlDrawBoxPalettePanel(cKiv_Window*) {}
void QvlDrawColorStacksPanel(cKiv_Window*) {}

void QvlStudio_RegisterServices() {
    QvlStudioServices services = QvlServices_Studio();
    services.QvlDrawBoxPalettePanel = QvlDrawBoxPalettePanel;
    services.QvlDrawColorStacksPanel = QvlDrawColorStacksPanel;
    QvlServices_SetStudio(services);
}
