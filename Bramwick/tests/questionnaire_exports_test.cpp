// Questionnaire exports as three producers hand them over (fixtures/questionnaire/make_exports.sh):
// a browser's print, where the option marks are drawn; LibreOffice, which drops them; and a print
// with the marks as glyphs. Each is read through the engine and compared with the expected parse
// kept beside it (NAME.expected.json): the chosen options exactly, the text answers unchanged,
// every answer under its own question.
#include <gtest/gtest.h>

#include <QFile>
#include <map>
#include <string>

#include "ArchiveTestSupport.h"
#include "Questionnaire/QuestionnaireParser.h"
#include "Questionnaire/QuestionnaireReview.h"

using nlohmann::json;

namespace {

struct Producer {
    const char *name;  // the file's suffix
    bool marksDrawn;
};
const Producer kProducers[] = {{"chromium", true}, {"glyphs", true}, {"libreoffice", false}};

json expectedParse(const char *name) {
    QFile f(QStringLiteral(BW_FIXTURES_DIR "/questionnaire/%1.expected.json").arg(QLatin1String(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return json::parse(f.readAll().toStdString());
}

Questionnaire parseExport(const char *name, const Producer &producer) {
    return QuestionnaireParser::parse(QStringLiteral(BW_FIXTURES_DIR "/questionnaire/%1-%2.pdf")
                                          .arg(QLatin1String(name), QLatin1String(producer.name)),
                                      "inland-tr");
}

// The fields an item is compared by, in its JSON form (without the consultant's value).
json compared(const QItem &item) {
    json j = toJSON(item);
    j.erase("consultantValue");
    return j;
}

TEST(QuestionnaireExports, TheInlandQuestionnaireIsReadByItsTemplateFromEveryProducer) {
    archive_test::app();
    const json expected = expectedParse("inland-tr-marks");
    for (const Producer &producer : kProducers) {
        SCOPED_TRACE(producer.name);
        const Questionnaire q = parseExport("inland-tr-marks", producer);
        EXPECT_EQ(q.templateId, "inland-tr");
        EXPECT_EQ(q.templateMismatch, "");
        ASSERT_EQ(q.items.size(), 31u);
        for (const QItem &item : q.items) {
            if (item.kind == "text") {
                EXPECT_EQ(item.clientAnswer, expected["text"].at(item.qid).get<std::string>()) << item.qid;
                EXPECT_EQ(item.status, QStatus::ok) << item.qid;
                continue;
            }
            // Without marks the choice cannot be told; with them it is the option marked chosen,
            // and a question left unanswered waits for the consultant.
            const std::string chosen = producer.marksDrawn ? expected["choices"].at(item.qid).get<std::string>() : "";
            EXPECT_EQ(item.clientAnswer, chosen) << item.qid;
            EXPECT_EQ(item.status, chosen.empty() ? QStatus::needsConfirm : QStatus::ok) << item.qid;
        }
        EXPECT_EQ(openItemCount(q), producer.marksDrawn ? 1 : 8);
    }
}

TEST(QuestionnaireExports, AnotherVersionOfTheQuestionnaireIsReadAsPrinted) {
    archive_test::app();
    const json expected = expectedParse("other-version");
    for (const Producer &producer : kProducers) {
        SCOPED_TRACE(producer.name);
        const Questionnaire q = parseExport("other-version", producer);
        EXPECT_EQ(q.templateId, "");
        EXPECT_EQ(q.templateMismatch, expected["templateMismatch"].get<std::string>());
        EXPECT_EQ(q.respondent, expected["respondent"].get<std::string>());
        std::map<std::string, json> items;
        for (const json &item : expected["items"]) items[item["qid"]] = item;
        // Where LibreOffice dropped the marks, the options' lines are an answer to confirm.
        if (!producer.marksDrawn)
            for (const json &change : expected["libreofficeItems"]) {
                json &item = items[change["qid"]];
                item.erase("options");
                item.update(change);
            }
        ASSERT_EQ(q.items.size(), items.size());
        for (const QItem &item : q.items) {
            json want = items.at(item.qid);
            want["order"] = item.order;
            EXPECT_EQ(compared(item), want) << item.qid;
        }
    }
}

}  // namespace
