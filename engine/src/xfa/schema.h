#pragma once
// The questions of a form: path, label, type, group, required flag and choices.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xfa/template_nodes.h"

namespace bw {

struct FieldSpec {
    // path: the data element the question fills, as the dump names it; som: the form object as
    // the form's scripts name it ("form1." then every named subform, "[k]" from the second
    // same-name sibling on), which is how earlier versions named the question.
    std::string path, som, label, type, group;
    // The question in the form's own words; its number as the form prints it ("8B"; empty where
    // the form gives none); the row of a table it sits in (1 on; 0: not in a table); the heading
    // of the part of the form it is in ("PASSPORT").
    std::string asked, number;
    int row = 0;
    std::string section;
    bool required = false;
    std::optional<std::vector<FieldOption>> options;
};

struct QuestionNumber {
    std::string number;
    int row = 0;
};
// The number and row a question's words give: "Question 8 B Row 1 Country ..." is 8B in row 1,
// "1d. Have you taken ..." is 1D, "Employment Record 2 City/Town" row 2 without a number.
QuestionNumber questionNumber(std::string_view asked);

std::vector<FieldSpec> schema(const std::string &pdf_path);
// The questions of an already parsed template; datasets_root may be empty (no bound choices).
std::vector<FieldSpec> schemaOfTemplate(const pugi::xml_node &template_root,
                                        const pugi::xml_node &datasets_root);

}  // namespace bw
