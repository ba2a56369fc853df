// The painting application's tool catalogue: the 54 tools that cKiv_ToolBox::CreateTools
// makes once per tool box, in list order (QvlToolCatalog.cpp). Each tool's constructor
// leaves its row (id, name, blend mode, uses bytes, dispatcher flags, complement); the
// catalogue decides the order, which class makes each row and the two starting tools.
#pragma once

#include "paint/QvlTool.h"

#include <cstdint>

constexpr int32_t kQvlCatalogToolCount = 54;
constexpr QvlToolId kQvlCatalogPrimaryId = 14;  // "Oil Paint", the left button's first tool
constexpr QvlToolId kQvlCatalogSecondaryId = 3; // "2-Color Pen"

// A new tool of the catalogue's row (0-based, in list order); null outside 0..53.
cQvl_Tool* QvlToolCatalog_Make(int32_t row);
