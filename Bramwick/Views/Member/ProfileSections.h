#pragma once
// The sections and rows of the personal-data editor.
#include <vector>

#include "Model/ClientProfile.h"
#include "Views/Member/RecordRows.h"

std::vector<EditorSection> profileSections(const RecordAccess<ClientProfile> &profile);
