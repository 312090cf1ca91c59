#pragma once
// How an imported profile and application are merged into a member's records: imported texts
// overwrite the texts of the same name, texts the import leaves empty keep what the member had.
#include <string>
#include <vector>

#include "Model/VisaApplication.h"
#include "Model/ClientProfile.h"

struct ImportedRecords;

// Which of the profile's two yes/no switches an imported profile gives. They have no "not given"
// value of their own (both default to yes), so the import says whether it answered them.
struct GivenSwitches {
    bool sameAsCOR = true;
    bool residentialSameAsMailing = true;
    // The display name was given, not made from the name: only a given one replaces the member's.
    bool displayName = true;
    bool operator==(const GivenSwitches &) const = default;
};

// Updates `member` in place from `imported` (the member keeps its id). The yes/no switches take
// the imported values the import gives (a whole profile gives both); a background answer only when
// the import gives one; the lists are replaced only by a list that is not empty; the residence
// dates and the residential P.O. box never change.
void mergeProfile(ClientProfile &member, const ClientProfile &imported, const GivenSwitches &given = {});

// Updates `member` in place from `imported`. The kind never changes; every text is replaced when
// the import gives it; extraForms becomes the sorted union of both lists.
void mergeApplication(VisaApplication &member, const VisaApplication &imported);

// What an import source delivered, merged into a member's records: mergeProfile with the switches
// it gave, then mergeApplication.
void mergeImported(ClientProfile &profile, VisaApplication &application, const ImportedRecords &imported);

// The fields in which two versions of a record differ, by name as in the record files: nested
// records by dotted name ("name.family", "background.criminal"), a list as one field
// ("employment"; rows compared without their ids). Sorted.
std::vector<std::string> changedFields(const ClientProfile &before, const ClientProfile &after);
std::vector<std::string> changedFields(const VisaApplication &before, const VisaApplication &after);
