#pragma once
// Checking a filled form with its own scripts.
#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bw {

struct ValidationResult {
    // What the form's Validate button fails on, by data path, sorted: fields the form pointed at
    // or left required and empty (missing), and those it pointed at and coloured incorrect.
    std::vector<std::string> missing;
    std::vector<std::string> format_err;
    // Fields the form only coloured incorrect: red in the viewer, but the file still passes.
    std::vector<std::string> warnings;
    std::map<std::string, std::string> labels;  // full path -> label
    // Parts of the check that did not run to the end: "function name: thrown text" for a section,
    // "[libs] …" when the form's scripts did not load, "[sections] …" for the press as a whole.
    std::vector<std::string> incomplete_sections;
    // Paths the form's scripts asked for that the template does not have.
    std::vector<std::string> unresolved;
    // Milliseconds spent per script unit ("prelude", "dom", "libs", ...), in order of evaluation.
    std::vector<std::pair<std::string, double>> unit_ms;

    // The label of a full path, or the path itself when it has none.
    std::string label(const std::string &path) const;
    // True when the whole check ran: every script loaded and every section ran to its end.
    bool full_confidence() const { return incomplete_sections.empty(); }
};

struct ValidationOptions {
    std::chrono::milliseconds time_limit{20000};  // for the form's scripts as a whole
    bool verbose = false;
    // Run the scripts in a child process stopped from outside at the limit (see ScriptRunOptions).
    bool isolate = true;
};

// The validation run on the XML texts of the template and datasets packets.
ValidationResult validate_packets(const std::string &template_xml, const std::string &datasets_xml,
                                  const ValidationOptions &options = {});

ValidationResult acrobat_validate(const std::string &pdf_path, bool verbose);
std::string acrobat_report(const ValidationResult &result, bool verbose);

}  // namespace bw
