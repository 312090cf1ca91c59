#pragma once
// The work permit form's province and city lists, read once per process from the IMM 1295 blank
// form of the catalogue. Safe to call from any thread.
#include <optional>

#include "EngineClient/BWRecords.h"

// None when the form is not in the catalogue or the read failed.
const std::optional<BWWorkLocationLOV> &workLocationList();
