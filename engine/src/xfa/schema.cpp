#include "xfa/schema.h"

#include <string_view>

#include "lib/error.h"
#include "lib/loaded_form.h"
#include "lib/xml_helpers.h"

namespace bw {

namespace {

std::string type_of(const TemplateNode &node) {
    if (node.className == "exclGroup") return "yesno";
    if (node.uiKind == "choiceList") return "dropdown";
    if (node.uiKind == "dateTimeEdit") return "date";
    if (node.uiKind == "checkButton") return "checkbox";
    if (node.uiKind == "numericEdit") return "number";
    return "text";
}

// The section a question belongs to: the second path piece (the first when there is one only).
std::string group_of(std::string_view path) {
    auto dot = path.find('.');
    if (dot == std::string_view::npos) return humanizeName(std::string(path));
    std::string_view rest = path.substr(dot + 1);
    return humanizeName(std::string(rest.substr(0, rest.find('.'))));
}

bool digit(char c) { return c >= '0' && c <= '9'; }
bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The digits at `at` (skipping spaces before them); `at` moves past them. Empty when none.
std::string digits_at(std::string_view s, size_t &at) {
    size_t i = at;
    while (i < s.size() && s[i] == ' ') ++i;
    size_t start = i;
    while (i < s.size() && digit(s[i]) && i - start < 4) ++i;
    if (i == start) return {};
    at = i;
    return std::string(s.substr(start, i - start));
}

// A single letter at `at` (after spaces) that ends a word: the part of a numbered question.
char part_letter_at(std::string_view s, size_t &at) {
    size_t i = at;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size() || !letter(s[i])) return 0;
    if (i + 1 < s.size() && s[i + 1] != ' ' && s[i + 1] != '.' && s[i + 1] != ':' && s[i + 1] != ')') return 0;
    // "Question 2 I want service in": a word of the question, not a part ("Question 2 B If ...").
    size_t next = i + 1;
    while (next < s.size() && s[next] == ' ') ++next;
    if (next > i + 1 && next < s.size() && s[next] >= 'a' && s[next] <= 'z') return 0;
    at = i + 1;
    return upper(s[i]);
}

}  // namespace

QuestionNumber questionNumber(std::string_view asked) {
    QuestionNumber out;
    size_t at = 0;
    // "1d. Have you ...": the number and part as printed beside the question.
    if (std::string n = digits_at(asked, at); !n.empty()) {
        if (at < asked.size() && letter(asked[at]) && at + 1 < asked.size() && (asked[at + 1] == '.' || asked[at + 1] == ')'))
            out.number = n + upper(asked[at]);
        return out;
    }
    // "[Section name Section] Question 8 B [Row 1] ..."; "[Employment] Record 2 ...".
    constexpr size_t kLead = 60;  // the number comes first; words later in the text are not one
    const std::string_view lead = asked.substr(0, kLead);
    if (size_t q = lead.find("Question "); q != std::string_view::npos) {
        at = q + 9;
        out.number = digits_at(asked, at);
        if (!out.number.empty())
            if (char part = part_letter_at(asked, at)) out.number += part;
    }
    for (std::string_view word : {"Row ", "Record "}) {
        size_t r = lead.find(word);
        if (r == std::string_view::npos) continue;
        size_t after = r + word.size();
        std::string n = digits_at(asked, after);
        if (!n.empty()) out.row = std::stoi(n);
        break;
    }
    return out;
}

std::vector<FieldSpec> schema(const std::string &pdf_path) {
    LoadedForm form = load_form(pdf_path);
    if (!form.template_) throw Error(form.template_error.empty() ? "PDF 无 template 包" : form.template_error);
    pugi::xml_document template_doc, datasets_doc;
    xml::parse(template_doc, *form.template_);
    pugi::xml_node datasets_root;
    try {
        xml::parse(datasets_doc, form.datasets);
        datasets_root = datasets_doc.document_element();
    } catch (const Error &) {
        // Without readable data, bound drop-down lists simply have no choices.
    }
    return schemaOfTemplate(template_doc.document_element(), datasets_root);
}

std::vector<FieldSpec> schemaOfTemplate(const pugi::xml_node &template_root,
                                        const pugi::xml_node &datasets_root) {
    std::vector<TemplateNode> nodes = collectTemplateNodes(template_root);
    ChoiceOptions choices = collectChoiceOptions(template_root, datasets_root);

    std::vector<FieldSpec> specs;
    for (const TemplateNode &n : nodes) {
        // A question is a value a person gives: a field or exclusion group with data of its own
        // (the buttons of a group have none), shown, open for input and not a barcode.
        if (n.className == "subform" || n.dataPath.empty()) continue;
        if (n.presence != "visible" || n.uiKind == "button" || n.uiKind == "barcode") continue;
        if (n.access == "readOnly" || n.access == "protected" || n.access == "nonInteractive") continue;
        FieldSpec spec;
        spec.path = n.dataPath;
        spec.som = "form1." + n.path;
        spec.label = n.label;
        spec.asked = n.asked;
        spec.section = n.section;
        const QuestionNumber number = questionNumber(n.asked);
        spec.number = number.number;
        spec.row = number.row;
        spec.type = type_of(n);
        spec.required = n.mandatory == "error";
        spec.group = group_of(std::string_view(n.dataPath).substr(n.dataPath.find('.') + 1));
        if (spec.type == "dropdown") {
            std::string_view last = n.path;
            if (auto dot = last.rfind('.'); dot != std::string_view::npos) last.remove_prefix(dot + 1);
            last = last.substr(0, last.find('['));
            if (auto it = choices.find(std::string(last)); it != choices.end()) spec.options = it->second;
        }
        specs.push_back(std::move(spec));
    }
    return specs;
}

}  // namespace bw
