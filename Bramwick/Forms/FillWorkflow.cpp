/*
 * Fills a form's blank PDF through Bramwick and publishes the result as the next numbered version
 * in the member's folder. fillAndCheck fills under a temporary name. fillInto builds the data:
 * record values, local values, option codes and city codes, plus empties for stray "0" texts. It
 * then fills and validates. Only a validated file is renamed by publishVersion to
 * "<form>_<name>_vN.pdf", never over an existing file, and a check summary is saved beside it.
 * When either step fails, the temporary is removed and a message is returned.
 */
#include "Forms/FillWorkflow.h"
#include "Forms/UnansweredQuestions.h"

#include <cctype>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <mutex>

#ifdef Q_OS_UNIX
#include <cerrno>
#endif
#include <nlohmann/json.hpp>

#include "EngineClient/Bramwick.h"
#include "atomic/atomic_write.h"
#include "Forms/FillData.h"
#include "Forms/MemberForms.h"
#include "Forms/OptionText.h"
#include "Forms/SchemaCache.h"
#include "Forms/WorkLocationList.h"
#include "Model/AppResources.h"

namespace {

constexpr const char *kProvincePath = "form1.Page3.IntendedLocationInCanada.intendedLocation.ProvinceState.ProvinceState";
constexpr const char *kCityPath = "form1.Page3.IntendedLocationInCanada.intendedLocation.CityTown.CityTown";

// A whole decimal number of ASCII digits, or none.
std::optional<unsigned long long> wholeNumber(const QString &text) {
    // Only the digits 0 to 9 are accepted, so signs or spaces that toULongLong would take are
    // rejected; ok is false on overflow, such as a 25-digit run.
    if (text.isEmpty()) return std::nullopt;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return std::nullopt;
    bool ok = false;
    const unsigned long long n = text.toULongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

}  // namespace

std::string outputBaseName(const FormMapping &form, const ClientProfile &profile) {
    // The name comes from the family name, else the display name, else "applicant". Slashes,
    // backslashes, control bytes and DEL become "_", so "Li/Wang" gives "Li_Wang"; bytes of 0x80
    // and above are kept.
    std::string name = !profile.name.family.empty() ? profile.name.family
                       : !profile.displayName.empty() ? profile.displayName
                                                      : std::string("applicant");
    // A file name of one plain piece: no separators, no control characters.
    std::replace_if(name.begin(), name.end(),
                    [](char c) { return c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20) || c == 0x7F; }, '_');
    return form.id + "_" + name;
}

QString nextOutputURL(const QString &memberFolder, const std::string &baseName) {
    const QString prefix = QString::fromStdString(baseName) + QStringLiteral("_v");
    const QString suffix = QStringLiteral(".pdf");
    unsigned long long highest = 0;
    // Hidden and system files are listed too, so every existing name counts toward the highest
    // number.
    const QStringList names = QDir(memberFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        // The size test stops a short name from matching both prefix and suffix with overlapping
        // characters, which would make the middle's length negative.
        if (!name.startsWith(prefix) || !name.endsWith(suffix) || name.size() < prefix.size() + suffix.size())
            continue;
        // The middle must be all digits: "v02" counts as 2, while "v2b" is ignored.
        const auto n = wholeNumber(name.mid(prefix.size(), name.size() - prefix.size() - suffix.size()));
        if (n && *n > highest) highest = *n;
    }
    // The next version is the highest plus one: with v1 and v3 present this gives v4, and an empty
    // folder gives v1.
    return QDir(memberFolder).filePath(prefix + QString::number(highest + 1) + suffix);
}

std::vector<std::string> strayBlankValues(const FormMapping &form, const QString &blankPdf,
                                          const std::vector<BWFieldSpec> &specs) {
    // The per-form result is shared by all calls, and fills run in the background, so the map is
    // locked; the dump also runs under the lock.
    static std::mutex mutex;
    static std::map<std::string, std::vector<std::string>> known;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = known.find(form.id); it != known.end()) return it->second;
    std::vector<std::string> stray;
    try {
        std::map<std::string, std::string> blankValues;
        for (const BWField &f : Bramwick::dump(blankPdf.toStdString())) blankValues.emplace(f.path, f.value);
        for (const BWFieldSpec &spec : specs) {
            // Only plain text fields whose blank value is exactly "0" are collected.
            if (spec.type != "text" || spec.options) continue;  // a list's or a box's "0" is a real value
            auto it = blankValues.find(spec.path);
            if (it != blankValues.end() && it->second == "0") stray.push_back(spec.path);
        }
    } catch (const BWError &) {
        // A failed dump is not cached, so the next call dumps again.
        return {};  // not kept: the next fill tries again
    }
    known.emplace(form.id, stray);
    return stray;
}

QString fillTemporaryPath(const QString &memberFolder, const std::string &baseName) {
    // The temporary is derived from "<base>.pdf", not from a version name, because the version
    // number is chosen only at publish time.
    const QString target = QDir(memberFolder).filePath(QString::fromStdString(baseName) + QStringLiteral(".pdf"));
    return QFile::decodeName(QByteArray::fromStdString(
        bw::atomic_write::temporary_path_for(QFile::encodeName(target).toStdString())));
}

QString publishVersion(const QString &temporary, const QString &memberFolder, const std::string &baseName) {
    // Each attempt rescans the folder, so if another fill takes the same number between the scan
    // and the publish, the next attempt moves on to a higher one.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString url = nextOutputURL(memberFolder, baseName);
#ifdef Q_OS_UNIX
        // Never replaces: two fills at once each get a name of their own.
        const int error = bw::atomic_write::publish_as_new(QFile::encodeName(temporary).toStdString(),
                                                           QFile::encodeName(url).toStdString());
        if (error == 0) return url;
        // Any error other than "name exists" ends the attempts without a path.
        if (error != EEXIST) return {};
#else
        if (QFile::rename(temporary, url)) return url;  // never replaces an existing file
        // If the rename failed and the name does not exist, the failure had another cause and the
        // attempts stop; otherwise the name was taken and the loop tries again.
        if (!QFileInfo::exists(url)) return {};
#endif
    }
    return {};
}

std::map<std::string, std::string> engineFillData(const FormMapping &form, const ClientProfile &profile,
                                                  const VisaApplication &application,
                                                  const std::map<std::string, std::string> &local,
                                                  const std::vector<FillRow> &rows,
                                                  const std::optional<BWWorkLocationLOV> &workLocations) {
    // The base map comes first, then only rows with options have their text converted.
    auto data = fillData(form, profile, application, local);
    for (const FillRow &row : rows) {
        if (!row.options) continue;
        auto it = data.find(row.path);
        // An empty or absent value has nothing to convert; otherwise the option text is replaced
        // by its option value when one matches.
        if (it == data.end() || it->second.empty()) continue;
        // A text that is none of the choices is kept: the forms' lists also take typed text.
        if (auto value = optionValueForText(*row.options, it->second)) it->second = *value;
    }
    // The city is converted to a code only when both province and city have values, using the
    // province to resolve it.
    if (workLocations) {
        auto province = data.find(kProvincePath);
        auto city = data.find(kCityPath);
        if (province != data.end() && city != data.end() && !province->second.empty() && !city->second.empty())
            city->second = workLocations->cityCode(city->second, province->second);
    }
    // Empty values are dropped so the engine is not given empty entries; fillInto adds the
    // deliberate stray empties afterwards.
    std::erase_if(data, [](const auto &entry) { return entry.second.empty(); });
    return data;
}

std::string fillDataJSON(const std::map<std::string, std::string> &data) {
    try {
        nlohmann::json fields = nlohmann::json::object();
        for (const auto &[path, value] : data) fields[path] = value;
        // The result has the shape {"fields": {path: value, ...}}.
        return nlohmann::json{{"fields", std::move(fields)}}.dump();
    } catch (const nlohmann::json::exception &) {
        // The fallback object has no "fields" key at all.
        return "{}";  // text that is not valid UTF-8 cannot be encoded
    }
}

std::map<std::string, std::string> ownValuesToKeep(const std::vector<FillRow> &rows,
                                                    const std::map<std::string, std::string> &local) {
    std::map<std::string, std::string> kept;
    for (const FillRow &row : rows) {
        // Read-only rows are skipped; only non-empty values of editable rows survive.
        if (row.readonly) continue;
        auto it = local.find(row.path);
        if (it != local.end() && !it->second.empty()) kept.insert(*it);
    }
    return kept;
}

QString blankFormPath(const FormMapping &form, std::string *problem) {
    const QString blank = resourcePath(QString::fromStdString(form.blank) + QStringLiteral(".pdf"));
    // The message is built only when the caller supplies a place for it.
    if (blank.isEmpty() && problem)
        *problem = "找不到空白表 " + form.blank + ".pdf：请在应用的表单区从官网下载，或把它放进 " +
                   userFormsFolder().toStdString();
    return blank;
}

FilledData fillInto(const FormMapping &form, const ClientProfile &profile, const VisaApplication &application,
                    const std::map<std::string, std::string> &local, const QString &output) {
    FilledData result;
    const QString blank = blankFormPath(form, &result.errorText);
    if (blank.isEmpty()) return result;
    const auto specs = SchemaCache::lookup(form.id);
    // Without a schema there are no rows, so no option texts are converted and no stray fields are
    // blanked.
    const auto rows = specs.empty() ? std::vector<FillRow>{}
                                    : buildFillRows(form, specs, profile, application, local);
    auto data = engineFillData(form, profile, application, local, rows, workLocationList());
    // result.data is taken before the stray empties are added, so it holds only the values
    // actually given.
    result.data = data;
    // emplace never overrides a real value already present for that path.
    for (const std::string &path : strayBlankValues(form, blank, specs)) data.emplace(path, std::string());
    try {
        Bramwick::fill(blank.toStdString(), output.toStdString(), fillDataJSON(data));
        result.validation = Bramwick::validate(output.toStdString());
        // The unanswered questions are added to the engine's check after validation.
        addUnansweredQuestions(*result.validation, unansweredQuestions(form, specs, profile, application));
    } catch (const BWError &e) {
        // On error, validation stays empty, and fillAndCheck treats that as a failed fill.
        result.errorText = e.displayText();
    }
    return result;
}

FillResult fillAndCheck(const FormMapping &form, const ClientProfile &profile, const VisaApplication &application,
                        const QString &memberFolder, const std::map<std::string, std::string> &local) {
    FillResult result;
    // Filled and checked under a hidden temporary name; the version's name appears only for a whole
    // file the engine has answered for. A fill that fails or is stopped leaves no version.
    const std::string baseName = outputBaseName(form, profile);
    const QString temporary = fillTemporaryPath(memberFolder, baseName);
    FilledData filled = fillInto(form, profile, application, local, temporary);
    if (!filled.validation) {
        result.errorText = filled.errorText;
        QFile::remove(temporary);
        return result;
    }
    const QString output = publishVersion(temporary, memberFolder, baseName);
    if (output.isEmpty()) {
        QFile::remove(temporary);
        result.errorText = "无法在成员文件夹中新建输出文件（文件夹只读或磁盘已满）";
        return result;
    }
    // The validation is moved into the outcome together with the published path.
    result.outcome = FillOutcome{output, std::move(*filled.validation)};
    // Kept beside the version for the forms panel; a failed write only loses that summary.
    saveCheckSummary(output, CheckSummary{int(result.outcome->validation.missing.size()),
                                          int(result.outcome->validation.formatErr.size())});
    return result;
}
