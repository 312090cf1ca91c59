#pragma once
// The questions of a form: path, label, type, group, required flag and choices.
#include <optional>
#include <string>
#include <vector>

#include "xfa/template_nodes.h"

namespace bw {

struct FieldSpec {
    // path: the data element the question fills, as the dump names it; som: the form object as
    // the form's scripts name it ("form1." then every named subform, "[k]" from the second
    // same-name sibling on), which is how earlier versions named the question.
    std::string path, som, label, type, group;
    bool required = false;
    std::optional<std::vector<FieldOption>> options;
};

std::vector<FieldSpec> schema(const std::string &pdf_path);
// The questions of an already parsed template; datasets_root may be empty (no bound choices).
std::vector<FieldSpec> schemaOfTemplate(const pugi::xml_node &template_root,
                                        const pugi::xml_node &datasets_root);

}  // namespace bw
