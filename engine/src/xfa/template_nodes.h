#pragma once
// The template walk: named subforms, exclusion groups and fields with their paths, labels and
// kinds. Shared by the schema and by the validation run.
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace bw {

struct TemplateNode {
    // The node's place among the form's objects, as the form's scripts name it: the names of the
    // named subforms, exclusion groups and fields above it, without the root "form1", with "[k]"
    // (k > 0) where it is the k-th of same-name siblings ("Page3.BackgroundInfo.Choice[1]").
    std::string path;
    std::string className;  // "subform", "exclGroup" or "field"
    std::string mandatory;  // "error" or "disabled"
    std::string presence;   // the presence attribute, "visible" when absent
    std::string uiKind;     // fields: the ui element's one-of child ("textEdit" by default)
    std::string label;      // empty for subforms
    // The question in the form's own words, as it speaks them to a screen reader (the assist's
    // speech, else its tool tip); empty for subforms and where the form says nothing.
    std::string asked;
    // The heading the form prints over the part of the page the node sits in ("PASSPORT"), without
    // a trailing " (CONTINUED)"; empty where no heading covers it.
    std::string section;
    std::string access;     // the access attribute, "open" when absent
    // The data element the node's value binds to, written as the data dump writes it ("form1."
    // then element names, "[k]" on every name that repeats among its siblings). Subforms and
    // exclusion groups bound to nothing (<bind match="none"/>) add no level to the data; a field
    // or exclusion group bound to nothing, and the buttons of an exclusion group, have none (empty).
    std::string dataPath;
    // A check button's "on" value (the first of its items): its value while its exclusion group
    // holds that value.
    std::string onValue;
    // The node's own scripts by activity ("click", "exit", ... from <event activity>; "calculate"
    // from <calculate>), in document order.
    std::vector<std::pair<std::string, std::string>> scripts;
};

struct FieldOption {
    std::string value, label;
};
using ChoiceOptions = std::map<std::string, std::vector<FieldOption>>;

std::vector<TemplateNode> collectTemplateNodes(const pugi::xml_node &template_root);
ChoiceOptions collectChoiceOptions(const pugi::xml_node &template_root,
                                   const pugi::xml_node &datasets_root);
std::string captionText(const pugi::xml_node &element);
std::string humanizeName(const std::string &name);

}  // namespace bw
