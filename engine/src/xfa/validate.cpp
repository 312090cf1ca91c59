/*
 * Checks a filled form the way its own Validate button would. validate_packets takes the template
 * and datasets packets and gets the template's parsed tree, nodes, labels and dom and libs scripts
 * from a small shared cache. It reads the data values, turns them into per-node initial values and
 * runs the values, sections and scan units in one script engine through runScriptUnits. It then
 * sorts the scan's JSON lists into missing answers, format errors, warnings, incomplete sections
 * and unresolved names. acrobat_validate feeds it a loaded PDF, and acrobat_report turns the
 * result into a message grouped by the form's sections.
 */
#include "xfa/validate.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <set>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "xfa/script_host.h"
#include "xfa/template_nodes.h"
#include "lib/data_walk.h"
#include "lib/error.h"
#include "lib/loaded_form.h"
#include "lib/xml_helpers.h"

namespace bw {

namespace {

using ValueList = std::vector<std::pair<std::string, std::string>>;

// Splits on every dot and keeps empty pieces: "a..b" gives "a", "", "b", and a string with no dot
// gives itself as the only piece.
std::vector<std::string> splitDots(const std::string &s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t dot = s.find('.', start);
        out.push_back(s.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return out;
        start = dot + 1;
    }
}

// The text before the first '[' ("Choice[1]" gives "Choice"); with no bracket, substr to npos
// returns the whole piece.
std::string cutIndex(const std::string &piece) { return piece.substr(0, piece.find('[')); }

bool endsWith(const std::string &s, const std::string &suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Matches by suffix, so "BirthMonth" or "ExpiryYYYY" count as date parts as well as the bare
// names.
bool isDatePart(const std::string &last) {
    for (const char *s : {"Month", "Day", "MM", "DD", "Yr", "YYYY", "Year"})
        if (endsWith(last, s)) return true;
    return false;
}

// One value per node in node order, the order buildValuesScript needs (initial_values[i] belongs
// to nodes[i]). Subforms and nodes with no data path get an empty string.
std::vector<std::string> initialValues(const std::vector<TemplateNode> &nodes, const ValueList &values,
                                       const ChoiceOptions &choices) {
    // A node's value is the one of its own data element (the first of equal paths).
    std::unordered_map<std::string_view, std::string_view> by_path;
    // The map holds views into `values`, which outlives it. emplace never overwrites, so the first
    // of two equal paths wins.
    by_path.reserve(values.size());
    for (const auto &[path, value] : values) by_path.emplace(path, value);
    std::vector<std::string> out;
    out.reserve(nodes.size());
    for (const TemplateNode &n : nodes) {
        std::string v;
        if (n.className != "subform" && !n.dataPath.empty()) {
            if (auto it = by_path.find(n.dataPath); it != by_path.end()) v = std::string(it->second);
            std::string last = n.path.substr(n.path.rfind('.') == std::string::npos ? 0 : n.path.rfind('.') + 1);
            if (!v.empty()) {
                // A choice list is looked up by the node's last name without its index. Only lists
                // of at most 16 options are enforced: a value matching no option's value or label
                // is dropped. For example, "XX" against options "01"/"02" becomes empty.
                auto c = choices.find(cutIndex(last));
                if (c != choices.end() && c->second.size() <= 16) {
                    bool known = std::any_of(c->second.begin(), c->second.end(), [&](const FieldOption &o) {
                        return o.value == v || o.label == v;
                    });
                    if (!known) v.clear();
                }
            }
        }
        // Computed again for every node, subforms and unbound nodes included, because the date
        // rule below applies to all of them.
        std::string last = n.path.substr(n.path.rfind('.') == std::string::npos ? 0 : n.path.rfind('.') + 1);
        // A two-character value of '0' and a digit loses its zero ("07" becomes "7"). "10" and a
        // lone "0" stay as they are.
        if (isDatePart(last) && v.size() == 2 && v[0] == '0' && v[1] >= '0' && v[1] <= '9') v.erase(0, 1);
        out.push_back(std::move(v));
    }
    return out;
}

// The form opened and its Validate button pressed. The sections are the calls that
// validateCompletedForm makes in its code (a call in a comment is not made). Opening runs every
// calculation; after a press the viewer runs them again, and when that changes what the form
// holds or asks, a second press may fail where the first passed: it counts too.
const char *const kSections = R"JS((function () {
  function code(src) {
    var out = '', i = 0, n = src.length;
    while (i < n) {
      var c = src.charAt(i), d = src.charAt(i + 1);
      if (c === '/' && d === '/') { while (i < n && src.charAt(i) !== '\n') i++; continue; }
      if (c === '/' && d === '*') { var e = src.indexOf('*/', i + 2); i = e < 0 ? n : e + 2; out += ' '; continue; }
      if (c === '"' || c === "'") {
        var j = i + 1;
        while (j < n && src.charAt(j) !== c && src.charAt(j) !== '\n') j += src.charAt(j) === '\\' ? 2 : 1;
        out += src.substring(i, j + 1); i = j + 1; continue;
      }
      out += c; i++;
    }
    return out;
  }
  var names = [];
  try {
    var src = code(String(validateForm.validateCompletedForm));
    var re = /\bvalidate[A-Za-z0-9_]+\s*\(\s*\)/g, m;
    while ((m = re.exec(src)) !== null) {
      var n = m[0].replace(/\s*\(\s*\)$/, '');
      if (n !== 'validateCompletedForm' && names.indexOf(n) < 0 && typeof validateForm[n] === 'function') names.push(n);
    }
  } catch (e) { names = []; }
  function calculate() {
    for (var i = 0; i < __calcs.length; i++) __runEvent(__reg[__calcs[i]], 'calculate');
  }
  function press() {
    for (var i = 0; i < names.length; i++) {
      try { validateForm[names[i]](); }
      catch (e) {
        var t = names[i] + ': ' + __text(e);
        if (__secErrors.indexOf(t) < 0) __secErrors.push(t);
      }
    }
  }
  function state() {
    var s = [];
    for (var i = 0; i < __order.length; i++) {
      var o = __reg[__order[i]];
      s.push(o.rawValue, o.mandatory, o.access);
    }
    return s.join('\u0001');
  }
  calculate();
  press();
  var before = state();
  calculate();
  if (state() !== before) press();
})();
)JS";

// Fields the run leaves required, visible, open and empty, that were empty in the data too (a
// value the form cleared counts only where the form points at it); the fields the form pointed
// at; the questions whose last colouring was "incorrect".
const char *const kScan = R"JS((function () {
  function empty(v) { return v === null || v === undefined || String(v) === ''; }
  function inGroup(o) { return !!(o.parent && o.parent.className === 'exclGroup'); }
  var i, o, reqChild = {};
  for (i = 0; i < __order.length; i++) {
    o = __reg[__order[i]];
    if (o && inGroup(o) && o.mandatory === 'error') reqChild[o.parent.somExpression] = true;
  }
  var miss = [], bad = [], marked = [];
  for (i = 0; i < __order.length; i++) {
    var k = __order[i];
    o = __reg[k];
    if (!o || inGroup(o)) continue;
    if (o.__bad === true) bad.push(__reported(o));
    if (o.__marked === true) marked.push(__reported(o));
    var required = o.mandatory === 'error' || (o.className === 'exclGroup' && reqChild[o.somExpression] === true);
    if (!required || o.presence !== 'visible' || o.access === 'readOnly') continue;
    if (!empty(o.rawValue) || !empty(o.__init)) continue;
    miss.push(__reported(o));
  }
  var unresolved = [];
  for (var u in __unresolved) { if (unresolved.length >= 10000) break; unresolved.push(u); }
  // A form has a few thousand fields: lists beyond that are a script's flood, not results.
  function first(list, n) { return Array.prototype.slice.call(list, 0, n); }
  return __stringify({ miss: first(miss, 20000), blocked: first(__blocked, 20000), bad: first(bad, 20000),
                       marked: first(marked, 20000), secerr: first(__secErrors, 1000), unresolved: unresolved,
                       log: first(__log, 1000) });
})()
)JS";

// Writes every unit but the sections and scan, followed by the stand-alone runner, so the same
// script can be run in an outside JavaScript shell. trunc replaces any earlier dump at that path.
void writeDump(const std::string &path, const std::string &dom, const std::string &values, const std::string &libs) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw Error(path + ": " + std::strerror(errno));
    out << scriptPrelude() << "\n" << dom << "\n" << values << "\n" << libs << "\n" << scriptOverrides() << "\n" << dumpRunner();
    out.close();
    // Checked again after close, because a write error may only surface when the buffered text is
    // flushed.
    if (!out) throw Error(path + ": " + std::strerror(errno));
    // Reports the dump's path on stderr.
    std::cerr << "[dump] 已写出组装 JS → " << path << "\n";
}

// The strings of obj[key], each with the prefix in front. A missing key, a non-array value or a
// non-string element is skipped rather than thrown on.
std::vector<std::string> textsOf(const nlohmann::json &obj, const char *key, const std::string &prefix) {
    std::vector<std::string> out;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) return out;
    for (const auto &e : *it)
        if (e.is_string()) out.push_back(prefix + e.get<std::string>());
    return out;
}

// set_intersection and set_difference below need sorted ranges. Removing duplicates keeps a path
// from being counted twice.
void sortUnique(std::vector<std::string> &v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// The third dotted piece names the section: "form1.Page1.PersonalDetails.Name" gives
// "PersonalDetails". Shorter paths give the empty key, so they are grouped together under an empty
// title.
std::string sectionKey(const std::string &path) {
    std::vector<std::string> p = splitDots(path);
    return p.size() >= 3 ? p[2] : std::string();
}

// Puts a space before every capital after the first character, then lowercases the small words
// except the first word. "ContactInformationAndAddress" becomes "Contact Information and Address",
// and "USAddress" becomes "U S Address".
std::string sectionTitle(const std::string &key) {
    std::string spaced;
    for (size_t i = 0; i < key.size(); ++i) {
        if (i > 0 && key[i] >= 'A' && key[i] <= 'Z') spaced += ' ';
        spaced += key[i];
    }
    static const std::set<std::string> small = {"Of", "And", "The", "Or", "In", "To", "A"};
    std::string out;
    size_t start = 0;
    int word = 0;
    // The `<=` bound plus the break on npos lets the last word, which has no space after it, still
    // be handled.
    while (start <= spaced.size()) {
        size_t sp = spaced.find(' ', start);
        std::string w = spaced.substr(start, sp == std::string::npos ? std::string::npos : sp - start);
        if (!w.empty()) {
            if (word > 0 && small.count(w))
                for (auto &c : w) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (!out.empty()) out += ' ';
            out += w;
            ++word;
        }
        if (sp == std::string::npos) break;
        start = sp + 1;
    }
    return out;
}

// Groups the paths by section key in the order each key first appears. Each group gets a title
// line, the header, and numbered labels right-aligned to the widest number: with 12 entries, "1."
// is padded to " 1.".
std::string chunks(const ValidationResult &r, const std::vector<std::string> &paths, const char *header) {
    std::vector<std::string> keys;
    std::map<std::string, std::vector<std::string>> by_key;
    for (const auto &p : paths) {
        std::string k = sectionKey(p);
        if (!by_key.count(k)) keys.push_back(k);
        by_key[k].push_back(p);
    }
    std::string out;
    for (const auto &k : keys) {
        const auto &list = by_key[k];
        // The width of the largest number in this group; min guards the subtraction from going
        // below zero.
        size_t width = std::to_string(list.size()).size();
        if (!out.empty()) out += "\n\n";
        out += "- " + sectionTitle(k) + " -\n" + header + "\n";
        for (size_t i = 0; i < list.size(); ++i) {
            std::string num = std::to_string(i + 1);
            if (i > 0) out += "\n";
            out += std::string(width - std::min(width, num.size()), ' ') + num + ". " + r.label(list[i]);
        }
    }
    return out;
}

// What a template gives every check of it: its parsed tree, its nodes with their labels, and
// its script objects as the libs unit. The same blank form is checked again and again (each fill
// of it in the app, every row of a batch), so the last few templates are kept.
struct TemplateFacts {
    // The full template text, compared on every later call to find this entry.
    std::string xml;
    // Owns the parsed tree. validate_packets reads choice lists from it while the shared_ptr keeps
    // it alive.
    pugi::xml_document doc;
    std::vector<TemplateNode> nodes;
    // Node labels keyed as the scan reports paths: the data path, or "form1." plus the form path
    // for nodes with no data.
    std::map<std::string, std::string> labels;
    // Built once per template; only the values unit changes from one check to the next.
    std::string dom, libs;
};

// Looks the template up by its whole text under the lock and builds a miss outside it. When four
// are kept, the oldest insertion is dropped; a hit does not refresh its place. Callers holding a
// dropped entry keep it alive through their shared_ptr.
std::shared_ptr<const TemplateFacts> templateFacts(const std::string &template_xml) {
    static std::mutex mutex;
    static std::vector<std::shared_ptr<const TemplateFacts>> kept;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto &f : kept)
            if (f->xml == template_xml) return f;
    }
    auto facts = std::make_shared<TemplateFacts>();
    facts->xml = template_xml;
    xml::parse(facts->doc, template_xml);
    const pugi::xml_node root = facts->doc.document_element();
    facts->nodes = collectTemplateNodes(root);
    for (const auto &n : facts->nodes)
        if (!n.label.empty()) facts->labels[n.dataPath.empty() ? "form1." + n.path : n.dataPath] = n.label;
    facts->dom = buildDomScript(facts->nodes);
    facts->libs = buildLibsScript(root);
    std::lock_guard<std::mutex> lock(mutex);
    if (kept.size() >= 4) kept.erase(kept.begin());
    kept.push_back(facts);
    return facts;
}

}  // namespace

// Falls back to the path itself when no label was collected for it.
std::string ValidationResult::label(const std::string &path) const {
    auto it = labels.find(path);
    return it == labels.end() ? path : it->second;
}

// Throws bw::Error when a packet does not parse, the datasets have no data element, the script run
// ends with a failure, or a section ran out of memory.
ValidationResult validate_packets(const std::string &template_xml, const std::string &datasets_xml,
                                  const ValidationOptions &options) {
    const auto started = std::chrono::steady_clock::now();
    const std::shared_ptr<const TemplateFacts> facts = templateFacts(template_xml);
    pugi::xml_document ddoc;
    xml::parse(ddoc, datasets_xml);
    pugi::xml_node troot = facts->doc.document_element();
    pugi::xml_node droot = ddoc.document_element();
    pugi::xml_node data = xml::first_child(droot, "data");
    if (!data) throw Error("no data");

    ValueList values;
    // Every data leaf with its trimmed text, in the walk's order; initialValues keeps the first of
    // equal paths.
    for_each_data_value(data, [&](const std::string &path, const pugi::xml_node &leaf) {
        values.emplace_back(path, xml::trimmed_text(leaf));
    });

    // Rebuilt on every call because bindItems lists are read from this call's datasets.
    ChoiceOptions choices = collectChoiceOptions(troot, droot);
    const std::vector<TemplateNode> &nodes = facts->nodes;

    ValidationResult result;
    result.labels = facts->labels;

    std::vector<std::string> init = initialValues(nodes, values, choices);
    const std::string values_script = buildValuesScript(init);
    const std::string &dom = facts->dom, &libs = facts->libs;
    // A non-empty BRAMWICK_DUMP_JS names the file the assembled script is written to.
    if (const char *dump = std::getenv("BRAMWICK_DUMP_JS"); dump && *dump) writeDump(dump, dom, values_script, libs);

    // The "prepare" time covers the template cache, the data parse and the values script, and
    // comes first among the unit timings.
    result.unit_ms.emplace_back(
        "prepare", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    // Lives on this stack frame; the run only reads it through the pointer during runScriptUnits.
    ScriptData readable{&choices, droot};
    std::vector<std::string> failures;
    ScriptRunOptions run;
    run.time_limit = options.time_limit;
    run.isolate = options.isolate;
    run.timings = &result.unit_ms;
    run.data = &readable;
    run.failures = &failures;
    std::string outcome = runScriptUnits(dom, libs, ValidationUnits{values_script, kSections, kScan}, run);

    // Parsed without exceptions: anything that is not a JSON object becomes an empty object, so
    // every list below comes out empty.
    nlohmann::json obj = nlohmann::json::parse(outcome, nullptr, false);
    if (!obj.is_object()) obj = nlohmann::json::object();
    // The Validate button fails on every field the form pointed at: a format error where the form
    // coloured it incorrect, else a missing answer. A field left coloured incorrect that the form
    // did not point at turns red in the viewer, and the file still passes.
    std::vector<std::string> blocked = textsOf(obj, "blocked", ""), bad = textsOf(obj, "bad", ""),
                             marked = textsOf(obj, "marked", "");
    // Example: with blocked {A,B}, marked {B,C} and bad {B,D}, format_err is {B}, pointed_missing
    // is {A} and warnings is {D}.
    sortUnique(blocked);
    sortUnique(bad);
    sortUnique(marked);
    std::vector<std::string> pointed_missing;
    std::set_intersection(blocked.begin(), blocked.end(), marked.begin(), marked.end(),
                          std::back_inserter(result.format_err));
    std::set_difference(blocked.begin(), blocked.end(), marked.begin(), marked.end(),
                        std::back_inserter(pointed_missing));
    std::set_difference(bad.begin(), bad.end(), blocked.begin(), blocked.end(),
                        std::back_inserter(result.warnings));
    // The scan's missing fields plus the pointed-at fields that were not coloured incorrect; the
    // two may overlap until sortUnique below.
    result.missing = textsOf(obj, "miss", "");
    result.missing.insert(result.missing.end(), pointed_missing.begin(), pointed_missing.end());
    // The host's failed units come first, then the sections' errors caught inside the run.
    result.incomplete_sections = failures;
    for (auto &s : textsOf(obj, "secerr", "")) result.incomplete_sections.push_back(std::move(s));
    // A section that ran out of memory (its error caught by the section runner) leaves the check
    // without a trustworthy result.
    for (const auto &section : result.incomplete_sections)
        if (section.find("out of memory") != std::string::npos)
            throw Error("the form's scripts need more than " + std::to_string(kScriptMemoryLimit >> 20) +
                        " MiB of memory (" + section + ")");
    // Names the scripts looked up and could not resolve, capped at 10000 by the scan.
    result.unresolved = textsOf(obj, "unresolved", "");

    // The first data value whose path ends in the passport's issuing-country element, or empty
    // when there is none.
    std::string country;
    for (const auto &[p, v] : values)
        if (endsWith(p, "Passport.CountryofIssue.CountryofIssue")) {
            country = v;
            break;
        }
    auto &missing = result.missing;
    // These two passport fields are dropped from missing unless the issuing country value equals
    // the code written beside each.
    missing.erase(std::remove_if(missing.begin(), missing.end(), [&](const std::string &p) {
                      return (endsWith(p, "Passport.IsraelPassportIndicator") && country != "206") ||
                             (endsWith(p, "Passport.TaiwanPIN") && country != "203");
                  }),
                  missing.end());
    // Sorted again after the appends and removals so the set_difference below works and repeated
    // paths collapse.
    sortUnique(result.missing);
    // A field with a format error is not also missing.
    std::vector<std::string> only_missing;
    std::set_difference(result.missing.begin(), result.missing.end(), result.format_err.begin(),
                        result.format_err.end(), std::back_inserter(only_missing));
    result.missing = std::move(only_missing);

    // Traces the timings, unresolved names, pointed-at and coloured paths, and the scripts' log
    // lines on stderr.
    if (options.verbose) {
        for (const auto &[unit, ms] : result.unit_ms) std::cerr << "[validate] " << unit << " " << ms << " ms\n";
        for (const auto &u : result.unresolved) std::cerr << "[validate] unresolved " << u << "\n";
        for (const auto &b : blocked) std::cerr << "[validate] pointed at " << b << "\n";
        for (const auto &b : bad) std::cerr << "[validate] coloured incorrect " << b << "\n";
        for (const auto &line : textsOf(obj, "log", "")) std::cerr << "[validate] log " << line << "\n";
    }
    return result;
}

// Throws the loader's template error, or a fixed message when it gave none, if the PDF has no
// template packet.
ValidationResult acrobat_validate(const std::string &pdf_path, bool verbose) {
    LoadedForm form = load_form(pdf_path);
    if (!form.template_) throw Error(form.template_error.empty() ? "PDF 无 template 包" : form.template_error);
    ValidationOptions options;
    // BRAMWICK_VALIDATE_TRACE: what the form's scripts pointed at, coloured and logged, on stderr.
    const char *trace = std::getenv("BRAMWICK_VALIDATE_TRACE");
    // A non-empty BRAMWICK_VALIDATE_TRACE turns on the trace even when verbose is false.
    options.verbose = verbose || (trace && *trace);
    return validate_packets(*form.template_, form.datasets, options);
}

// Missing answers come before format errors. The pass line appears only when both lists are empty,
// and the note is added whenever full_confidence() is false. Parts are separated by blank lines.
std::string acrobat_report(const ValidationResult &result, bool verbose) {
    std::vector<std::string> parts;
    static const char *kMissing = "The following field(s) are required and must be completed:";
    static const char *kFormat = "The format you entered in the following field(s) is incorrect:";
    if (!result.missing.empty()) {
        parts.push_back(chunks(result, result.missing, kMissing));
        if (!result.format_err.empty()) parts.push_back(chunks(result, result.format_err, kFormat));
    } else if (!result.format_err.empty()) {
        parts.push_back(chunks(result, result.format_err, kFormat));
    } else {
        parts.push_back("Validation passed: all required fields are complete and correctly formatted.");
    }
    if (!result.full_confidence())
        parts.push_back("Note: part of this form could not be fully checked by this tool; please also run "
                        "Validate in Adobe Reader.");
    std::string out;
    for (const auto &p : parts) {
        if (!out.empty()) out += "\n\n";
        out += p;
    }
    // The incomplete sections go to stderr only; the returned text carries just the note.
    if (verbose)
        for (const auto &s : result.incomplete_sections) std::cerr << "[validate] section " << s << "\n";
    return out;
}

}  // namespace bw
