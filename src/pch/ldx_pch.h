// The QtCore header set and QtWidgets; precompiled once for every target
// that draws.
#pragma once

#include "pch/ldx_pch_core.h"

#include <QtWidgets/QWidget>
