#include "studio/QvlPortfolioPanel.h"

// The panel draws nothing until its content is built.
void QvlDrawPortfolioPanel(cKiv_Window*) {}
