/*
 * Turns a filled PDF into records. readFilledForm dumps the fields through the engine,
 * dumpedValues keys them by path, and readDumpedValues recognises the form against the catalogue
 * and maps its concepts back into a profile and an application. importFilledPdf then merges the
 * form's own values into the member's folder. A failure at any stage yields a result with no
 * reading and an error text instead.
 */
#include "Import/PDFImport.h"

#include "EngineClient/BWError.h"
#include "EngineClient/Bramwick.h"
#include "Forms/FormCatalog.h"
#include "Forms/SchemaCache.h"

const char *const kUnrecognisedFormText = "认不出这是哪张表（字段对不上已支持的 IMM 5257 / IMM 1295）。";

namespace {

const char *const kFailedPrefix = "导入失败：";

}  // namespace

DumpedValues dumpedValues(const std::vector<BWField> &fields) {
    DumpedValues values;
    // emplace never overwrites, so for a repeated path the value dumped first is the one kept.
    for (const BWField &f : fields) values.emplace(f.path, f.value);  // keeps the first
    return values;
}

FilledFormRead readDumpedValues(const DumpedValues &dumped, const std::vector<FormMapping> &catalog,
                                const SchemaSource &schemaOf) {
    std::optional<FormMapping> form = recognizeForm(dumped, catalog, schemaOf);
    if (!form) return {std::nullopt, kUnrecognisedFormText};
    auto [concepts, own] = splitDumpedValues(*form, dumped, schemaOf(form->id));
    auto [profile, application] = recordsFromConcepts(concepts);
    // A form left half filled may not answer the two switches; then the member's answers stay.
    auto answered = [&concepts](const char *key) {
        const auto it = concepts.find(key);
        return it != concepts.end() && !it->second.empty();
    };
    // A switch counts as given only when the form has a non-empty answer for it; an unanswered one
    // leaves the member's setting alone.
    const GivenSwitches switches{answered("sameAsCOR"), answered("residentialSameAsMailing")};
    return {FilledFormReading{std::move(*form), {std::move(profile), std::move(application), switches}, std::move(own)},
            {}};
}

FilledFormRead readFilledForm(const std::string &pdfPath) {
    // An empty path, or one with a NUL byte in it, is refused before the engine sees it.
    if (pdfPath.empty() || pdfPath.find('\0') != std::string::npos)
        return {std::nullopt, std::string(kFailedPrefix) + "文件路径无法交给引擎"};
    std::vector<BWField> fields;
    try {
        fields = Bramwick::dump(pdfPath);
    } catch (const BWError &e) {
        return {std::nullopt, kFailedPrefix + e.displayText()};
    }
    return readDumpedValues(dumpedValues(fields), formCatalog(),
                            [](const std::string &id) { return SchemaCache::lookup(id); });
}

PdfImportResult importFilledPdf(const QString &memberFolder, const QString &pdfPath) {
    FilledFormRead read = readFilledForm(pdfPath.toStdString());
    if (!read.reading) return {std::nullopt, {}, 0, read.errorText};
    FilledFormReading &r = *read.reading;
    // The merge runs only after a successful read; if it reports a problem, the records are
    // dropped and the caller gets none.
    const FormValuesMerge merged = mergeFormValues(r.form.id, memberFolder, r.formValues);
    if (!merged.problem.empty()) return {std::nullopt, r.form.id, 0, merged.problem};
    return {std::move(r.records), r.form.id, merged.taken, {}};
}
