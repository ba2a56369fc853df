#include "picture/QvlPortfolio.h"

#include "foundation/KivFil.h"

bool c_QvlPortfolio::EnterPortfolioFolder(bool create) {
    return KivFil_SelectFolder(kKivFolder_Documents) &&
           KivFil_ChangeDir("DuvaruzOdazodi_Stuff/Portfolio", create);
}
