// The portfolio: every picture of the user, stored as one folder each. Only what a picture
// calls is here so far; the list, start-up and storage checks follow (docs/seams.md).
#pragma once

class c_QvlPic;

class c_QvlPortfolio {
public:
    virtual ~c_QvlPortfolio() = default;
    // Selects Documents and enters "DuvaruzOdazodi_Stuff/Portfolio" (made when create is
    // set); false when it cannot.
    virtual bool EnterPortfolioFolder(bool create);
};
