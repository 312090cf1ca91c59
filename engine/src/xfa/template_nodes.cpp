#include "xfa/template_nodes.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "lib/xml_helpers.h"

namespace bw {

namespace {

using xml::local_name;

using xml::space_length_at;

// The text with every run of white space collapsed to one space and no space at either end.
std::string collapse_spaces(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    bool pending = false;
    for (size_t i = 0; i < s.size();) {
        if (size_t n = space_length_at(s, i)) {
            pending = true;
            i += n;
            continue;
        }
        if (pending && !out.empty()) out.push_back(' ');
        pending = false;
        out.push_back(s[i++]);
    }
    return out;
}

std::string_view cut_at_bracket(std::string_view s) {
    auto b = s.find('[');
    return b == std::string_view::npos ? s : s.substr(0, b);
}

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A caption too short to name a question on its own ("", "MM", "DD", "YYYY", one CJK character).
bool is_weak(const std::string &caption) { return caption.size() < 4 || caption == "YYYY"; }

std::string ui_kind(const pugi::xml_node &field) {
    pugi::xml_node ui = xml::first_child(field, "ui");
    for (pugi::xml_node c = ui.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        std::string_view name = local_name(c);
        if (name == "picture" || name == "extras") continue;
        return std::string(name);
    }
    return "textEdit";
}

// The first value of the field's first <items> list.
std::string on_value(const pugi::xml_node &field) {
    for (pugi::xml_node c = xml::first_child(field, "items").first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return xml::trimmed_text(c);
    return {};
}

// The element's own event scripts (<event activity="...">) and its calculate script.
std::vector<std::pair<std::string, std::string>> scripts_of(const pugi::xml_node &element) {
    std::vector<std::pair<std::string, std::string>> out;
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        std::string_view kind = local_name(c);
        if (kind != "event" && kind != "calculate") continue;
        std::string text = xml::text(xml::first_child(c, "script")).value_or(std::string());
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        std::string activity = kind == "event" ? c.attribute("activity").value() : "calculate";
        auto same = std::find_if(out.begin(), out.end(), [&](const auto &e) { return e.first == activity; });
        if (same != out.end())
            same->second += "\n;\n" + text;  // two scripts of one activity run one after the other
        else
            out.emplace_back(std::move(activity), std::move(text));
    }
    return out;
}

// The first of the element's assist texts, in the order given, white space collapsed.
std::string assist_of(const pugi::xml_node &element, std::initializer_list<const char *> kinds) {
    pugi::xml_node assist = xml::first_child(element, "assist");
    for (const char *kind : kinds) {
        std::string text = collapse_spaces(xml::text(xml::first_child(assist, kind)).value_or(std::string()));
        if (!text.empty()) return xml::trim(text);
    }
    return {};
}

// The question as the form speaks it to a screen reader: the assist's tool tip, else its speech.
std::string assist_text(const pugi::xml_node &element) { return assist_of(element, {"toolTip", "speak"}); }

// The question as the form asks it: the assist's speech (the whole question, "Question 8 B Row 1
// Country. If you replied Yes ..."), else its tool tip (in these forms a short name or a format
// example where there is speech too).
std::string spoken_question(const pugi::xml_node &element) { return assist_of(element, {"speak", "toolTip"}); }

// All the text of an element's descendants, white space collapsed.
std::string inner_text(const pugi::xml_node &element) {
    std::string out;
    for (pugi::xml_node n = element.first_child(); n;) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value(), out += ' ';
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling() && n != element) n = n.parent();
        if (!n || n == element) break;
        n = n.next_sibling();
    }
    return xml::trim(collapse_spaces(out));
}

bool ends_with_title(std::string_view name) {
    if (name.size() < 5) return false;
    std::string_view tail = name.substr(name.size() - 5);
    return (tail[0] == 't' || tail[0] == 'T') && tail.substr(1) == "itle";
}

// How far up a heading or a question looks for the part of the page it belongs to. The forms nest
// about ten levels; the bound keeps a template nested thousands deep linear.
constexpr int kSectionDepth = 64;

// The heading a draw prints, when it is a section heading: all capitals ("PASSPORT", "LANGUAGE(S)"),
// drawn on the page body (not the page frame) as a title or in a section header subform.
std::string heading_of(const pugi::xml_node &draw) {
    pugi::xml_node subform;
    int depth = 0;
    for (pugi::xml_node a = draw.parent(); a && depth < kSectionDepth; a = a.parent(), ++depth) {
        std::string_view kind = local_name(a);
        if (kind == "pageSet") return {};
        if (!subform && kind == "subform") subform = a;
    }
    std::string_view name = draw.attribute("name").value();
    std::string_view holder = subform.attribute("name").value();
    const bool titled = ends_with_title(name) && name != "AppTitle";
    if (!titled && holder.find("SectionHeader") == std::string_view::npos && holder != "Header") return {};
    std::string text = inner_text(xml::first_child(draw, "value"));
    int letters = 0;
    bool only_date_letters = true;
    for (char c : text) {
        if (is_lower(c)) return {};
        if (is_upper(c)) {
            ++letters;
            if (c != 'Y' && c != 'M' && c != 'D') only_date_letters = false;
        }
    }
    if (letters < 4 || only_date_letters) return {};
    constexpr std::string_view continued = " (CONTINUED)";
    if (text.size() > continued.size() && text.compare(text.size() - continued.size(), continued.size(), continued) == 0)
        text.resize(text.size() - continued.size());
    return text;
}

std::string mandatory_of(const pugi::xml_node &element) {
    pugi::xml_node validate = xml::first_child(element, "validate");
    return std::string_view(validate.attribute("nullTest").value()) == "error" ? "error" : "disabled";
}

// Where the walk stands: the path prefix and the group caption handed to an element's children.
struct Scope {
    std::string prefix, group;
    std::string data_prefix;  // the data path of the data group the children bind into
    bool has_data = false;    // false outside the form's root and below a value
};

// Visits every element below root depth first in document order without recursion (templates
// from outside can nest arbitrarily deep). visit(element, scope) returns the scope for its children.
template <class Visit>
void walk(const pugi::xml_node &root, Visit visit) {
    struct Frame {
        pugi::xml_node child;  // next child to look at
        Scope scope;           // the scope of the children of this level
    };
    std::vector<Frame> stack;
    stack.push_back({root.first_child(), Scope{}});
    // Every level holds its own copy of the scope; a long prefix or caption repeated over
    // thousands of levels would need memory quadratic in the depth.
    size_t scope_bytes = 0;
    while (!stack.empty()) {
        Frame &top = stack.back();
        pugi::xml_node node = top.child;
        if (!node) {
            stack.pop_back();
            continue;
        }
        top.child = node.next_sibling();
        if (node.type() != pugi::node_element) continue;
        Scope inner = visit(node, top.scope);  // `top` may dangle after the push below
        if (pugi::xml_node first = node.first_child()) {
            xml::count_walk_bytes(scope_bytes, inner.prefix.size() + inner.group.size() + inner.data_prefix.size(),
                                  "template");
            stack.push_back({first, std::move(inner)});
        }
    }
}

}  // namespace

std::string captionText(const pugi::xml_node &element) {
    pugi::xml_node text =
        xml::first_child(xml::first_child(xml::first_child(element, "caption"), "value"), "text");
    if (!text) return {};
    std::string joined = collapse_spaces(xml::text(text).value_or(std::string()));
    size_t stars = joined.find_first_not_of('*');
    if (stars == std::string::npos) return {};
    return xml::trim(std::string_view(joined).substr(stars));
}

std::string humanizeName(const std::string &name) {
    std::string_view s = cut_at_bracket(name);
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (i > 0 && is_upper(c)) {
            char prev = s[i - 1];
            bool next_lower = i + 1 < s.size() && is_lower(s[i + 1]);
            if (is_lower(prev) || is_digit(prev) || (is_upper(prev) && next_lower)) out.push_back(' ');
        }
        out.push_back(c);
    }
    return out;
}

namespace {

bool is_container(std::string_view kind) { return kind == "subform" || kind == "exclGroup" || kind == "field"; }

bool bound_to_nothing(const pugi::xml_node &element) {
    return std::string_view(xml::first_child(element, "bind").attribute("match").value()) == "none";
}

// A named subform, exclusion group or field: an object of its own among the form's objects.
bool is_form_object(const pugi::xml_node &e) { return is_container(local_name(e)) && e.attribute("name"); }

// The children of `parent` one level down among the form's objects (pass has_data: among the data
// elements), found through the elements that add no level: unnamed subforms, areas, page sets,
// and (for the data) subforms and groups bound to nothing.
template <class Counts>
void level_children(const pugi::xml_node &parent, bool data, Counts &&add) {
    std::vector<pugi::xml_node> stack;
    auto push_children = [&](const pugi::xml_node &n) {
        std::vector<pugi::xml_node> kids;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) kids.push_back(c);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);  // document order
    };
    push_children(parent);
    while (!stack.empty()) {
        pugi::xml_node c = stack.back();
        stack.pop_back();
        std::string_view kind = local_name(c);
        if (is_form_object(c)) {
            if (!data) {
                add(c);
                continue;
            }
            if (!bound_to_nothing(c)) {
                add(c);
                continue;
            }
            if (kind == "field") continue;  // a field bound to nothing has no data
        } else if (kind == "field" || kind == "draw" || kind == "script" || kind == "proto") {
            continue;
        }
        push_children(c);
    }
}

// The "[k]" of every element among its same-name siblings: the form's objects index from 1 on
// (instance 0 is written without), the data elements on every name that repeats.
struct Indexes {
    std::unordered_map<const void *, std::string> form, data;
};

void index_level(const pugi::xml_node &parent, bool data, std::unordered_map<const void *, std::string> &out) {
    std::vector<pugi::xml_node> kids;
    std::unordered_map<std::string_view, int> count;
    level_children(parent, data, [&](const pugi::xml_node &c) {
        kids.push_back(c);
        ++count[c.attribute("name").value()];
    });
    std::unordered_map<std::string_view, int> seen;
    for (const pugi::xml_node &c : kids) {
        std::string_view name = c.attribute("name").value();
        int k = seen[name]++;
        if (data ? count[name] > 1 : k > 0) out[c.internal_object()] = "[" + std::to_string(k) + "]";
    }
}

Indexes collect_indexes(const pugi::xml_node &template_root) {
    Indexes ix;
    // Every element that can have form children or data children is one level's parent.
    pugi::xml_node n = template_root;
    std::vector<pugi::xml_node> stack{template_root};
    while (!stack.empty()) {
        n = stack.back();
        stack.pop_back();
        std::string_view kind = local_name(n);
        if (n == template_root || (is_form_object(n) && kind != "field")) {
            index_level(n, false, ix.form);
            if (n == template_root || (kind == "subform" && !bound_to_nothing(n))) index_level(n, true, ix.data);
        }
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) stack.push_back(c);
    }
    return ix;
}

std::string indexed(const std::unordered_map<const void *, std::string> &ix, const pugi::xml_node &e) {
    auto it = ix.find(e.internal_object());
    return it == ix.end() ? std::string() : it->second;
}

std::string joined(const std::string &prefix, const std::string &segment) {
    return prefix.empty() ? segment : prefix + "." + segment;
}

}  // namespace

std::vector<TemplateNode> collectTemplateNodes(const pugi::xml_node &template_root) {
    // The root element is the template itself; its first subform is the form's root ("form1").
    const pugi::xml_node form_root = [&] {
        for (pugi::xml_node c = template_root.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element && local_name(c) == "subform") return c;
        return pugi::xml_node();
    }();
    const Indexes ix = form_root ? collect_indexes(form_root) : Indexes{};
    const std::string root_name = form_root && *form_root.attribute("name").value() ? form_root.attribute("name").value() : "form1";

    std::vector<TemplateNode> nodes;
    struct Spoken {
        size_t node;
        bool bare;
        std::string text;
    };
    std::vector<Spoken> spoken;  // the yes/no questions' assist texts, in document order
    size_t node_bytes = 0;  // paths and labels kept: a long group caption repeats in every label
    // The section headings (document order, text) under each element that holds one, and each
    // node's element and place in document order.
    std::unordered_map<const void *, std::vector<std::pair<size_t, std::string>>> headings_under;
    std::vector<std::pair<pugi::xml_node, size_t>> node_elements;
    size_t order = 0;
    walk(template_root, [&](const pugi::xml_node &element, const Scope &scope) -> Scope {
        std::string_view kind = local_name(element);
        bool is_field = kind == "field";
        ++order;
        if (kind == "draw") {
            std::string heading = heading_of(element);
            if (!heading.empty()) {
                xml::count_walk_bytes(node_bytes, heading.size() * kSectionDepth, "template");
                int depth = 0;
                for (pugi::xml_node a = element.parent(); a && depth < kSectionDepth; a = a.parent(), ++depth)
                    headings_under[a.internal_object()].emplace_back(order, heading);
            }
        }
        if (!is_container(kind)) return scope;
        if (element == form_root) {
            Scope inner;
            inner.group = captionText(element);
            inner.data_prefix = root_name;
            inner.has_data = true;
            return inner;
        }
        pugi::xml_attribute name_attr = element.attribute("name");
        if (!name_attr) return scope;  // an unnamed subform adds no level
        std::string name = name_attr.value();

        Scope inner;
        inner.prefix = joined(scope.prefix, name + indexed(ix.form, element));
        std::string caption = captionText(element);
        inner.group = (!is_field && !caption.empty()) ? caption : scope.group;

        TemplateNode node;
        node.path = inner.prefix;
        if (!bound_to_nothing(element)) {
            if (scope.has_data) node.dataPath = scope.data_prefix + "." + name + indexed(ix.data, element);
            if (kind == "subform") {
                inner.data_prefix = node.dataPath;
                inner.has_data = scope.has_data;
                node.dataPath.clear();  // a data group holds no value itself
            }
            // The buttons of a bound exclusion group have no data of their own.
        } else if (!is_field) {
            inner.data_prefix = scope.data_prefix;  // adds no level to the data
            inner.has_data = scope.has_data;
        }
        node.className = std::string(kind);
        node.mandatory = kind == "subform" ? "disabled" : mandatory_of(element);
        pugi::xml_attribute presence = element.attribute("presence");
        node.presence = presence ? presence.value() : "visible";
        pugi::xml_attribute access = element.attribute("access");
        node.access = access ? access.value() : "open";
        if (is_field) node.uiKind = ui_kind(element);
        if (node.uiKind == "checkButton") node.onValue = on_value(element);
        node.scripts = scripts_of(element);
        size_t script_bytes = 0;
        for (const auto &[activity, text] : node.scripts) script_bytes += activity.size() + text.size();
        if (kind != "subform") {
            if (!is_weak(caption)) {
                node.label = caption;
            } else {
                node.label = humanizeName(name);
                if (!scope.group.empty()) node.label = scope.group + " - " + node.label;
            }
        }
        xml::count_walk_bytes(node_bytes, node.path.size() + node.dataPath.size() + node.label.size() + script_bytes,
                              "template");
        if (kind != "subform") {
            node.asked = spoken_question(element);
            xml::count_walk_bytes(node_bytes, node.asked.size(), "template");
        }
        node_elements.emplace_back(element, order);
        if (kind == "exclGroup") {
            std::string asked = assist_text(element);
            // A yes/no question named only "Choice": its own words from the assist, unless an
            // earlier question already speaks them (the forms copy some of these texts).
            const bool bare = is_weak(caption) && scope.group.empty() && cut_at_bracket(name) == "Choice";
            xml::count_walk_bytes(node_bytes, asked.size(), "template");
            spoken.push_back({nodes.size(), bare, std::move(asked)});
        }
        nodes.push_back(std::move(node));
        return inner;
    });
    std::unordered_map<std::string_view, int> times_spoken;
    for (const Spoken &s : spoken) {
        if (s.text.empty()) continue;
        if (times_spoken[s.text]++ == 0 && s.bare) nodes[s.node].label = s.text;
    }
    // A node's section: that of the nearest element above it that holds headings. Where one holds
    // several (a page with two parts), the last heading before the node, else the first after it.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const auto &[element, at] = node_elements[i];
        int depth = 0;
        for (pugi::xml_node a = element.parent(); a && depth < kSectionDepth; a = a.parent(), ++depth) {
            auto it = headings_under.find(a.internal_object());
            if (it == headings_under.end()) continue;
            const auto &list = it->second;
            const std::pair<size_t, std::string> *chosen = &list.front();
            for (const auto &h : list)
                if (h.first < at) chosen = &h;
            nodes[i].section = chosen->second;
            break;
        }
    }
    return nodes;
}

namespace {

using OptionList = std::vector<FieldOption>;

std::vector<std::string> item_texts(const pugi::xml_node &items) {
    std::vector<std::string> out;
    for (pugi::xml_node c = items.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        std::string_view n = local_name(c);
        if (n == "text" || n == "integer" || n == "float" || n == "decimal") out.push_back(xml::trimmed_text(c));
    }
    return out;
}

// The zipped (saved value, display label) pairs of the field's `items` lists, or nothing.
OptionList listed_options(const pugi::xml_node &field) {
    std::optional<std::vector<std::string>> saved, shown;
    for (pugi::xml_node c = field.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || local_name(c) != "items") continue;
        (std::string_view(c.attribute("save").value()) == "1" ? saved : shown) = item_texts(c);
    }
    OptionList out;
    if (!saved || !shown || saved->empty() || saved->size() != shown->size()) return out;
    out.reserve(saved->size());
    for (size_t i = 0; i < saved->size(); ++i) out.push_back({(*saved)[i], (*shown)[i]});
    return out;
}

std::string read_ref(const pugi::xml_node &candidate, std::string_view ref) {
    if (ref.empty() || ref == "$") return xml::trimmed_text(candidate);
    if (ref.front() == '@') ref.remove_prefix(1);
    std::string key(ref);
    if (pugi::xml_attribute a = candidate.attribute(key.c_str())) return a.value();
    if (pugi::xml_node child = xml::first_child(candidate, key)) return xml::trimmed_text(child);
    return {};
}

std::vector<std::string_view> split_dots(std::string_view s) {
    std::vector<std::string_view> out;
    for (;;) {
        auto dot = s.find('.');
        out.push_back(s.substr(0, dot));
        if (dot == std::string_view::npos) return out;
        s.remove_prefix(dot + 1);
    }
}

// The pairs of a `bindItems` that points into the datasets' LOVFile lists, or nothing.
OptionList bound_options(const pugi::xml_node &bind, const pugi::xml_node &datasets_root) {
    OptionList out;
    std::string ref = bind.attribute("ref").value();
    pugi::xml_attribute value_attr = bind.attribute("valueRef"), label_attr = bind.attribute("labelRef");
    std::string value_ref = value_attr ? value_attr.value() : "$";
    std::string label_ref = label_attr ? label_attr.value() : "$";

    std::vector<std::string_view> pieces = split_dots(ref);
    std::string_view item_name = cut_at_bracket(pieces.back());
    size_t start = 0;
    while (start < pieces.size() && pieces[start] != "LOVFile") ++start;
    if (start == pieces.size()) return out;
    pugi::xml_node list = datasets_root;
    for (size_t i = start; i + 1 < pieces.size(); ++i) {
        list = xml::first_child(list, cut_at_bracket(pieces[i]));
        if (!list) return out;
    }
    for (pugi::xml_node c = list.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || local_name(c) != item_name) continue;
        std::string value = read_ref(c, value_ref), label = read_ref(c, label_ref);
        if (!value.empty() && !label.empty()) out.push_back({std::move(value), std::move(label)});
    }
    return out;
}

}  // namespace

ChoiceOptions collectChoiceOptions(const pugi::xml_node &template_root, const pugi::xml_node &datasets_root) {
    ChoiceOptions options;
    walk(template_root, [&](const pugi::xml_node &element, const Scope &) -> Scope {
        if (local_name(element) != "field") return {};
        pugi::xml_attribute name = element.attribute("name");
        if (!name) return {};
        OptionList listed = listed_options(element);
        if (!listed.empty()) options[name.value()] = std::move(listed);
        if (datasets_root) {
            if (pugi::xml_node bind = xml::first_child(element, "bindItems")) {
                OptionList bound = bound_options(bind, datasets_root);
                if (!bound.empty()) options[name.value()] = std::move(bound);
            }
        }
        return {};
    });
    return options;
}

}  // namespace bw
