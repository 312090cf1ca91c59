#pragma once
// The sections and rows of the application editor, and the normalisation of stored work-permit
// texts to the codes the form's lists use.
#include <optional>
#include <vector>

#include "EngineClient/BWRecords.h"
#include "Model/Application.h"
#include "Views/Member/RecordRows.h"

std::vector<EditorSection> applicationSections(const RecordAccess<Application> &application,
                                               const std::optional<BWWorkLocationLOV> &lov);

// The application with workPermitType, workProvince and workCity written as codes where the texts
// name one; the same application when nothing changes.
Application normalisedApplication(Application application, const std::optional<BWWorkLocationLOV> &lov);
