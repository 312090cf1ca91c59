#pragma once
// The applicant's personal data (profile.json) and its nested records. Plain values:
// every text is UTF-8 and empty when unknown; dates are "YYYY-MM-DD", months "YYYY-MM".
#include <optional>
#include <string>
#include <vector>

// A fresh random UUID as 36 upper-case hexadecimal characters in groups 8-4-4-4-12.
std::string newUUIDText();

struct Name {
    std::string family;
    std::string given;
    bool operator==(const Name &) const = default;
};

struct Address {
    std::string poBox;
    std::string apt;
    std::string streetNo;
    std::string street;
    std::string city;
    std::string province;
    std::string postalCode;
    std::string country;
    std::string district;
    bool operator==(const Address &) const = default;
};

// A country lived in and the status held there; `other` gives details when the status is "Other".
struct Residence {
    std::string country;
    std::string status;
    std::string from;
    std::string to;
    std::string other;
    bool operator==(const Residence &) const = default;
};

// A telephone or fax number. `countryCode` "1" is the Canada/US format (ten digits in `number`);
// any other code is written as an international number.
struct Phone {
    std::string type;  // the forms' code: "01" residence, "02" cellular, "03" business
    std::string countryCode;
    std::string number;
    std::string ext;
    bool operator==(const Phone &) const = default;
};

// The previous marriage or common-law relationship.
struct PreviousMarriage {
    Name name;
    std::string dob;
    std::string relationship;  // the forms' code: "01" married, "03" common-law
    std::string from;
    std::string to;
    bool operator==(const PreviousMarriage &) const = default;
};

struct Passport {
    std::string number;
    std::string country;
    std::string issued;
    std::string expires;
    bool operator==(const Passport &) const = default;
};

struct IDDoc {
    std::string number;
    std::string country;
    std::string issued;
    std::string expires;
    bool operator==(const IDDoc &) const = default;
};

struct USDoc {
    std::string number;
    std::string expires;
    bool operator==(const USDoc &) const = default;
};

struct EducationEntry {
    std::string id = newUUIDText();
    std::string field;
    std::string school;
    std::string city;
    std::string country;
    std::string province;
    std::string from;
    std::string to;
    bool operator==(const EducationEntry &) const = default;
};

struct EmploymentEntry {
    std::string id = newUUIDText();
    std::string occupation;
    std::string employer;
    std::string city;
    std::string country;
    std::string province;
    std::string from;
    std::string to;
    bool operator==(const EmploymentEntry &) const = default;
};

// Whether a list entry says nothing (its id aside): such an entry is no row of the list.
bool isBlank(const EmploymentEntry &entry);
bool isBlank(const EducationEntry &entry);

// A yes/no question the applicant answers: none until answered, so nothing is said for them.
using YesNo = std::optional<bool>;

struct Background {
    YesNo usedOtherName;
    YesNo livedOtherCountry;
    YesNo previouslyMarried;
    YesNo languageTestTaken;
    YesNo hasNationalID;
    YesNo hasUSPRCard;
    YesNo hasEducation;
    YesNo currentlyEmployed;
    YesNo military;
    YesNo govPosition;
    YesNo criminal;
    YesNo medicalCondition;
    YesNo refusedVisa;
    YesNo overstayed;
    YesNo previouslyApplied;
    YesNo tuberculosisContact;
    YesNo violentOrganisation;
    YesNo illTreatment;
    std::string medicalDetails;   // for tuberculosisContact and medicalCondition
    std::string refusalDetails;   // for overstayed, refusedVisa and previouslyApplied
    std::string criminalDetails;
    std::string militaryDetails;  // dates and countries of service
    bool operator==(const Background &) const = default;
};

struct ClientProfile {
    std::string id = newUUIDText();
    std::string displayName;
    Name name;
    Name aliasName;
    std::string nameNative;
    std::string uci;
    std::string sex;
    std::string dob;
    std::string birthCity;
    std::string birthCountry;
    std::string citizenship;
    Passport passport;
    IDDoc nationalID;
    USDoc usCard;
    Residence residence;
    std::vector<Residence> previousResidences;
    bool sameAsCOR = true;
    Residence applyingFrom;  // where the applicant applies from, when not the country of residence
    Address mailing;
    Address residential;
    bool residentialSameAsMailing = true;
    Phone phone;
    Phone altPhone;
    Phone fax;
    std::string email;
    std::string maritalStatus;
    Name spouseName;
    std::string dateOfMarriage;
    PreviousMarriage previousMarriage;
    std::string nativeLanguage;
    std::string ableToCommunicate;
    std::string mostAtEase;  // the forms' code: "01" English, "02" French
    std::string serviceLanguage;
    std::vector<EmploymentEntry> employment;
    std::vector<EducationEntry> education;
    Background background;
    bool operator==(const ClientProfile &) const = default;
};

// Today's date moved by `days`, then by `years`, as "YYYY-MM-DD" (Gregorian). A zero amount skips
// its step. The overload with a start date serves tests; `today` is "YYYY-MM-DD".
std::string relativeDateText(int days, int years);
std::string relativeDateText(int days, int years, const std::string &today);
