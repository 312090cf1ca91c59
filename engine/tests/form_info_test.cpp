// Which form and edition a file is, how often it was updated, and whether the authority's
// certification still holds.
#include "lib/form_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "bramwick_engine.h"
#include "lib/error.h"
#include "lib/fill.h"
#include "xfa_fixture.h"

using namespace bwtest;
using ::testing::HasSubstr;

namespace {

// Calls bw_form_info on the path and parses the C string it returns as JSON, then releases the
// string with bw_free. nlohmann::json::parse throws on text that is not JSON, so a malformed
// answer fails the test instead of being compared.
nlohmann::json info_answer(const std::string &path) {
    char *answer = bw_form_info(path.c_str());
    nlohmann::json j = nlohmann::json::parse(answer);
    bw_free(answer);
    return j;
}

// Fills a copy of the named form into dir as "filled-<form>", setting only the family name to
// "WANG", and returns the output path. The info tests then compare that copy with the source it
// came from.
std::string filled_copy(const TempDir &dir, const char *form) {
    const std::string out = (dir.path / (std::string("filled-") + form)).string();
    // The fill may print to stderr; GetCapturedStderr ends the capture and the text is dropped, so
    // the test log stays quiet.
    testing::internal::CaptureStderr();
    bw::fill_data(form_path(form), out, {{"fields", {{"form1.Page1.PersonalDetails.Name.FamilyName", "WANG"}}}});
    testing::internal::GetCapturedStderr();
    return out;
}

}  // namespace

// Each case pairs a file with its expected answer; a null title skips the title check. The filled
// copies expect exactly one more update than their source (2 becomes 3, 0 becomes 1), with the
// same usage rights and certification.
TEST(FormInfo, TheRealFormsAndOurFilledOutput) {
    TempDir dir;
    struct Case {
        std::string path;
        const char *form, *edition, *title;
        int updates;
        bool usage_rights, certified;
    } cases[] = {
        {form_path("imm5257e.pdf"), "IMM5257", "02-2018", "IMM5257 E: APPLICATION FOR TEMPORARY RESIDENT VISA", 2,
         true, true},
        {form_path("imm1295e.pdf"), "IMM1295", "09-2023", "IMM 1295 E: Application for work permit made outside of Canada",
         0, false, false},
        // A fill adds one update and leaves the signed bytes as they were.
        {filled_copy(dir, "imm5257e.pdf"), "IMM5257", "02-2018", nullptr, 3, true, true},
        {filled_copy(dir, "imm1295e.pdf"), "IMM1295", "09-2023", nullptr, 1, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const nlohmann::json j = info_answer(c.path);
        // ASSERT inside the loop returns from the whole test, so an error answer for one file ends
        // the remaining cases too.
        ASSERT_FALSE(j.contains("error")) << j.dump();
        EXPECT_EQ(j["form"], c.form);
        EXPECT_EQ(j["edition"], c.edition);
        if (c.title) {
            EXPECT_EQ(j["title"], c.title);
        }
        EXPECT_EQ(j["updates"], c.updates);
        EXPECT_EQ(j["usageRights"], c.usage_rights);
        EXPECT_EQ(j["certification"]["present"], c.certified);
        // A certified file must report intact bytes, the signer, the signing time converted to ISO
        // 8601 with its offset, and a trust note saying the chain was not checked.
        if (c.certified) {
            EXPECT_EQ(j["certification"]["intact"], true);
            EXPECT_EQ(j["certification"]["signer"], "Immigration, Refugees and Citizenship Canada");
            EXPECT_EQ(j["certification"]["signedAt"], "2018-01-08T16:35:02-05:00");
            EXPECT_THAT(j["certification"]["trust"].get<std::string>(), HasSubstr("not checked"));
        } else {
            // Without a certification the object holds only its "present" member.
            EXPECT_EQ(j["certification"].size(), 1u);
        }
    }
}

// One changed byte inside a signed range breaks the certification; the file still reads.
TEST(FormInfo, OneChangedSignedByteBreaksTheCertification) {
    TempDir dir;
    std::string bytes = read_bytes(filled_copy(dir, "imm5257e.pdf"));
    // A line end after "endobj" early in the file: white space either way, so the PDF still
    // parses the same, but the signed bytes differ.
    const size_t at = bytes.find("endobj\r", 1000);
    ASSERT_LT(at, 15000u);
    // Offset at + 6 is the '\r' after "endobj"; swapping it for '\n' keeps the length, so every
    // xref offset stays valid.
    bytes[at + 6] = '\n';
    const std::string tampered = dir.write("tampered.pdf", bytes);
    const nlohmann::json j = info_answer(tampered);
    ASSERT_FALSE(j.contains("error")) << j.dump();
    // The certification is still found but no longer intact, and the form number is read as
    // before.
    EXPECT_EQ(j["certification"]["present"], true);
    EXPECT_EQ(j["certification"]["intact"], false);
    EXPECT_EQ(j["form"], "IMM5257");
}

TEST(FormInfo, FilesThatAreNoFormAnswerClearly) {
    TempDir dir;
    // A PDF without XFA: no form, no certification.
    XfaPdf plain;
    plain.acroform = false;
    plain.crypt = Crypt::none;
    const nlohmann::json none = info_answer(dir.write("plain.pdf", build_pdf(plain)));
    EXPECT_TRUE(none["form"].is_null());
    EXPECT_TRUE(none["edition"].is_null());
    EXPECT_FALSE(none.contains("title"));
    EXPECT_EQ(none["certification"]["present"], false);
    // A text file, a missing path, a directory and a truncated PDF each return the error envelope
    // with a non-empty message.
    for (const std::string &bad : {dir.write("text.pdf", "not a pdf at all"), (dir.path / "missing.pdf").string(),
                                   dir.path.string(), dir.write("cut.pdf", "%PDF-1.7\n1 0 obj\n<<")}) {
        const nlohmann::json j = info_answer(bad);
        ASSERT_TRUE(j.contains("error")) << bad;
        EXPECT_FALSE(j["error"].get<std::string>().empty());
    }
}

TEST(FormInfo, FooterTextsAndPdfDates) {
    using P = std::pair<std::string, std::string>;
    // The number loses its inner space and the edition must be a parenthesised month-year. Text
    // after it is ignored, while a missing "(" or a year-only edition gives nullopt.
    EXPECT_EQ(bw::form_number_and_edition("IMM 5257 (02-2018) E"), P("IMM5257", "02-2018"));
    EXPECT_EQ(bw::form_number_and_edition("IMM1295 (09-2023) E page 1"), P("IMM1295", "09-2023"));
    EXPECT_EQ(bw::form_number_and_edition("IMM 5257 F)"), std::nullopt);
    EXPECT_EQ(bw::form_number_and_edition("IMM 5257 (2018) E"), std::nullopt);
    // PDF dates "D:YYYYMMDDHHmmSS" become ISO form: an offset like -05'00' turns into -05:00, a
    // "Z" is kept, no zone adds none, and text that is not a date comes back unchanged.
    EXPECT_EQ(bw::pdf_date_to_iso("D:20180108163502-05'00'"), "2018-01-08T16:35:02-05:00");
    EXPECT_EQ(bw::pdf_date_to_iso("D:20180202181312Z"), "2018-02-02T18:13:12Z");
    EXPECT_EQ(bw::pdf_date_to_iso("D:20180202181312"), "2018-02-02T18:13:12");
    EXPECT_EQ(bw::pdf_date_to_iso("yesterday"), "yesterday");
}
