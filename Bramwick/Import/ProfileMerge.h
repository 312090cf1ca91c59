#pragma once
// How an imported profile and application are merged into a member's records: imported texts
// overwrite the texts of the same name, texts the import leaves empty keep what the member had.
#include <string>
#include <vector>

#include "Model/VisaApplication.h"
#include "Model/ClientProfile.h"

// Updates `member` in place from `imported` (the member keeps its id). The two yes/no switches
// always take the imported values; a background answer only when the import gives one; the lists
// are replaced only by a list that is not empty; the residence dates and the residential P.O. box
// never change.
void mergeProfile(ClientProfile &member, const ClientProfile &imported);

// Updates `member` in place from `imported`. The kind never changes; every text is replaced when
// the import gives it; extraForms becomes the sorted union of both lists.
void mergeApplication(VisaApplication &member, const VisaApplication &imported);

// The fields in which two versions of a record differ, by name as in the record files: nested
// records by dotted name ("name.family", "background.criminal"), a list as one field
// ("employment"; rows compared without their ids). Sorted.
std::vector<std::string> changedFields(const ClientProfile &before, const ClientProfile &after);
std::vector<std::string> changedFields(const VisaApplication &before, const VisaApplication &after);
