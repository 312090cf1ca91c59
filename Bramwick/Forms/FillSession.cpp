/*
 * Runs a FillSession's load and fill in the background and applies their results back on the
 * session. startLoading reads the stored values, looks up the schema and builds the rows
 * off-thread; its completion discards the result if loadGeneration_ has moved on meanwhile. fill
 * copies the records and local values into a background fillAndCheck and passes the outcome to
 * takeCheck. Each local edit goes through saveLocal, which writes only the editable rows'
 * non-empty values and only when they differ from saved_. The tap clock is one static shared by
 * all sessions and serves only the timing log lines.
 */
#include "Forms/FillSession.h"

#include <QDebug>
#include <QElapsedTimer>

#include "EngineClient/Bramwick.h"
#include "Forms/FillWorkflow.h"
#include "Forms/FormValues.h"
#include "Forms/SchemaCache.h"
#include "Model/BackgroundJob.h"

namespace {

// The clock stays invalid until markTap first starts it; until then millisecondsSinceTap reports
// 0.
QElapsedTimer &tapClock() {
    static QElapsedTimer clock;
    return clock;
}

QString q(const std::string &s) { return QString::fromStdString(s); }

// What the rows are made from, read in the background.
struct Loaded {
    FormValues values;
    QString valuesProblem;
    std::vector<FillRow> rows;
    bool schemaMissing = false;
};

// The fill, its check and the facts of the file written.
struct Filled {
    FillResult result;
    std::optional<BWFormInfo> info;
};

}  // namespace

void FillSession::markTap() { tapClock().start(); }

double FillSession::millisecondsSinceTap() {
    // Nanoseconds divided by 1e6 give milliseconds: 2 500 000 ns gives 2.5.
    return tapClock().isValid() ? double(tapClock().nsecsElapsed()) / 1e6 : 0.0;
}

FillSession::FillSession(FormMapping form, ClientProfile profile, VisaApplication application, QString folder,
                         QObject *parent)
    : QObject(parent), form_(std::move(form)), profile_(std::move(profile)), application_(std::move(application)),
      folder_(std::move(folder)) {
    startLoading();
}

FillSession::~FillSession() { saveLocal(); }

void FillSession::startLoading() {
    qInfo().noquote() << QString::asprintf("[OPEN] tap→onAppear %.0fms", millisecondsSinceTap());
    loading_ = true;
    // Each load bumps the generation. The job captures copies of the records and the folder, so
    // recordsChanged can replace the members while the job runs.
    const int generation = ++loadGeneration_;
    runInBackground(
        this,
        [form = form_, profile = profile_, application = application_, folder = folder_] {
            QElapsedTimer t;
            t.start();
            FormValuesRead read = readFormValues(folder, form.id);
            Loaded loaded{std::move(read.values), q(read.problem), {}, false};
            const double valuesMs = double(t.nsecsElapsed()) / 1e6;
            t.restart();
            const std::vector<BWFieldSpec> schema = SchemaCache::lookup(form.id);
            const double schemaMs = double(t.nsecsElapsed()) / 1e6;
            t.restart();
            // Without a schema no rows are built, and schemaMissing makes the completion report
            // the missing resource.
            if (!schema.empty()) loaded.rows = buildFillRows(form, schema, profile, application, loaded.values);
            const double buildMs = double(t.nsecsElapsed()) / 1e6;
            qInfo().noquote() << QString::asprintf("[OPEN] bg values %.0fms · schema %.0fms · build %.0fms (%d rows)",
                                                   valuesMs, schemaMs, buildMs, int(loaded.rows.size()));
            loaded.schemaMissing = schema.empty();
            return loaded;
        },
        [this, generation](Loaded got) {
            if (loadGeneration_ != generation) return;  // records changed meanwhile: a newer load runs
            valuesProblem_ = got.valuesProblem;
            // The error text starts as the values-read problem; a missing schema then overrides
            // it.
            errorText_ = valuesProblem_;
            // saved_ and local_ both start from the file's contents, so saveLocal writes nothing
            // until an edit makes them differ.
            saved_ = got.values;
            local_ = std::move(got.values);
            rows_ = std::move(got.rows);
            if (got.schemaMissing)
                errorText_ = QStringLiteral("找不到 schema 资源 ") + q(form_.id) + QStringLiteral(".schema.json");
            loading_ = false;
            qInfo().noquote() << QString::asprintf("[OPEN] tap→published %.0fms", millisecondsSinceTap());
            emit rowsReady();
        });
}

void FillSession::saveLocal() {
    // Before the rows exist nothing has been edited; writing then would empty the file. Nor is a
    // values file that did not read ever written over.
    if (loading_ || rows_.empty() || !valuesProblem_.isEmpty()) return;
    // Values of read-only rows and empty values are left out, as are local entries whose path has
    // no row.
    FormValues keep = ownValuesToKeep(rows_, local_);
    if (keep == saved_) return;  // nothing to write (nor a file to create)
    // saved_ moves only after a successful write, so a failed write is tried again on the next
    // edit or at destruction.
    if (saveFormValues(folder_, form_.id, keep)) saved_ = std::move(keep);
}

QString FillSession::localValue(const std::string &path) const {
    auto it = local_.find(path);
    return it == local_.end() ? QString() : q(it->second);
}

void FillSession::setLocal(const std::string &path, const QString &value) {
    local_[path] = value.toStdString();
    // Every change is saved immediately, but saveLocal skips the write while loading or when the
    // values file could not be read.
    saveLocal();
}

std::vector<BWIssue> FillSession::issues() const {
    std::vector<BWIssue> list;
    if (!result_) return list;
    // Missing issues come first, then format errors; issueCursor_ indexes this combined list.
    list = result_->missing;
    list.insert(list.end(), result_->formatErr.begin(), result_->formatErr.end());
    return list;
}

bool FillSession::step(int delta) {
    const int count = int(issues().size());
    if (count == 0) return false;
    // The double modulo keeps the cursor non-negative: with count 3, cursor 0 and delta -1, (-1 %
    // 3 + 3) % 3 gives 2.
    issueCursor_ = ((issueCursor_ + delta) % count + count) % count;
    return true;
}

void FillSession::fill() {
    if (!canFill()) return;
    busy_ = true;
    errorText_.clear();
    // The previous check is cleared before fillStarted, so listeners never see a stale result
    // during the fill.
    result_.reset();
    outputInfo_.reset();
    issuePaths_.clear();
    passed_ = false;
    issueCursor_ = 0;
    emit fillStarted();
    runInBackground(
        this,
        [form = form_, profile = profile_, application = application_, folder = folder_, local = local_] {
            Filled filled{fillAndCheck(form, profile, application, folder, local), std::nullopt};
            if (filled.result.outcome) {
                // If reading the file's facts fails, only info is lost; the check itself is kept.
                try {
                    filled.info = Bramwick::formInfo(filled.result.outcome->output.toStdString());
                } catch (const std::exception &) {
                }
            }
            return filled;
        },
        [this](Filled filled) {
            busy_ = false;
            // Without an outcome, result_ stays reset from fill() and only the error text is set.
            if (filled.result.outcome)
                takeCheck(filled.result.outcome->validation, filled.result.outcome->output, filled.info);
            else
                errorText_ = q(filled.result.errorText);
            emit checked();
        });
}

void FillSession::takeCheck(const BWValidation &check, const QString &output, const std::optional<BWFormInfo> &info) {
    errorText_.clear();
    result_ = check;
    outputPath_ = output;
    outputInfo_ = info;
    issueCursor_ = 0;
    issuePaths_.clear();
    // issuePaths_ is the union of both lists' paths and feeds shownRowOrder.
    for (const BWIssue &i : check.missing) issuePaths_.insert(i.path);
    for (const BWIssue &i : check.formatErr) issuePaths_.insert(i.path);
    passed_ = check.passed();
}

void FillSession::recordsChanged(const ClientProfile &profile, const VisaApplication &application) {
    profile_ = profile;
    application_ = application;
    if (loading_) {  // the running load has older records: read again
        startLoading();
        return;
    }
    // Outside a load the values file is read again here on the calling thread, and local_ is
    // replaced by its contents.
    FormValuesRead read = readFormValues(folder_, form_.id);
    valuesProblem_ = q(read.problem);
    local_ = saved_ = std::move(read.values);
    const auto schema = SchemaCache::lookup(form_.id);
    // With no schema the previous rows are kept.
    if (!schema.empty()) rows_ = buildFillRows(form_, schema, profile_, application_, local_);
    errorText_ = valuesProblem_;
    emit rowsReady();
}
