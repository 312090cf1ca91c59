#pragma once
// The sections and rows of the application editor, and the normalisation of stored work-permit
// texts to the codes the form's lists use.
#include <optional>
#include <vector>

#include "EngineClient/BWRecords.h"
#include "Model/VisaApplication.h"
#include "Views/Member/RecordRows.h"

std::vector<EditorSection> applicationSections(const RecordAccess<VisaApplication> &application,
                                               const std::optional<BWWorkLocationLOV> &lov);

// The application with workPermitType, workProvince and workCity written as codes where the texts
// name one; the same application when nothing changes.
VisaApplication normalisedApplication(VisaApplication application, const std::optional<BWWorkLocationLOV> &lov);
