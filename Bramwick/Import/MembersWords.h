#pragma once
// A filled form read back in the member's own words. The fill writes the records through the
// form's lists and yes/no questions ("M Male" becomes the option "M", "China" the country code,
// education rows make "has education" yes); reading that form back must not rewrite the records
// in the form's words. So a value that names the same option as the member's, or that the fill
// made from the member's records, is taken as the member's own text; when the rows of a list the
// form holds are the member's first rows, the member's rows stay as they are (ids and all).
#include <map>
#include <string>
#include <vector>

#include "EngineClient/BWRecords.h"
#include "Forms/FormMapping.h"
#include "Import/ProfileImport.h"

// The options of the form's list questions, by the concept key they are mapped from.
std::map<std::string, std::vector<BWFieldOption>> optionsByConcept(const FormMapping &form,
                                                                   const std::vector<BWFieldSpec> &schema);

ImportedRecords inMembersWords(const ImportedRecords &imported, const ClientProfile &member,
                               const VisaApplication &memberApplication,
                               const std::map<std::string, std::vector<BWFieldOption>> &options);
