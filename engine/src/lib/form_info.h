#pragma once
// Facts about a form file a consultant needs before sending it: which form and edition it is,
// how often it was updated, and whether the authority's certification still holds.
#include <optional>
#include <string>

namespace bw {

struct Certification {
    bool present = false;
    std::string signer;    // the signing certificate's common name
    std::string signedAt;  // the signature's time, ISO 8601 ("2018-01-08T16:35:02-05:00")
    // The digest over the signed byte ranges equals the signature's message digest, and the
    // signature verifies with the certificate it carries (no trust-store look-up).
    bool intact = false;
};

struct FormInfo {
    std::optional<std::string> form;     // "IMM5257", from the form number printed in the template
    std::optional<std::string> edition;   // "02-2018", as printed in the footer
    std::optional<std::string> title;     // the template's own title, when it states one
    int updates = 0;                      // incremental updates after the first revision
    bool usageRights = false;             // a usage-rights signature dictionary is present
    Certification certification;
};

// Throws bw::Error when the file cannot be read or is no PDF.
FormInfo form_info(const std::string &pdf_path);

// The form number and edition of a footer text such as "IMM 5257 (02-2018) E"; nothing when the
// text holds none.
std::optional<std::pair<std::string, std::string>> form_number_and_edition(const std::string &text);
// "D:20180108163502-05'00'" -> "2018-01-08T16:35:02-05:00"; the text as it is when it is no PDF date.
std::string pdf_date_to_iso(const std::string &pdf_date);

}  // namespace bw
