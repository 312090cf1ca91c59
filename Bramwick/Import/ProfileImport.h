#pragma once
// The JSON text a consultant has ChatGPT prepare from a client's raw information, and its turning
// into a new profile and application. Every member of the record is optional: an absent member
// and a JSON null both mean "not given". Values are taken exactly as written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Model/VisaApplication.h"
#include "Model/ClientProfile.h"

struct PassportI {
    std::optional<std::string> number;
    std::optional<std::string> country;
    std::optional<std::string> issued;
    std::optional<std::string> expires;
    bool operator==(const PassportI &) const = default;
};

struct ResidenceI {
    std::optional<std::string> country;
    std::optional<std::string> status;
    bool operator==(const ResidenceI &) const = default;
};

struct AddressI {
    std::optional<std::string> street;
    std::optional<std::string> city;
    std::optional<std::string> country;
    bool operator==(const AddressI &) const = default;
};

struct EmploymentI {
    std::optional<std::string> occupation;
    std::optional<std::string> employer;
    std::optional<std::string> city;
    std::optional<std::string> country;
    std::optional<std::string> from;
    bool operator==(const EmploymentI &) const = default;
};

// The fifteen answers of Background under the same names.
struct BackgroundI {
    std::optional<bool> usedOtherName;
    std::optional<bool> livedOtherCountry;
    std::optional<bool> previouslyMarried;
    std::optional<bool> languageTestTaken;
    std::optional<bool> hasNationalID;
    std::optional<bool> hasUSPRCard;
    std::optional<bool> hasEducation;
    std::optional<bool> currentlyEmployed;
    std::optional<bool> military;
    std::optional<bool> govPosition;
    std::optional<bool> criminal;
    std::optional<bool> medicalCondition;
    std::optional<bool> refusedVisa;
    std::optional<bool> overstayed;
    std::optional<bool> previouslyApplied;
    bool operator==(const BackgroundI &) const = default;
};

struct ApplicationI {
    std::optional<std::string> visaType;
    std::optional<std::string> purpose;
    std::optional<std::string> visitFrom;
    std::optional<std::string> visitTo;
    std::optional<std::string> funds;
    std::optional<std::string> contactName;
    std::optional<std::string> contactAddress;
    bool operator==(const ApplicationI &) const = default;
};

struct ProfileImport {
    std::optional<std::string> displayName;
    std::optional<std::string> familyName;
    std::optional<std::string> givenName;
    std::optional<std::string> nameNative;
    std::optional<std::string> uci;
    std::optional<std::string> sex;
    std::optional<std::string> dob;
    std::optional<std::string> birthCity;
    std::optional<std::string> birthCountry;
    std::optional<std::string> citizenship;
    std::optional<std::string> maritalStatus;
    std::optional<std::string> nativeLanguage;
    std::optional<std::string> ableToCommunicate;
    std::optional<std::string> serviceLanguage;
    std::optional<PassportI> passport;
    std::optional<ResidenceI> residence;
    std::optional<AddressI> mailing;
    std::optional<std::vector<EmploymentI>> employment;
    std::optional<BackgroundI> background;
    std::optional<ApplicationI> application;
    std::optional<bool> sameAsCOR;
    std::optional<bool> residentialSameAsMailing;
    bool operator==(const ProfileImport &) const = default;
};

// What every import source hands to its caller: a newly made profile and application.
struct ImportedRecords {
    ClientProfile profile;
    VisaApplication application;
};

// Why a text did not import. Domain "import", code 1: the text is not valid UTF-8 ("文本编码异常").
// Domain "decode": the JSON did not decode; `description` names the fault and where it is.
struct ImportFailure {
    std::string domain;
    int code = 0;
    std::string description;
    bool operator==(const ImportFailure &) const = default;
};

struct ImportParse {
    std::optional<ImportedRecords> records;  // set on success
    ImportFailure failure;                   // otherwise
    bool ok() const { return records.has_value(); }
};

// The text with white space and line breaks trimmed at both ends and, when it begins with three
// backquotes, the fence lines of a chat tool's code block removed.
std::string importJSONBody(std::string_view text);

// Strict decoding of UTF-8 JSON text: a text member must be a string, a yes/no member true or
// false, a list an array, a record an object; anything else fails the whole text. Unknown members
// are ignored. On failure `*error` (when given) describes the fault.
std::optional<ProfileImport> decodeProfileImport(std::string_view utf8, std::string *error);

// The records an import record stands for: defaults, overwritten by every member that is given.
ImportedRecords recordsFromImport(const ProfileImport &import);

// The whole parse: body, UTF-8 check, strict decoding, records.
ImportParse parseImportJSON(std::string_view text);

// The JSON import as the consultant sees it: the records, or "JSON 解析失败：" followed by the
// failure's description.
struct JSONImportResult {
    std::optional<ImportedRecords> records;  // set on success
    std::string errorText;                   // otherwise
};
JSONImportResult importJSONText(std::string_view text);
