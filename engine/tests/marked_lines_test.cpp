// Option marks beside text lines: pages printed by real producers, and small hand-made pages for
// the shapes a mark is made of, where it stands to its text, glyph marks and the type's style.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include "pdf_text/marked_lines.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "pdf_text/pdf_lines.h"

using namespace bw;

namespace {

std::string fixture(const std::string &name) { return std::string(BW_FIXTURES_DIR) + "/pdf_text/" + name; }

const char *mark_name(Mark m) {
    switch (m) {
        case Mark::none:
            return "none";
        case Mark::open:
            return "open";
        case Mark::filled:
            return "filled";
        case Mark::unclear:
            return "unclear";
    }
    return "?";
}

// "label [mark]" for a marked line, the text alone for an unmarked one: what a failing case prints.
std::vector<std::string> described(const std::vector<MarkedLine> &lines) {
    std::vector<std::string> out;
    for (const MarkedLine &l : lines)
        out.push_back(l.mark == Mark::none ? l.text : l.label + " [" + mark_name(l.mark) + "]");
    return out;
}

// A circle of radius r around (x, y) as four Bézier arcs, for a path operator to paint.
std::string circle(float x, float y, float r) {
    const float k = 0.5523f * r;
    std::ostringstream s;
    s << x + r << ' ' << y << " m " << x + r << ' ' << y + k << ' ' << x + k << ' ' << y + r << ' ' << x << ' ' << y + r
      << " c " << x - k << ' ' << y + r << ' ' << x - r << ' ' << y + k << ' ' << x - r << ' ' << y << " c " << x - r
      << ' ' << y - k << ' ' << x - k << ' ' << y - r << ' ' << x << ' ' << y - r << " c " << x + k << ' ' << y - r
      << ' ' << x + r << ' ' << y - k << ' ' << x + r << ' ' << y << " c h ";
    return s.str();
}

// Text at (x, y) in the regular font, 11 points.
std::string text(float x, float y, const std::string &t) {
    std::ostringstream s;
    s << "BT /R 11 Tf " << x << ' ' << y << " Td (" << t << ") Tj ET ";
    return s.str();
}

// A page with the fonts /R (regular, no map) and /B (its name says bold).
std::string write_page(const std::string &name, const std::string &content) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/R", pdf.makeIndirectObject(
                               QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")));
    fonts.replaceKey("/B", pdf.makeIndirectObject(QPDFObjectHandle::parse(
                               "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+DejaVuSans-Bold >>")));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    resources.replaceKey("/ExtGState", QPDFObjectHandle::parse("<< /Thick << /LW 2 >> >>"));
    resources.replaceKey(
        "/Pattern", QPDFObjectHandle::parse(
                        "<< /P1 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] "
                        "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> >> >>"));
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    const std::string path = (std::filesystem::path(testing::TempDir()) / ("marked_lines_" + name + ".pdf")).string();
    QPDFWriter writer(pdf, path.c_str());
    writer.setStaticID(true);
    writer.write();
    return path;
}

// The rings below are 10 points wide around (55, 704): a line of 11-point text at baseline 700
// starts 8 points to their right.
const std::string kRing = "0.4 G 1 w " + circle(55, 704, 5) + "S ";
const std::string kDot = "0 0.47 0.49 rg " + circle(55, 704, 2.5) + "f ";
const std::string kWhiteFace = "1 g " + circle(55, 704, 5) + "f ";

struct MarkCase {
    const char *name;
    std::string content;
    std::vector<std::string> expected;
};
void PrintTo(const MarkCase &c, std::ostream *os) { *os << c.name; }

class MarkedLinesShapes : public testing::TestWithParam<MarkCase> {};

TEST_P(MarkedLinesShapes, Lines) {
    const MarkCase &c = GetParam();
    EXPECT_EQ(described(pdf_marked_lines(write_page(c.name, c.content))), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MarkedLinesShapes,
    testing::Values(
        MarkCase{"ring_alone_is_open", kRing + text(68, 700, "Single"), {"Single [open]"}},
        MarkCase{"ring_with_dot_is_filled", kRing + kDot + text(68, 700, "Married"), {"Married [filled]"}},
        // Chromium's own radio button: a white face, the ring stroked over it, the dot when chosen.
        MarkCase{"white_face_is_not_ink", kWhiteFace + kRing + text(68, 700, "No"), {"No [open]"}},
        MarkCase{"white_face_with_dot", kWhiteFace + kRing + kDot + text(68, 700, "Yes"), {"Yes [filled]"}},
        // What is drawn last decides: a dot painted over by the face does not show.
        MarkCase{"dot_under_the_face_is_hidden", kRing + kDot + kWhiteFace + text(68, 700, "x"), {"x [open]"}},
        // A check box: a blue face with a white tick, or a grey frame with a dark tick.
        MarkCase{"filled_box_with_white_tick",
                 "0 0.46 1 rg 50 699 10 10 re f 1 G /Thick gs 52 704 m 54 701 l 58 707 l S " + text(68, 700, "English"),
                 {"English [filled]"}},
        MarkCase{"tick_in_an_empty_box",
                 "0.5 G 1 w 50 699 10 10 re S 0 G /Thick gs 51 704 m 54 700 l 59 708 l S " + text(68, 700, "French"),
                 {"French [filled]"}},
        MarkCase{"empty_box", "1 g 0.5 G 50 699 10 10 re B " + text(68, 700, "Chinese"), {"Chinese [open]"}},
        // A ring and its dot as one even-odd path: outer and inner edge, then the dot.
        MarkCase{"even_odd_ring",
                 "0.4 g " + circle(55, 704, 5) + circle(55, 704, 4) + "f* " + text(68, 700, "a"),
                 {"a [open]"}},
        MarkCase{"even_odd_ring_with_dot",
                 "0 g " + circle(55, 704, 5) + circle(55, 704, 4) + circle(55, 704, 2.5) + "f* " + text(68, 700, "b"),
                 {"b [filled]"}},
        MarkCase{
            "pattern_dot_is_ink", kRing + "/Pattern cs /P1 scn 52 701 6 6 re f " + text(68, 700, "c"), {"c [filled]"}},
        MarkCase{
            "a_speck_is_unclear", kRing + "0 g " + circle(56, 705, 0.6) + "f " + text(68, 700, "d"), {"d [unclear]"}},
        // Sizes and shapes that are no mark: a bullet, a banner, a bar, a ring far from any text.
        MarkCase{"small_bullet_is_no_mark", "0 g " + circle(55, 704, 2) + "f " + text(68, 700, "item"), {"item"}},
        MarkCase{"large_shape_is_no_mark", "0 g " + circle(40, 704, 20) + "f " + text(68, 700, "banner"), {"banner"}},
        MarkCase{"long_bar_is_no_mark", "0 g 40 699 24 10 re f " + text(68, 700, "bar"), {"bar"}},
        MarkCase{"text_too_far_right", kRing + kDot + text(160, 700, "far"), {"far"}},
        MarkCase{"text_left_of_the_ring", kRing + kDot + text(10, 700, "Q"), {"Q"}},
        MarkCase{"ring_on_another_line", kRing + kDot + text(68, 680, "below"), {"below"}},
        // A broken matrix throws the ring far off any page: no mark, and nothing overflows.
        MarkCase{"ring_far_off_the_page",
                 "q 1 0 0 1 100000000000.0 -100000000000.0 cm " + kRing + kDot + "Q " + text(68, 700, "far off"),
                 {"far off"}},
        // Scaled and flipped like a browser's print: the ring is found in page space.
        MarkCase{"flipped_page_matrix",
                 "q .5 0 0 -.5 0 792 cm 0.4 G 2 w " + circle(110, 176, 10) + "S 0 g " + circle(110, 176, 5) +
                     "f Q BT /R 11 Tf 68 700 Td (flipped) Tj ET",
                 {"flipped [filled]"}}),
    [](const auto &param) { return std::string(param.param.name); });

INSTANTIATE_TEST_SUITE_P(Lines, MarkedLinesShapes,
                         testing::Values(
                             // Two options on one line become two lines, each with its own mark.
                             MarkCase{"two_marks_split_a_line",
                                      kRing + text(68, 700, "Yes") + "0.4 G 1 w " + circle(155, 704, 5) + "S 0 g " +
                                          circle(155, 704, 2.5) + "f " + text(168, 700, "No"),
                                      {"Yes [open]", "No [filled]"}},
                             MarkCase{"text_before_the_first_mark_stays_unmarked",
                                      text(10, 700, "Q3") + kRing + kDot + text(68, 700, "A"),
                                      {"Q3", "A [filled]"}}),
                         [](const auto &param) { return std::string(param.param.name); });

// Glyph marks come from the text itself: the pieces are made directly, as the fonts of a
// hand-made page would need ToUnicode maps for these characters.
TEST(MarkedLinesGlyphs, MarkGlyphsStartOptions) {
    auto piece = [](float x, const std::string &t) {
        TextPiece p;
        p.x = x, p.y = 700, p.text = t, p.size = 11;
        return p;
    };
    struct Case {
        const char *name;
        std::vector<TextPiece> pieces;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"open and filled on one line", {piece(50, "○ Yes  ● No")}, {"Yes [open]", "No [filled]"}},
        {"boxes", {piece(50, "☑ 中文 Chinese")}, {"中文 Chinese [filled]"}},
        {"empty box", {piece(50, "☐"), piece(60, " 法语 French")}, {"法语 French [open]"}},
        {"text before the first glyph",
         {piece(50, "3. Languages ☑ A ☐ B")},
         {"3. Languages", "A [filled]", "B [open]"}},
        {"a glyph inside a word is text", {piece(50, "a●b")}, {"a●b"}},
        {"other glyphs",
         {piece(50, "◉ a ◯ b ✔ c □ d ■ e ☒ f ✓ g")},
         {"a [filled]", "b [open]", "c [filled]", "d [open]", "e [filled]", "f [filled]", "g [filled]"}},
    };
    for (const Case &c : cases) EXPECT_EQ(described(mark_lines(c.pieces, {})), c.expected) << c.name;
    const std::vector<MarkedLine> lines = mark_lines({piece(50, "● 已婚 Married")}, {});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "● 已婚 Married");  // as printed
    EXPECT_EQ(lines[0].label, "已婚 Married");
}

// How each line's type is set: the size on the page, bold by the font's name or by filling and
// stroking the glyphs, the colour's lightness.
TEST(MarkedLinesStyle, SizeBoldAndLightness) {
    const std::string content =
        "BT /B 12 Tf 72 700 Td (1. Heading) Tj ET "
        "q BT 0.38 0.37 0.36 rg /R 9 Tf 72 680 Td (subtitle) Tj ET Q "
        "q 2 0 0 2 0 0 cm BT /R 5 Tf 1 0 0 1 36 330 Tm (doubled) Tj ET Q "
        "BT /R 10 Tf 2 Tr 72 640 Td (stroked) Tj ET "
        "BT 0 0 0 1 k /R 10 Tf 72 620 Td (cmyk black) Tj /B 10 Tf ( bold tail) Tj ET";
    const std::vector<MarkedLine> lines = pdf_marked_lines(write_page("style", content));
    ASSERT_EQ(lines.size(), 5u) << testing::PrintToString(described(lines));
    struct Expected {
        const char *text;
        float size;
        bool bold;
        float lightness;
    };
    const Expected expected[] = {{"1. Heading", 12, true, 0},
                                 {"subtitle", 9, false, 0.37f},
                                 {"doubled", 10, false, 0},
                                 {"stroked", 10, true, 0},
                                 {"cmyk black bold tail", 10, true, 0}};
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(lines[i].text, expected[i].text);
        EXPECT_NEAR(lines[i].size, expected[i].size, 0.01);
        EXPECT_EQ(lines[i].bold, expected[i].bold);
        EXPECT_NEAR(lines[i].lightness, expected[i].lightness, 0.01);
    }
}

// A page of more small shapes than the reader keeps gives its text without drawn marks: the
// reader does not guess which of them it would have kept.
TEST(MarkedLinesLimits, TooManyShapesGiveNoDrawnMarks) {
    std::string content;
    for (size_t i = 0; i <= kMaxPageShapes; ++i)
        content += std::to_string(100 + (i % 40) * 10) + ' ' + std::to_string(20 + (i / 40) % 60 * 10) + " 8 8 re f\n";
    content += kRing + kDot + text(68, 700, "Married");
    const std::vector<MarkedLine> lines = pdf_marked_lines(write_page("many_shapes", content));
    EXPECT_EQ(described(lines), std::vector<std::string>{"Married"});
}

// The text of every line is the text pdf_lines gives, for a page without marks.
TEST(MarkedLinesProducers, UnmarkedTextIsThePlainLines) {
    std::vector<std::string> texts;
    for (const MarkedLine &l : pdf_marked_lines(fixture("chromium_page.pdf"))) texts.push_back(l.text);
    EXPECT_EQ(texts, pdf_lines(fixture("chromium_page.pdf")));
}

// The same options printed by three producers (option_marks.html): Chromium draws radio buttons
// and check boxes as paths, LibreOffice drops them, and from option_marks_glyphs.html it prints
// the marks as glyphs.
TEST(MarkedLinesProducers, ChosenOptionsOfThreeProducers) {
    const std::vector<std::string> chosen = {
        "1. Marital status", "Single [open]",     "Married [filled]", "Divorced [open]", "2. Languages",
        "Chinese [filled]",  "English [filled]",  "French [open]",    "3. Status",       "Visitor [open]",
        "Worker [filled]",   "4. Refused before", "Yes [open]",       "No [open]"};
    EXPECT_EQ(described(pdf_marked_lines(fixture("option_marks_chromium.pdf"))), chosen);
    EXPECT_EQ(described(pdf_marked_lines(fixture("option_marks_glyphs_libreoffice.pdf"))), chosen);
    const std::vector<std::string> dropped = {
        "1. Marital status", "Single",  "Married", "Divorced",          "2. Languages", "Chinese", "English", "French",
        "3. Status",         "Visitor", "Worker",  "4. Refused before", "Yes",          "No"};
    EXPECT_EQ(described(pdf_marked_lines(fixture("option_marks_libreoffice.pdf"))), dropped);
}

}  // namespace
