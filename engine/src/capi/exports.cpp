// The C interface: argument checks, the operations, and their answers as JSON.
#include "bramwick_engine.h"

#include <cmath>
#include <cstdlib>

#include "xfa/schema.h"
#include "xfa/validate.h"
#include "capi/answer.h"
#include "lib/error.h"
#include "lib/dump.h"
#include "lib/fill.h"
#include "lib/form_info.h"
#include "lib/work_location_lov.h"
#include "pdf_text/marked_lines.h"
#include "pdf_text/pdf_lines.h"

using nlohmann::json;
using namespace bw::ffi;

namespace {

json item_json(const std::string &code, const std::string &label) {
    return json::object({{"code", code}, {"label", label}});
}

// One {label, path} object per path, in the given order; a path with no entry in labels serves as
// its own label.
json issues_json(const std::vector<std::string> &paths, const std::map<std::string, std::string> &labels) {
    json out = json::array();
    for (const auto &path : paths) {
        auto l = labels.find(path);
        out.push_back(json::object({{"label", l != labels.end() ? l->second : path}, {"path", path}}));
    }
    return out;
}

const char *mark_name(bw::Mark mark) {
    switch (mark) {
    case bw::Mark::none: return "none";
    case bw::Mark::open: return "open";
    case bw::Mark::filled: return "filled";
    case bw::Mark::unclear: return "unclear";
    }
    // This covers values outside the four enumerators.
    return "none";
}

}  // namespace

extern "C" {

char *bw_dump(const char *pdf_path) {
    // Every export checks its text arguments before any work: a null or ill-formed UTF-8 argument
    // gets an error answer and the file is never opened.
    if (!valid_utf8(pdf_path)) return error_answer("invalid path");
    return guarded([&] {
        json fields = json::array();
        // Binding by reference lets path and value be moved out of the returned container into the
        // JSON.
        for (auto &[path, value] : bw::dump(pdf_path))
            fields.push_back(json::object({{"path", std::move(path)}, {"value", std::move(value)}}));
        return json::object({{"fields", std::move(fields)}});
    });
}

char *bw_schema(const char *pdf_path) {
    if (!valid_utf8(pdf_path)) return error_answer("invalid path");
    return guarded([&] {
        json fields = json::array();
        for (auto &spec : bw::schema(pdf_path)) {
            // nlohmann's object type keeps its keys sorted, so the answer's keys come out in byte
            // order whatever the order listed here.
            json f = json::object({{"asked", std::move(spec.asked)},
                                   {"group", std::move(spec.group)},
                                   {"label", std::move(spec.label)},
                                   {"number", std::move(spec.number)},
                                   {"path", std::move(spec.path)},
                                   {"required", spec.required},
                                   {"row", spec.row},
                                   {"section", std::move(spec.section)},
                                   {"som", std::move(spec.som)},
                                   {"type", std::move(spec.type)}});
            // The options key appears only for fields that have options.
            if (spec.options) {
                json options = json::array();
                for (auto &o : *spec.options)
                    options.push_back(json::object({{"label", std::move(o.label)}, {"value", std::move(o.value)}}));
                f["options"] = std::move(options);
            }
            fields.push_back(std::move(f));
        }
        return json::object({{"fields", std::move(fields)}});
    });
}

char *bw_fill(const char *input_pdf, const char *output_pdf, const char *data_json) {
    if (!valid_utf8(input_pdf) || !valid_utf8(output_pdf) || !valid_utf8(data_json))
        return error_answer("invalid args");
    return guarded([&] {
        json data;
        try {
            // Parse failures, including a number too large to hold, are rethrown as bw::Error, so
            // the answer carries the parser's message behind a fixed prefix.
            data = json::parse(data_json);
        } catch (const json::exception &e) {  // also a number too large to hold (out_of_range 406)
            throw bw::Error(std::string("data 不是合法 JSON: ") + e.what());
        }
        // count is the number of entries expand_json yields from the data, taken before the fill;
        // appended is what fill_data returns.
        const size_t count = bw::expand_json(data).size();
        const size_t appended = bw::fill_data(input_pdf, output_pdf, data);
        return json::object({{"appended", appended}, {"count", count}, {"ok", true}});
    });
}

char *bw_validate(const char *pdf_path) {
    if (!valid_utf8(pdf_path)) return error_answer("invalid path");
    return guarded([&] {
        bw::ValidationResult result = bw::acrobat_validate(pdf_path, false);
        std::string report = bw::acrobat_report(result, false);
        // full is true only when no validation section stopped early; incomplete lists those that
        // did.
        return json::object({{"format_err", issues_json(result.format_err, result.labels)},
                             {"full", result.incomplete_sections.empty()},
                             {"incomplete", result.incomplete_sections},
                             {"missing", issues_json(result.missing, result.labels)},
                             {"report", std::move(report)},
                             {"warnings", issues_json(result.warnings, result.labels)}});
    });
}

char *bw_form_info(const char *pdf_path) {
    if (!valid_utf8(pdf_path)) return error_answer("invalid path");
    return guarded([&] {
        bw::FormInfo info = bw::form_info(pdf_path);
        // An empty optional becomes JSON null, so the edition and form keys are always present.
        auto optional = [](const std::optional<std::string> &v) { return v ? json(*v) : json(nullptr); };
        json certification = json::object({{"present", info.certification.present}});
        // intact, signer, signedAt and trust appear only when a certification exists; trust is
        // always the same fixed text.
        if (info.certification.present) {
            certification["intact"] = info.certification.intact;
            certification["signer"] = info.certification.signer;
            certification["signedAt"] = info.certification.signedAt;
            certification["trust"] = "not checked against a trust store";
        }
        json answer = json::object({{"certification", std::move(certification)},
                                    {"edition", optional(info.edition)},
                                    {"form", optional(info.form)},
                                    {"updates", info.updates},
                                    {"usageRights", info.usageRights}});
        // Unlike edition and form, a missing title leaves its key out rather than writing null.
        if (info.title) answer["title"] = *info.title;
        return answer;
    });
}

char *bw_pdf_lines(const char *pdf_path) {
    if (!valid_utf8(pdf_path)) return error_answer("invalid path");
    return guarded([&] {
        json lines = json::array();
        for (auto &line : bw::pdf_lines(pdf_path)) lines.push_back(std::move(line));
        return json::object({{"lines", std::move(lines)}});
    });
}

char *bw_pdf_marked_lines(const char *pdf_path) {
    if (!valid_utf8(pdf_path)) return error_answer("invalid path");
    return guarded([&] {
        // The value is converted to double, scaled, rounded and scaled back. Lightness 0.4567 with
        // 100 steps gives 45.67, rounded to 46, so 0.46; size 11.96 with 10 steps gives 119.6,
        // rounded to 120, so 12.
        auto rounded = [](float v, double steps) { return std::round(double(v) * steps) / steps; };
        json lines = json::array();
        for (auto &line : bw::pdf_marked_lines(pdf_path)) {
            json l = json::object({{"bold", line.bold},
                                   {"lightness", rounded(line.lightness, 100)},
                                   {"mark", mark_name(line.mark)},
                                   {"size", rounded(line.size, 10)},
                                   {"text", std::move(line.text)}});
            // The label is written only for lines with a mark.
            if (line.mark != bw::Mark::none) l["label"] = std::move(line.label);
            lines.push_back(std::move(l));
        }
        return json::object({{"lines", std::move(lines)}});
    });
}

char *bw_work_location_lov(const char *pdf_path) {
    if (!valid_utf8(pdf_path)) return error_answer("invalid path");
    return guarded([&] {
        bw::WorkLocationLov lov = bw::work_location_lov(pdf_path);
        json provinces = json::array();
        for (const auto &p : lov.provinces) provinces.push_back(item_json(p.code, p.label));
        json cities = json::object();
        // One array of {code, label} items per province, under the province's key.
        for (const auto &[province, list] : lov.cities) {
            json items = json::array();
            for (const auto &c : list) items.push_back(item_json(c.code, c.label));
            cities[province] = std::move(items);
        }
        return json::object({{"cities", std::move(cities)}, {"provinces", std::move(provinces)}});
    });
}

// std::free matches the malloc in copy_answer, and freeing null does nothing.
void bw_free(char *answer) { std::free(answer); }

}  // extern "C"
