// The Portfolio panel: the pictures of the portfolio and moving between them.
#pragma once

class cKiv_Window;

void QvlDrawPortfolioPanel(cKiv_Window* window);
