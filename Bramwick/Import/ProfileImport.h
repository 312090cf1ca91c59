#pragma once
// The JSON text a consultant has ChatGPT prepare from a client's raw information, and its turning
// into a new profile and application. Every member of the record is optional: an absent member
// and a JSON null both mean "not given". Values are taken exactly as written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Import/ProfileMerge.h"
#include "Model/ClientProfile.h"
#include "Model/VisaApplication.h"

struct NameI {
    std::optional<std::string> family;
    std::optional<std::string> given;
    bool operator==(const NameI &) const = default;
};

// A passport or a national identity document.
struct DocumentI {
    std::optional<std::string> number;
    std::optional<std::string> country;
    std::optional<std::string> issued;
    std::optional<std::string> expires;
    bool operator==(const DocumentI &) const = default;
};
using PassportI = DocumentI;

struct USDocI {
    std::optional<std::string> number;
    std::optional<std::string> expires;
    bool operator==(const USDocI &) const = default;
};

struct ResidenceI {
    std::optional<std::string> country;
    std::optional<std::string> status;
    std::optional<std::string> from;
    std::optional<std::string> to;
    std::optional<std::string> other;
    bool operator==(const ResidenceI &) const = default;
};

struct AddressI {
    std::optional<std::string> poBox;
    std::optional<std::string> apt;
    std::optional<std::string> streetNo;
    std::optional<std::string> street;
    std::optional<std::string> city;
    std::optional<std::string> province;
    std::optional<std::string> postalCode;
    std::optional<std::string> country;
    std::optional<std::string> district;
    bool operator==(const AddressI &) const = default;
};

struct PhoneI {
    std::optional<std::string> type;
    std::optional<std::string> countryCode;
    std::optional<std::string> number;
    std::optional<std::string> ext;
    bool operator==(const PhoneI &) const = default;
};

struct PreviousMarriageI {
    std::optional<NameI> name;
    std::optional<std::string> dob;
    std::optional<std::string> relationship;
    std::optional<std::string> from;
    std::optional<std::string> to;
    bool operator==(const PreviousMarriageI &) const = default;
};

struct EmploymentI {
    std::optional<std::string> occupation;
    std::optional<std::string> employer;
    std::optional<std::string> city;
    std::optional<std::string> country;
    std::optional<std::string> province;
    std::optional<std::string> from;
    std::optional<std::string> to;
    bool operator==(const EmploymentI &) const = default;
};

struct EducationI {
    std::optional<std::string> field;
    std::optional<std::string> school;
    std::optional<std::string> city;
    std::optional<std::string> country;
    std::optional<std::string> province;
    std::optional<std::string> from;
    std::optional<std::string> to;
    bool operator==(const EducationI &) const = default;
};

// The answers and details texts of Background under the same names.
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
    std::optional<bool> tuberculosisContact;
    std::optional<bool> violentOrganisation;
    std::optional<bool> illTreatment;
    std::optional<std::string> medicalDetails;
    std::optional<std::string> refusalDetails;
    std::optional<std::string> criminalDetails;
    std::optional<std::string> militaryDetails;
    bool operator==(const BackgroundI &) const = default;
};

// The texts of the application under the same names; its kind and program are the member's own.
struct ApplicationI {
    std::optional<std::string> visaType;
    std::optional<std::string> purpose;
    std::optional<std::string> purposeOther;
    std::optional<std::string> visitFrom;
    std::optional<std::string> visitTo;
    std::optional<std::string> funds;
    std::optional<std::string> contactName;
    std::optional<std::string> contactRelationship;
    std::optional<std::string> contactAddress;
    std::optional<std::string> contact2Name;
    std::optional<std::string> contact2Relationship;
    std::optional<std::string> contact2Address;
    std::optional<std::string> workPermitType;
    std::optional<std::string> employerName;
    std::optional<std::string> employerAddress;
    std::optional<std::string> workProvince;
    std::optional<std::string> workCity;
    std::optional<std::string> workAddress;
    std::optional<std::string> jobTitle;
    std::optional<std::string> jobDuties;
    std::optional<std::string> workFrom;
    std::optional<std::string> workTo;
    std::optional<std::string> lmia;
    bool operator==(const ApplicationI &) const = default;
};

// The profile under the names of profile.json, but for the applicant's own name: familyName and
// givenName.
struct ProfileImport {
    std::optional<std::string> displayName;
    std::optional<std::string> familyName;
    std::optional<std::string> givenName;
    std::optional<NameI> aliasName;
    std::optional<std::string> nameNative;
    std::optional<std::string> uci;
    std::optional<std::string> sex;
    std::optional<std::string> dob;
    std::optional<std::string> birthCity;
    std::optional<std::string> birthCountry;
    std::optional<std::string> citizenship;
    std::optional<std::string> email;
    std::optional<std::string> maritalStatus;
    std::optional<NameI> spouseName;
    std::optional<std::string> dateOfMarriage;
    std::optional<PreviousMarriageI> previousMarriage;
    std::optional<std::string> nativeLanguage;
    std::optional<std::string> ableToCommunicate;
    std::optional<std::string> mostAtEase;
    std::optional<std::string> serviceLanguage;
    std::optional<PassportI> passport;
    std::optional<DocumentI> nationalID;
    std::optional<USDocI> usCard;
    std::optional<ResidenceI> residence;
    std::optional<std::vector<ResidenceI>> previousResidences;
    std::optional<ResidenceI> applyingFrom;
    std::optional<AddressI> mailing;
    std::optional<AddressI> residential;
    std::optional<PhoneI> phone;
    std::optional<PhoneI> altPhone;
    std::optional<PhoneI> fax;
    std::optional<std::vector<EmploymentI>> employment;
    std::optional<std::vector<EducationI>> education;
    std::optional<BackgroundI> background;
    std::optional<ApplicationI> application;
    std::optional<bool> sameAsCOR;
    std::optional<bool> residentialSameAsMailing;
    bool operator==(const ProfileImport &) const = default;
};

// What every import source hands to its caller: a newly made profile and application, and which
// of the profile's two yes/no switches the source gave (a filled form and the sample data give
// both; a JSON text only those it holds). Merged with mergeImported.
struct ImportedRecords {
    ClientProfile profile;
    VisaApplication application;
    GivenSwitches switches;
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
