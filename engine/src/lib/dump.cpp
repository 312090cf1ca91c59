/*
 * Produces a form's (path, value) pairs: it loads the PDF, parses its datasets XML and takes the
 * trimmed text of each data leaf, visited in document order through for_each_data_value. When the
 * form has a template, build_choice_label_map first collects, for each field name, a stored-value
 * to shown-label map. That map comes either from a pair of <items> lists or from a <bindItems>
 * reference into an LOVFile list in the datasets. A leaf whose last path segment, without its
 * instance index, names such a field has a stored value replaced by its label.
 */
#include "lib/dump.h"

#include <string_view>
#include <unordered_map>

#include "lib/data_walk.h"
#include "lib/error.h"
#include "lib/loaded_form.h"
#include "lib/xml_helpers.h"

namespace bw {

namespace {

using xml::local_name;

// A document node gives its first element child, or a null node when it has none; any other node
// is returned as it is.
pugi::xml_node element_root(const pugi::xml_node &node) {
    if (node.type() != pugi::node_document) return node;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return c;
    return {};
}

bool is_element(const pugi::xml_node &n) { return n.type() == pugi::node_element; }

// "Phone[1]" gives "Phone"; a name without a bracket is returned whole.
std::string_view cut_at_bracket(std::string_view s) {
    size_t b = s.find('[');
    return b == std::string_view::npos ? s : s.substr(0, b);
}

// The values of an <items> list: trimmed texts of its text/integer/float/decimal children.
std::vector<std::string> item_list(const pugi::xml_node &items) {
    std::vector<std::string> out;
    for (pugi::xml_node c = items.first_child(); c; c = c.next_sibling()) {
        if (!is_element(c)) continue;
        std::string_view n = local_name(c);
        if (n == "text" || n == "integer" || n == "float" || n == "decimal")
            out.push_back(xml::trimmed_text(c));
    }
    return out;
}

// The text of a data-list item that a valueRef/labelRef reference names.
std::string item_text(const pugi::xml_node &item, std::string_view ref) {
    // An empty reference or "$" means the item's own text.
    if (ref.empty() || ref == "$") return xml::trimmed_text(item);
    // "@id" and "id" both match an attribute named id first, then a child element of that name.
    if (ref.front() == '@') ref.remove_prefix(1);
    for (pugi::xml_attribute a = item.first_attribute(); a; a = a.next_attribute())
        if (ref == a.name()) return a.value();
    pugi::xml_node child = xml::first_child(item, ref);
    return child ? xml::trimmed_text(child) : std::string();
}

// The choices a <bindItems> element draws from the datasets' LOVFile lists.
std::map<std::string, std::string> bound_items(const pugi::xml_node &bind,
                                               const pugi::xml_node &datasets_root) {
    std::map<std::string, std::string> out;
    pugi::xml_attribute ref_attr = bind.attribute("ref");
    pugi::xml_attribute value_attr = bind.attribute("valueRef");
    pugi::xml_attribute label_attr = bind.attribute("labelRef");
    std::string_view ref = ref_attr ? ref_attr.value() : "";
    // Without valueRef or labelRef, both sides fall back to "$", the item's own text.
    std::string_view value_ref = value_attr ? value_attr.value() : "$";
    std::string_view label_ref = label_attr ? label_attr.value() : "$";

    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        size_t dot = ref.find('.', start);
        parts.push_back(ref.substr(start, dot == std::string_view::npos ? ref.npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // With an empty ref, parts holds one empty segment, so the function returns here before using
    // it.
    if (ref.empty()) return out;
    // The last segment names the list items, e.g. "a.LOVFile.Countries.item[*]" gives item name
    // "item".
    std::string_view item_name = cut_at_bracket(parts.back());
    size_t first = parts.size();
    // The search stops before the last segment, so LOVFile can never be the item name.
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        if (parts[i] == "LOVFile") {
            first = i;
            break;
        }
    if (first == parts.size()) return out;

    // The walk starts at the LOVFile segment, which must be a child of the datasets root; segments
    // before it are ignored.
    pugi::xml_node node = datasets_root;
    for (size_t i = first; i + 1 < parts.size(); ++i) {
        node = xml::first_child(node, cut_at_bracket(parts[i]));
        if (!node) return out;
    }
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (!is_element(c) || local_name(c) != item_name) continue;
        std::string value = item_text(c, value_ref);
        std::string label = item_text(c, label_ref);
        // An item with an empty value or label is skipped, and a repeated value keeps the last
        // label.
        if (!value.empty() && !label.empty()) out[std::move(value)] = std::move(label);
    }
    return out;
}

void add_field(ChoiceLabelMap &map, const pugi::xml_node &field, const pugi::xml_node &datasets_root) {
    pugi::xml_attribute name = field.attribute("name");
    if (!name) return;
    pugi::xml_node stored_items, shown_items, bind;
    for (pugi::xml_node c = field.first_child(); c; c = c.next_sibling()) {
        if (!is_element(c)) continue;
        std::string_view n = local_name(c);
        if (n == "items") {
            // An <items> with save="1" holds the stored values and any other <items> the shown
            // ones; when several of a kind appear, the last one wins, while only the first
            // <bindItems> is kept.
            if (std::string_view(c.attribute("save").value()) == "1")
                stored_items = c;
            else
                shown_items = c;
        } else if (n == "bindItems" && !bind) {
            bind = c;
        }
    }
    if (stored_items && shown_items) {
        std::vector<std::string> stored = item_list(stored_items);
        std::vector<std::string> shown = item_list(shown_items);
        // The lists pair up by position, e.g. stored {"1","2"} with shown {"Yes","No"} gives 1→Yes
        // and 2→No.
        if (!stored.empty() && stored.size() == shown.size()) {
            std::map<std::string, std::string> m;
            for (size_t i = 0; i < stored.size(); ++i) m.emplace(std::move(stored[i]), std::move(shown[i]));
            // The map is keyed by field name only, so a later field of the same name replaces an
            // earlier one's entry.
            map[name.value()] = std::move(m);
        }
    }
    if (bind && datasets_root) {
        auto m = bound_items(bind, datasets_root);
        // A non-empty bound list replaces the <items> mapping for this name; an empty one leaves
        // it in place.
        if (!m.empty()) map[name.value()] = std::move(m);
    }
}

}  // namespace

ChoiceLabelMap build_choice_label_map(const pugi::xml_node &template_root,
                                      const pugi::xml_node &datasets_root) {
    ChoiceLabelMap map;
    const pugi::xml_node data_root = datasets_root ? element_root(datasets_root) : pugi::xml_node();
    const pugi::xml_node top = template_root;
    if (!top) return map;
    // Depth-first, document order, every element visited.
    pugi::xml_node n = top.first_child();
    while (n) {
        if (is_element(n) && local_name(n) == "field") add_field(map, n, data_root);
        // Pre-order walk without recursion: go down first, otherwise climb until a node with a
        // next sibling, stopping at top.
        if (pugi::xml_node c = n.first_child()) {
            n = c;
            continue;
        }
        while (n && n != top && !n.next_sibling()) n = n.parent();
        if (!n || n == top) break;
        n = n.next_sibling();
    }
    // The walk covers only descendants, so top itself is checked here.
    if (is_element(top) && local_name(top) == "field") add_field(map, top, data_root);
    return map;
}

FieldValues dump(const std::string &pdf_path) {
    LoadedForm form = load_form(pdf_path);

    pugi::xml_document datasets;
    xml::parse(datasets, form.datasets);

    ChoiceLabelMap labels;
    if (form.template_) {
        pugi::xml_document templ;
        try {
            xml::parse(templ, *form.template_);
            labels = build_choice_label_map(templ, datasets.document_element());
        } catch (const Error &) {
            labels.clear();
        }
    }

    pugi::xml_node data = xml::first_child(datasets.document_element(), "data");
    if (!data) throw Error("no data");

    FieldValues out;
    for_each_data_value(data, [&](const std::string &path, const pugi::xml_node &leaf) {
        std::string value = xml::trimmed_text(leaf);
        // Empty values are never looked up, so they stay empty.
        if (!value.empty()) {
            // "form1.Page1.Country[2]" is looked up as "Country".
            std::string_view name = path;
            size_t dot = name.rfind('.');
            if (dot != std::string_view::npos) name.remove_prefix(dot + 1);
            name = cut_at_bracket(name);
            auto field = labels.find(std::string(name));
            if (field != labels.end()) {
                auto hit = field->second.find(value);
                if (hit != field->second.end()) value = hit->second;
            }
        }
        // The path is kept unchanged; only the value may have become a label.
        out.emplace_back(path, std::move(value));
    });
    return out;
}

}  // namespace bw
