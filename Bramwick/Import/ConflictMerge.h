#pragma once
// A file of the archive and its conflict copy merged field by field: for each field in which the
// two differ, both values and a proposal. The proposal follows the archive's import rules, with
// the newer of the two files as the import: its values overwrite, the values it leaves empty
// keep the older file's (a profile and an application go through mergeProfile and
// mergeApplication themselves). The consultant then keeps the proposal, or either side, per field.
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

enum class MergedFileKind { profile, application, caseFile, questionnaire, formValues };

// The kind of an archive file by its name ("profile.json", "IMM5257.values.json", …); none for a
// file that is not merged this way.
std::optional<MergedFileKind> mergedFileKind(const QString &fileName);

enum class MergeChoice { proposal, current, copy };

struct MergeField {
    std::string key;  // where the field is in the file (a JSON pointer over the merge's view)
    QString label;    // what the consultant reads
    // The field's value in the file, in the copy and in the proposal; none where that side does
    // not have the field (a member only one side lists).
    std::optional<nlohmann::json> current, copy, proposal;
};

struct ConflictMerge {
    MergedFileKind kind = MergedFileKind::profile;
    nlohmann::json proposal;          // the whole proposal, in the merge's view
    std::vector<MergeField> fields;   // the fields in which the file and the copy differ, in file order
    std::vector<std::string> order;   // the order of a keyed list (case members, questionnaire items)
};

struct ConflictMergeRead {
    std::optional<ConflictMerge> merge;
    QString problem;  // why there is no merge ("冲突副本无法读取：…")
};

// The merge of the file's text with the copy's. `copyIsNewer` says which of the two the import
// rules take as the newer. A file text that is empty (the file is gone) counts as the copy's.
ConflictMergeRead proposeMerge(MergedFileKind kind, const std::string &currentText, const std::string &copyText,
                               bool copyIsNewer);

// The file's new text: the proposal with each field set as chosen (one choice per field, in
// order), encoded as the archive writes that file. None, with `problem` set, when the result is
// not a file of its kind.
std::optional<std::string> mergedText(const ConflictMerge &merge, const std::vector<MergeChoice> &choices,
                                      QString &problem);

// A field's value as the merge sheet shows it ("（无）" for a side without it, "（空）" for an
// empty text, 是/否, "（未回答）" for a question not answered, a list one row a line).
QString mergeValueText(MergedFileKind kind, const std::string &key, const std::optional<nlohmann::json> &value);
