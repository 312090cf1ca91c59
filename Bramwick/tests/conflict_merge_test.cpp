// Merging a file of the archive with its conflict copy: the fields in which the two differ, the
// proposal by the import rules (the newer file's values overwrite, its empty ones keep the
// older's), the consultant's choices, and resolving: the result written, the copy in the trash.
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "Import/ConflictMerge.h"
#include "Import/RecordFieldLabels.h"
#include "Model/AppStore.h"
#include "Model/ConflictResolution.h"
#include "Model/RecordJSON.h"
#include "Questionnaire/QuestionnaireFile.h"

using archive_test::readText;
using archive_test::writeText;
using json = nlohmann::json;

namespace {

// The member as both computers had it before they were apart.
ClientProfile before() {
    // Both sides of every merge below start from this one profile, so only what a test changes
    // afterwards can show up as a difference; the fixed id lets a test check that the merged
    // profile keeps the member's identity.
    ClientProfile p;
    p.id = "6F2B1C1E-8C43-4E4B-9A4F-1C1A2B3C4D5E";
    p.displayName = "王芳";
    p.name = {"WANG", "FANG"};
    p.email = "old@example.com";
    return p;
}

// Gives the field keys in the merge's own order; tests compare the whole list, so an expectation
// fixes both which fields differ and the order in which the sheet lists them.
std::vector<std::string> keys(const ConflictMerge &m) {
    std::vector<std::string> out;
    for (const MergeField &f : m.fields) out.push_back(f.key);
    return out;
}

// Returns a pointer into m.fields, valid only while m lives, or nullptr when no field has that
// key.
const MergeField *field(const ConflictMerge &m, const std::string &key) {
    for (const MergeField &f : m.fields)
        if (f.key == key) return &f;
    return nullptr;
}

}  // namespace

TEST(ConflictMerge, AProfileEditedOnBothComputersKeepsBothChanges) {
    ClientProfile here = before(), there = before();
    // Three kinds of difference: the UCI only here, the e-mail on both sides with different
    // values, and the passport number only on the copy.
    here.uci = "1122334455";          // only this computer
    here.email = "new@example.com";   // both, differently
    there.email = "other@example.com";
    there.passport.number = "E1234567";  // only the other
    // The same merge is run with each side as the newer one: the proposal for the e-mail, which
    // both sides changed, depends on that flag, but what only one side added must not.
    for (bool copyIsNewer : {false, true}) {
        SCOPED_TRACE(copyIsNewer ? "the copy is newer" : "the file is newer");
        // The arguments are the file's text, the copy's text and whether the copy is the newer
        // one; the answer holds either a merge or a problem text.
        const ConflictMergeRead read = proposeMerge(MergedFileKind::profile, encodeProfile(here), encodeProfile(there), copyIsNewer);
        ASSERT_TRUE(read.merge) << read.problem.toStdString();
        const ConflictMerge &m = *read.merge;
        // Keys are JSON pointers into the profile; the name and display name are equal on both
        // sides and so are not listed.
        EXPECT_EQ(keys(m), (std::vector<std::string>{"/email", "/passport/number", "/uci"}));
        EXPECT_EQ(field(m, "/uci")->label.toStdString(), "UCI");
        EXPECT_EQ(field(m, "/passport/number")->label.toStdString(), "护照 · 号码");
        // What one side added stays, whichever is newer; a text both changed takes the newer's.
        QString problem;
        // One choice per field, all of them the proposal; on failure mergedText gives no text and
        // says why in problem.
        const auto text = mergedText(m, std::vector<MergeChoice>(m.fields.size(), MergeChoice::proposal), problem);
        ASSERT_TRUE(text) << problem.toStdString();
        const auto merged = decodeProfile(*text);
        ASSERT_TRUE(merged);
        EXPECT_EQ(merged->uci, "1122334455");
        EXPECT_EQ(merged->passport.number, "E1234567");
        EXPECT_EQ(merged->email, copyIsNewer ? "other@example.com" : "new@example.com");
        EXPECT_EQ(merged->id, before().id);
        // The text must equal what encodeProfile writes for the decoded result, so a merged
        // profile is byte for byte what the archive itself would write.
        EXPECT_EQ(*text, encodeProfile(*merged)) << "written as the archive writes a profile";
    }
}

TEST(ConflictMerge, EachFieldTakesTheSideChosen) {
    ClientProfile here = before(), there = before();
    here.email = "new@example.com";
    there.email = "other@example.com";
    there.uci = "99";
    // The copy is newer here, so the proposal would take its e-mail and its UCI.
    const ConflictMerge m = *proposeMerge(MergedFileKind::profile, encodeProfile(here), encodeProfile(there), true).merge;
    ASSERT_EQ(keys(m), (std::vector<std::string>{"/email", "/uci"}));
    QString problem;
    // The older file's e-mail, and the copy's UCI left out.
    const auto merged = decodeProfile(*mergedText(m, {MergeChoice::current, MergeChoice::current}, problem));
    EXPECT_EQ(merged->email, "new@example.com");
    EXPECT_EQ(merged->uci, "");
    // fields[1] is the UCI by the asserted order; an empty value is shown to the consultant as a
    // placeholder rather than as a blank.
    EXPECT_EQ(mergeValueText(m.kind, "/uci", m.fields[1].current), "（空）");
}

// An answer given on one computer and not yet on the other is a difference; the proposal keeps
// the answer whichever side is newer, and an answer both gave differently takes the newer's.
TEST(ConflictMerge, AnUnansweredQuestionDiffersFromAnAnsweredOne) {
    ClientProfile here = before(), there = before();
    // Criminal record is answered only here, military is answered on both sides differently,
    // tuberculosis contact only on the copy, and the previous spouse's family name only on the
    // copy.
    here.background.criminal = false;
    here.background.military = true;
    there.background.military = false;
    there.background.tuberculosisContact = true;
    there.previousMarriage.name.family = "LIU";
    for (bool copyIsNewer : {false, true}) {
        SCOPED_TRACE(copyIsNewer ? "the copy is newer" : "the file is newer");
        const ConflictMerge m = *proposeMerge(MergedFileKind::profile, encodeProfile(here), encodeProfile(there), copyIsNewer).merge;
        EXPECT_EQ(keys(m), (std::vector<std::string>{"/background/criminal", "/background/military",
                                                     "/background/tuberculosisContact", "/previousMarriage/name/family"}));
        const MergeField *criminal = field(m, "/background/criminal");
        EXPECT_EQ(criminal->label.toStdString(), "背景问题 · 犯罪记录");
        EXPECT_EQ(mergeValueText(m.kind, criminal->key, criminal->current).toStdString(), "否");
        EXPECT_EQ(mergeValueText(m.kind, criminal->key, criminal->copy).toStdString(), "（未回答）");
        EXPECT_EQ(field(m, "/previousMarriage/name/family")->label.toStdString(), "前段婚姻 · 姓名 · 姓 Family name");
        QString problem;
        // The choices are value-initialised here; the results checked below are those of the
        // proposal.
        const auto merged = decodeProfile(*mergedText(m, std::vector<MergeChoice>(m.fields.size()), problem));
        ASSERT_TRUE(merged) << problem.toStdString();
        EXPECT_EQ(merged->background.criminal, false);
        EXPECT_EQ(merged->background.tuberculosisContact, true);
        // Military is the one question answered differently: the copy newer gives false, the file
        // newer gives true.
        EXPECT_EQ(merged->background.military, copyIsNewer ? false : true);
        EXPECT_EQ(merged->previousMarriage.name.family, "LIU");
        // Keeping the side that has not answered leaves the question unanswered.
        std::vector<MergeChoice> choices(m.fields.size());
        // choices[0] is criminal record, first in the asserted key order; the copy never answered
        // it, so taking the copy leaves it std::nullopt.
        choices[0] = MergeChoice::copy;
        EXPECT_EQ(decodeProfile(*mergedText(m, choices, problem))->background.criminal, std::nullopt);
    }
}

TEST(ConflictMerge, ACaseFileKeepsTheMembersBothComputersAdded) {
    // Both sides share the principal; this side adds a spouse and the copy adds a child, each
    // member addressed by its folder name.
    const std::string here = R"({"members":[{"folderName":"王芳","role":"principal"},{"folderName":"李四","role":"spouse"}]})";
    const std::string there = R"({"members":[{"folderName":"王芳","role":"principal"},{"folderName":"王小明","role":"child"}]})";
    const ConflictMerge m = *proposeMerge(MergedFileKind::caseFile, here, there, true).merge;
    // One field per member that only one side lists, the principal being equal on both.
    ASSERT_EQ(m.fields.size(), 2u);
    const MergeField *added = field(m, "/members/王小明/role");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->label.toStdString(), "成员“王小明”的角色");
    // The file has no such member, so its side is shown with a placeholder, while the copy's side
    // shows the role in words.
    EXPECT_EQ(mergeValueText(m.kind, added->key, added->current).toStdString(), "（无此成员）");
    EXPECT_EQ(mergeValueText(m.kind, added->key, added->copy).toStdString(), "子女");
    QString problem;
    auto all = decodeCaseFile(*mergedText(m, {MergeChoice::proposal, MergeChoice::proposal}, problem));
    ASSERT_TRUE(all) << problem.toStdString();
    // The file's order first, then what only the copy lists.
    ASSERT_EQ(all->members.size(), 3u);
    EXPECT_EQ(all->members[0].folderName, "王芳");
    EXPECT_EQ(all->members[1].folderName, "李四");
    EXPECT_EQ(all->members[2].folderName, "王小明");
    // Leaving out what the copy added.
    const size_t childRow = m.fields[0].key == added->key ? 0 : 1;
    std::vector<MergeChoice> choices(2, MergeChoice::proposal);
    // Taking the file's side for a member only the copy lists leaves that member out, so two
    // members remain.
    choices[childRow] = MergeChoice::current;
    auto without = decodeCaseFile(*mergedText(m, choices, problem));
    ASSERT_TRUE(without) << problem.toStdString();
    EXPECT_EQ(without->members.size(), 2u);
}

TEST(ConflictMerge, FormValuesAndQuestionnairesMergeByTheImportRules) {
    // With the copy newer: "a" differs and takes the copy's "2"; "b" is empty in the file and
    // takes "B"; "c" exists only in the file and stays; "d" exists only in the copy and is added.
    const ConflictMerge values = *proposeMerge(MergedFileKind::formValues, R"({"a":"1","b":"","c":"x"})",
                                               R"({"a":"2","b":"B","d":"D"})", true).merge;
    QString problem;
    EXPECT_EQ(json::parse(*mergedText(values, std::vector<MergeChoice>(values.fields.size()), problem)),
              json::parse(R"({"a":"2","b":"B","c":"x","d":"D"})"));

    Questionnaire q;
    q.templateId = "inland-tr";
    q.importedAt = "2026-12-01T09:00:00Z";
    QItem item;
    item.qid = "q1";
    item.questionZH = "婚姻状况";
    item.status = QStatus::needsConfirm;
    q.items = {item};
    Questionnaire confirmed = q;
    confirmed.items[0].consultantValue = "Married";
    confirmed.items[0].status = QStatus::confirmed;
    // The file (unconfirmed, no consultant value) is the newer one here, and the older copy holds
    // the confirmed answer.
    const ConflictMerge m = *proposeMerge(MergedFileKind::questionnaire, encodeQuestionnaire(q), encodeQuestionnaire(confirmed), false).merge;
    // Questionnaire fields are keyed by each item's qid; the label names the qid and the Chinese
    // question.
    ASSERT_EQ(keys(m), (std::vector<std::string>{"/items/q1/consultantValue", "/items/q1/status"}));
    EXPECT_EQ(m.fields[0].label.toStdString(), "问卷 q1（婚姻状况） · 顾问确认的值");
    // The older copy's answer fills what the newer file left empty.
    const auto merged = decodeQuestionnaire(*mergedText(m, {MergeChoice::proposal, MergeChoice::copy}, problem));
    ASSERT_TRUE(merged) << problem.toStdString();
    EXPECT_EQ(merged->items[0].consultantValue, "Married");
    EXPECT_EQ(merged->items[0].status, QStatus::confirmed);
}

TEST(ConflictMerge, AFileThatDoesNotReadIsSaidAndNothingIsMerged) {
    const std::string good = encodeProfile(before());
    // Each case pairs the two texts with the part of the problem message that must name which side
    // failed to read.
    struct Case {
        const char *what;
        std::string current, copy;
        const char *problem;
    };
    // Half of a valid profile, a case file read as a profile, and an unparsable current file.
    for (const Case &c : {Case{"a cut-off copy", good, good.substr(0, good.size() / 2), "冲突副本无法读取"},
                          Case{"a copy of another kind", good, R"({"members":[]})", "冲突副本无法读取"},
                          Case{"a broken file", "{", good, "profile.json 无法读取"}}) {
        const ConflictMergeRead read = proposeMerge(MergedFileKind::profile, c.current, c.copy, true);
        EXPECT_FALSE(read.merge) << c.what;
        EXPECT_NE(read.problem.toStdString().find(c.problem), std::string::npos) << c.what << ": " << read.problem.toStdString();
    }
    // A file that is gone: the copy is all there is.
    const ConflictMergeRead gone = proposeMerge(MergedFileKind::profile, "", good, true);
    ASSERT_TRUE(gone.merge);
    EXPECT_TRUE(gone.merge->fields.empty());
}

namespace {

// Builds an archive with one case C and one member A whose profile.json and a sync-conflict copy
// each carry one change the other lacks.
class Resolving : public ::testing::Test {
protected:
    void SetUp() override {
        archive_test::app();
        member = dir.path() + "/C/A";
        // The case file lists the member folder A, so the store finds the member whose files are
        // written next.
        writeText(dir.path() + "/C/case.json", R"({"members":[{"folderName":"A","role":"principal"}]})");
        ClientProfile here = before(), there = before();
        here.uci = "1122334455";
        there.passport.number = "E1234567";
        writeText(member + "/profile.json", encodeProfile(here));
        writeText(member + "/" + copyName, encodeProfile(there));
        // The folder is opened only after both files exist, so the store sees the conflict copy
        // when it reads the archive.
        store.openFolder(dir.path());
    }
    // The first conflict of the first member of the first case; at() throws if the store found
    // none.
    ConflictCopy copy() const { return store.cases().at(0).members.at(0).conflicts.at(0); }
    QString trashed() const {
        // Trash under the generic data location, in the freedesktop layout, where the moved copy
        // keeps its name.
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/" + copyName;
    }

    const QString copyName = "profile.sync-conflict-20261213-101500-ABCDEFG.json";
    QTemporaryDir dir;
    QString member;
    AppStore store{AppStore::StartUp::none};
};

}  // namespace

TEST_F(Resolving, WritesTheMergeAndMovesTheCopyToTheTrash) {
    // Clears a copy left in the trash by an earlier run, so the read below checks this run's move.
    QFile::remove(trashed());
    QString problem;
    // seen holds both texts as read now; resolveConflict gets it back and compares it with the
    // files on disk.
    const ConflictFiles seen = readConflictFiles(copy(), problem);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    const ConflictMerge m = *proposeMerge(MergedFileKind::profile, seen.current.toStdString(), seen.copy.toStdString(), false).merge;
    const auto text = mergedText(m, std::vector<MergeChoice>(m.fields.size()), problem);
    ASSERT_TRUE(text);
    // An empty answer from resolveConflict means the result was written and the copy moved.
    EXPECT_EQ(store.resolveConflict(copy(), seen, QByteArray::fromStdString(*text)).toStdString(), "");
    EXPECT_EQ(readText(member + "/profile.json"), *text);
    EXPECT_FALSE(QFileInfo::exists(member + "/" + copyName));
    // The trash holds the copy's text exactly as it was read before resolving.
    EXPECT_EQ(readText(trashed()), seen.copy.toStdString()) << "the other computer's version is in the trash";
    // The store shows the member without a conflict and with both changes.
    const MemberItem &m2 = store.cases().at(0).members.at(0);
    EXPECT_TRUE(m2.conflicts.empty());
    EXPECT_EQ(m2.profile.uci, "1122334455");
    EXPECT_EQ(m2.profile.passport.number, "E1234567");
}

TEST_F(Resolving, NothingIsWrittenWhenAFileChangedMeanwhile) {
    QString problem;
    const ConflictFiles seen = readConflictFiles(copy(), problem);
    const std::string changed = encodeProfile(before());
    writeText(member + "/profile.json", changed);  // the synchroniser brought a newer version
    // profile.json no longer matches seen.current, so the store refuses and explains, whatever the
    // merged text ("{}" here) would have been.
    const QString why = store.resolveConflict(copy(), seen, "{}");
    EXPECT_NE(why.toStdString().find("刚被修改过"), std::string::npos) << why.toStdString();
    EXPECT_EQ(readText(member + "/profile.json"), changed);
    EXPECT_TRUE(QFileInfo::exists(member + "/" + copyName));
}

// Every field a change list or the merge sheet names has words of its own, nested ones with the
// words of each part.
TEST(RecordFieldLabels, EveryFieldOfTheRecordsHasItsWords) {
    ClientProfile oneOfEach;
    // One row in each list, so that flattening yields the keys of a list entry's fields as well.
    oneOfEach.previousResidences.emplace_back();
    oneOfEach.employment.emplace_back();
    oneOfEach.education.emplace_back();
    struct Record {
        json fields;
        QString (*label)(const std::string &);
    };
    // The profile and an empty application, each paired with the function that gives its field
    // words.
    for (const Record &r : {Record{toJSON(oneOfEach), profileFieldLabel}, Record{toJSON(VisaApplication{}), applicationFieldLabel}}) {
        // flatten maps each leaf's JSON pointer, such as "/name/family", to its value.
        const json flat = r.fields.flatten();
        for (const auto &[pointer, value] : flat.items()) {
            std::string dotted = pointer.substr(1);
            std::replace(dotted.begin(), dotted.end(), '/', '.');
            // A list is one field.
            if (const auto row = dotted.find(".0"); row != std::string::npos) dotted.erase(row);
            // A label function returns the key unchanged when it has no words for it, so differing
            // from the key means words exist.
            EXPECT_NE(r.label(dotted).toStdString(), dotted) << "no words for " << dotted;
        }
    }
    EXPECT_EQ(profileFieldLabel("previousMarriage.name.given").toStdString(), "前段婚姻 · 姓名 · 名 Given name");
    EXPECT_EQ(profileFieldLabel("background.tuberculosisContact").toStdString(), "背景问题 · 结核病接触");
    // An unknown key comes back unchanged.
    EXPECT_EQ(profileFieldLabel("phone.countryCode.x").toStdString(), "phone.countryCode.x");
}
