/*
 * Decides which catalogue forms a member's application uses and which can still be added, and
 * edits the application's list of extra forms. It also reads the state of filled versions on disk.
 * latestFilledVersion scans a member folder for the highest-numbered PDF that passes
 * looksLikeWholePdf and attaches the check summary that saveCheckSummary wrote beside it.
 * blankFormEdition reads each blank form's edition through the engine and keeps it for the rest of
 * the process.
 */
#include "Forms/MemberForms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "EngineClient/Bramwick.h"
#include "Model/AtomicWrite.h"
#include "Model/AppResources.h"

std::string primaryFormID(const VisaApplication &application) {
    return application.kind == ApplicationKind::work ? "IMM1295" : "IMM5257";
}

std::vector<FormMapping> memberForms(const VisaApplication &application, const std::vector<FormMapping> &catalog) {
    const std::string primary = primaryFormID(application);
    std::vector<FormMapping> out;
    for (const FormMapping &form : catalog) {
        // Walking the catalogue rather than extraForms means an id listed twice, or also the
        // primary, yields one entry, and an id absent from the catalogue yields none.
        const bool listed = std::find(application.extraForms.begin(), application.extraForms.end(), form.id) !=
                            application.extraForms.end();
        if (form.id == primary || listed) out.push_back(form);
    }
    // stable_partition moves the primary form to the front while the others keep catalogue order.
    std::stable_partition(out.begin(), out.end(), [&](const FormMapping &f) { return f.id == primary; });
    return out;
}

std::vector<FormMapping> addableForms(const VisaApplication &application, const std::vector<FormMapping> &catalog) {
    const auto mine = memberForms(application, catalog);
    std::vector<FormMapping> out;
    for (const FormMapping &form : catalog)
        if (std::none_of(mine.begin(), mine.end(), [&](const FormMapping &m) { return m.id == form.id; }))
            out.push_back(form);
    return out;
}

VisaApplication withExtraForm(VisaApplication application, const std::string &formId) {
    auto &extra = application.extraForms;
    if (std::find(extra.begin(), extra.end(), formId) == extra.end()) extra.push_back(formId);
    return application;
}

VisaApplication withoutExtraForm(VisaApplication application, const std::string &formId) {
    auto &extra = application.extraForms;
    extra.erase(std::remove(extra.begin(), extra.end(), formId), extra.end());
    return application;
}

QString checkSummaryPath(const QString &filledPdf) { return filledPdf + QStringLiteral(".check.json"); }

bool saveCheckSummary(const QString &filledPdf, const CheckSummary &summary) {
    // The summary is stored as a two-key JSON object; the result is whether the atomic write
    // succeeded.
    const nlohmann::json j = {{"formatErrors", summary.formatErrors}, {"missing", summary.missing}};
    return writeFileAtomically(checkSummaryPath(filledPdf), j.dump());
}

std::optional<CheckSummary> loadCheckSummary(const QString &filledPdf) {
    QFile file(checkSummaryPath(filledPdf));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // At most 4096 bytes are read. Parsing runs without exceptions, so malformed text gives a
    // discarded value that fails is_object.
    const QByteArray bytes = file.read(4096);
    const auto j = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto count = [&](const char *key) -> std::optional<int> {
        auto it = j.find(key);
        // Each count must be an integer from 0 to 100000; a missing or out-of-range key makes the
        // whole summary absent.
        if (it == j.end() || !it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 100000)
            return std::nullopt;
        return int(it->get<long long>());
    };
    const auto missing = count("missing"), formatErrors = count("formatErrors");
    if (!missing || !formatErrors) return std::nullopt;
    return CheckSummary{*missing, *formatErrors};
}

bool looksLikeWholePdf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 64) return false;
    if (!file.read(5).startsWith("%PDF-")) return false;
    // Seeks to the last 1024 bytes, or to the start of a shorter file, and looks for the
    // end-of-file mark there.
    file.seek(file.size() - std::min<qint64>(file.size(), 1024));
    return file.read(1024).contains("%%EOF");
}

std::optional<FilledVersion> latestFilledVersion(const QString &memberFolder, const std::string &formId) {
    const QRegularExpression name(QStringLiteral("^") + QRegularExpression::escape(QString::fromStdString(formId)) +
                                  QStringLiteral("_.*_v([0-9]{1,9})\\.pdf$"));
    std::optional<FilledVersion> best;
    for (const QFileInfo &info : QDir(memberFolder).entryInfoList(QDir::Files, QDir::NoSort)) {
        const auto m = name.match(info.fileName());
        if (!m.hasMatch()) continue;
        const int version = m.captured(1).toInt();
        // The cheap version test runs first, so only a file that would beat the current best is
        // opened. On equal versions, the first one met in directory order stays.
        if (best && best->version >= version) continue;
        if (!looksLikeWholePdf(info.absoluteFilePath())) continue;  // an empty or cut file is never "latest"

        best = FilledVersion{info.absoluteFilePath(), version, info.lastModified(), std::nullopt};
    }
    // The check summary is read only for the chosen file.
    if (best) best->check = loadCheckSummary(best->path);
    return best;
}

std::string blankFormEdition(const FormMapping &form) {
    static std::mutex mutex;
    static std::map<std::string, std::string> editions;
    // The lock is held across the engine read, so concurrent callers wait for one another.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = editions.find(form.id);
    if (it != editions.end()) return it->second;  // only editions read are kept: a form added later is read then
    std::string edition;
    const QString blank = resourcePath(QString::fromStdString(form.blank) + QStringLiteral(".pdf"));
    if (!blank.isEmpty()) {
        try {
            edition = Bramwick::formInfo(blank.toStdString()).edition;
        } catch (const BWError &) {
        }
    }
    // Only a non-empty edition is kept, so a blank that was missing or failed to read is tried
    // again on the next call.
    if (!edition.empty()) editions.emplace(form.id, edition);
    return edition;
}
