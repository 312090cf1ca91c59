#pragma once
// The sections and rows of the personal-data editor.
#include <vector>

#include "Model/ClientProfile.h"
#include "Model/VisaApplication.h"
#include "Views/Member/RecordRows.h"

// The rows follow the forms' order; rows that depend on an answer (the spouse on the marital
// status, an address on its switch, details on a yes) are there only when it asks for them. The
// lists of choices come from the form the member's application fills (`kind`).
std::vector<EditorSection> profileSections(const RecordAccess<ClientProfile> &profile,
                                           ApplicationKind kind = ApplicationKind::visit);
