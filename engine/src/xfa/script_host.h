#pragma once
// The script host of the validation run: the forms' own JavaScript runs in QuickJS-ng inside a
// small imitation of the XFA viewer's object model.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "xfa/template_nodes.h"

namespace bw {

// A form script that runs longer than this fails the validation call.
inline constexpr std::chrono::milliseconds kScriptTimeLimit{20000};
// The memory the form's scripts may take; more fails the validation call.
inline constexpr size_t kScriptMemoryLimit = size_t(512) << 20;
// How long past the time limit a run may take before it is stopped from outside: a built-in that
// never returns (a join over 2^40 elements) is never interrupted from inside.
inline constexpr std::chrono::milliseconds kScriptGrace{1500};
// The most the process running the scripts may hand back (the result and the compiled scripts):
// the real forms need a few megabytes.
inline constexpr size_t kMaxAnswerBytes = size_t(64) << 20;

// The two units the validation run supplies (evaluated after the host's overrides).
struct ValidationUnits {
    std::string values;    // the nodes' values (buildValuesScript), evaluated right after the dom
    std::string sections;  // the form opened and its Validate button pressed
    std::string scan;      // the final scan; its completion value is the run's result
};

// What the scripts may read of the form besides its nodes: the drop-downs' labels (a field's
// `formattedValue`) and the datasets packet (`xfa.datasets`, the form's own data lists).
struct ScriptData {
    const ChoiceOptions *choices = nullptr;
    pugi::xml_node datasets;
};

struct ScriptRunOptions {
    std::chrono::milliseconds time_limit = kScriptTimeLimit;
    size_t memory_limit = kScriptMemoryLimit;
    // Run the scripts in a child process stopped at the time limit plus kScriptGrace (where the
    // platform has fork; elsewhere in this process, guarded from inside only).
    bool isolate = true;
    const ScriptData *data = nullptr;
    // When set, receives the units that threw without ending the run ("[libs] …", "[sections] …").
    std::vector<std::string> *failures = nullptr;
    // When set, receives (unit name, milliseconds) for each evaluated unit.
    std::vector<std::pair<std::string, double>> *timings = nullptr;
};

// The fixed texts of the host.
const std::string &scriptPrelude();
const std::string &scriptOverrides();
// A stand-alone runner for the diagnostic dump (run in an outside JavaScript shell).
const std::string &dumpRunner();

// JavaScript string-literal escaping of the dom script: \ " LF TAB escaped, CR dropped.
std::string jsEscape(const std::string &s);

// One __mk(...) line per node, then the root and the top-level aliases: the same text for every
// check of a template, so its compile is kept.
std::string buildDomScript(const std::vector<TemplateNode> &nodes);
// The nodes' values in node order (initial_values[i] belongs to nodes[i]).
std::string buildValuesScript(const std::vector<std::string> &initial_values);
// The form's script objects as globals and as wrapper objects with harmless colour helpers.
std::string buildLibsScript(const pugi::xml_node &template_root);

// Evaluates prelude, dom, libs, overrides and the validation units in one fresh engine; returns
// the final unit's string. Throws bw::Error for the failures that end the call: a time-out, the
// memory limit, a unit that cannot run.
std::string runScriptUnits(const std::string &dom, const std::string &libs,
                           const ValidationUnits &units, const ScriptRunOptions &options = {});

}  // namespace bw
