// The form engine's answers as the application sees them: plain value records with equality,
// hashing and their JSON form (the keys the engine writes).
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// One data value of a form: its field path and its text.
struct BWField {
    std::string path;
    std::string value;

    const std::string &id() const { return path; }
    bool operator==(const BWField &) const = default;
};

// One field named by a validation: its path and its readable label.
struct BWIssue {
    std::string path;
    std::string label;

    const std::string &id() const { return path; }
    bool operator==(const BWIssue &) const = default;
};

// The outcome of running a form's own checks.
struct BWValidation {
    std::vector<BWIssue> missing;
    std::vector<BWIssue> formatErr;  // JSON key "format_err"
    // Fields the form only colours red: the file still passes its Validate button.
    std::vector<BWIssue> warnings;
    std::string report;
    bool full = false;               // the whole check ran: every script loaded, every section ended
    std::vector<std::string> incomplete;  // why it did not, when it did not

    // The form's Validate button would pass the file: the whole check ran and found nothing
    // missing and nothing malformed.
    bool passed() const { return full && missing.empty() && formatErr.empty(); }
    bool operator==(const BWValidation &) const = default;
};

// One choice of a drop-down field.
struct BWFieldOption {
    std::string value;
    std::string label;

    bool operator==(const BWFieldOption &) const = default;
};

// One visible question of a form. Also the record of the app's schema resources.
struct BWFieldSpec {
    std::string path;
    std::string label;
    std::string type;
    std::string group;
    bool required = false;
    std::optional<std::vector<BWFieldOption>> options;  // absent: the field has no list of choices
    std::string som;  // the form object's own path (how earlier versions named the question); may be empty
    // The form's own words for the question (its assist text), its number as printed ("8B"), its
    // row in a table (0: none) and the heading of its part of the form ("PASSPORT"). May be empty.
    std::string asked;
    std::string number;
    int row = 0;
    std::string section;

    const std::string &id() const { return path; }
    bool operator==(const BWFieldSpec &) const = default;
};

// Facts about a form file: which form and printed edition, and whether the authority's
// certification still holds.
struct BWFormInfo {
    std::string form;     // "IMM5257"; empty when the file names none
    std::string edition;  // "02-2018"; empty when none is printed
    std::string title;
    int updates = 0;
    bool usageRights = false;
    bool certified = false;  // a certification signature is present
    bool intact = false;     // ... and the signed bytes are as signed
    std::string signer;
    bool operator==(const BWFormInfo &) const = default;
};

// The work permit form's lists of provinces and of the cities of each province.
struct BWWorkLocationLOV {
    struct Item {
        std::string code;
        std::string label;

        bool operator==(const Item &) const = default;
    };

    std::vector<Item> provinces;
    std::map<std::string, std::vector<Item>> cities;  // province code -> its cities

    // Label of the first province with this code; else the code unchanged.
    std::string provinceLabel(const std::string &code) const;
    // Label of the first city with this code among the province's cities; else the code unchanged.
    std::string cityLabel(const std::string &code, const std::string &province) const;
    // The text itself when it is a province code; else the code of the first province labelled
    // so; else the text unchanged.
    std::string provinceCode(const std::string &text) const;
    // The same rule within the cities of the province; a province without a list gives the text.
    std::string cityCode(const std::string &text, const std::string &province) const;

    bool operator==(const BWWorkLocationLOV &) const = default;
};

// How an option is marked beside a printed line: no mark, an empty ring or box, a filled one, or
// one whose middle is only partly inked.
enum class BWMark { none, open, filled, unclear };

// One text line of a PDF with the option mark printed beside it and how its type is set.
struct BWTextLine {
    std::string text;   // as printed
    std::string label;  // the option's text: `text` without a mark glyph at its start
    BWMark mark = BWMark::none;
    double size = 0;       // of the type, in points
    bool bold = false;     // a piece of the line is set bold
    double lightness = 0;  // of its colour: 0 black, 1 white

    bool operator==(const BWTextLine &) const = default;
};

// JSON form. Decoding is strict: a missing key or a wrong type throws nlohmann::json::exception;
// keys that are not listed are ignored. BWFieldSpec leaves "options" out when it is absent and
// takes a missing or null "options" as absent.
void to_json(nlohmann::json &j, const BWField &v);
void from_json(const nlohmann::json &j, BWField &v);
void to_json(nlohmann::json &j, const BWIssue &v);
void from_json(const nlohmann::json &j, BWIssue &v);
void to_json(nlohmann::json &j, const BWValidation &v);
void from_json(const nlohmann::json &j, BWValidation &v);
void from_json(const nlohmann::json &j, BWFormInfo &v);
void to_json(nlohmann::json &j, const BWFieldOption &v);
void from_json(const nlohmann::json &j, BWFieldOption &v);
void to_json(nlohmann::json &j, const BWFieldSpec &v);
void from_json(const nlohmann::json &j, BWFieldSpec &v);
void to_json(nlohmann::json &j, const BWWorkLocationLOV::Item &v);
void from_json(const nlohmann::json &j, BWWorkLocationLOV::Item &v);
void to_json(nlohmann::json &j, const BWWorkLocationLOV &v);
// "label" may be absent (then it is the text); "mark" is one of none, open, filled, unclear.
void from_json(const nlohmann::json &j, BWTextLine &v);
void from_json(const nlohmann::json &j, BWWorkLocationLOV &v);

namespace std {
template <> struct hash<BWField> { size_t operator()(const BWField &v) const noexcept; };
template <> struct hash<BWIssue> { size_t operator()(const BWIssue &v) const noexcept; };
template <> struct hash<BWValidation> { size_t operator()(const BWValidation &v) const noexcept; };
template <> struct hash<BWFieldOption> { size_t operator()(const BWFieldOption &v) const noexcept; };
template <> struct hash<BWFieldSpec> { size_t operator()(const BWFieldSpec &v) const noexcept; };
template <> struct hash<BWWorkLocationLOV::Item> {
    size_t operator()(const BWWorkLocationLOV::Item &v) const noexcept;
};
template <> struct hash<BWWorkLocationLOV> { size_t operator()(const BWWorkLocationLOV &v) const noexcept; };
}  // namespace std
