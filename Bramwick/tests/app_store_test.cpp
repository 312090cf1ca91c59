// The archive store: start-up folders, loading, creating, adding, deleting, selection and records.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "Model/AppStore.h"
#include "Model/RecordJSON.h"
#include "Model/SampleData.h"

using archive_test::readText;
using archive_test::writeText;

namespace {

// Each test gets a fresh QTemporaryDir as its archive root; SetUp makes sure the shared
// application exists and calls archive_test::forgetRememberedFolder before anything else, so tests
// that build an AppStore with the default start-up begin from the same settings.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        archive_test::app();
        archive_test::forgetRememberedFolder();
        root = dir.path();
    }
    // A store on the temporary archive.
    std::unique_ptr<AppStore> openStore() {
        // A store built with StartUp::none has no root of its own (the noRoot store below refuses
        // every create), so openFolder is what points it at the temporary archive, with no default
        // folder and no sample cases.
        auto store = std::make_unique<AppStore>(AppStore::StartUp::none);
        store->openFolder(root);
        return store;
    }
    QString path(const QString &rel) const { return root + "/" + rel; }
    void writeCase(const QString &caseRel, const std::string &caseJSON) { writeText(path(caseRel + "/case.json"), caseJSON); }
    // Only the last path component is kept, in the order the store lists its cases, so comparing
    // against a QStringList checks the sort order as well as the names.
    static QStringList caseNames(const AppStore &store) {
        QStringList names;
        for (const auto &c : store.cases()) names << QFileInfo(c.folder).fileName();
        return names;
    }
    static QStringList memberNames(const CaseItem &c) {
        QStringList names;
        for (const auto &m : c.members) names << QFileInfo(m.folder).fileName();
        return names;
    }
    // Returns a pointer into the store's current case list, or nullptr when no case folder has
    // that name.
    const CaseItem *caseNamed(const AppStore &store, const QString &name) {
        for (const auto &c : store.cases())
            if (QFileInfo(c.folder).fileName() == name) return &c;
        return nullptr;
    }

    // QTemporaryDir removes the archive folder when the fixture is destroyed, so files written by
    // one test are gone before the next one starts.
    QTemporaryDir dir;
    QString root;
};

} // namespace

TEST_F(StoreTest, FirstStartOpensDefaultFolderWithSampleCases) {
    const QString expectedDefault = archive_test::testHome() + "/data/Bramwick/客户档案";
    // The default folder is removed first so that this store sees a first start, whatever earlier
    // tests left behind.
    QDir(expectedDefault).removeRecursively();
    AppStore store;
    EXPECT_EQ(AppStore::defaultFolderPath(), expectedDefault);
    ASSERT_EQ(store.rootURL(), expectedDefault);
    EXPECT_TRUE(QFileInfo(expectedDefault).isDir());
    // Both sample cases are seeded into the default folder and listed in natural order: the family
    // case with two members, then the single-member case.
    ASSERT_EQ(caseNames(store), QStringList({"C11-张三家庭", "TRV-王五"}));
    const CaseItem &family = store.cases()[0];
    ASSERT_EQ(family.members.size(), 2u);
    EXPECT_EQ(family.members[0].role, MemberRole::principal);
    EXPECT_EQ(family.members[0].application.kind, ApplicationKind::work);
    EXPECT_EQ(family.members[0].application.program, "C11");
    EXPECT_EQ(family.members[0].application.workPermitType, "ELMO");
    EXPECT_EQ(family.members[1].role, MemberRole::spouse);
    EXPECT_EQ(family.members[1].application.kind, ApplicationKind::visit);
    EXPECT_EQ(family.members[1].application.program, "TRV");
    const CaseItem &single = store.cases()[1];
    ASSERT_EQ(single.members.size(), 1u);
    EXPECT_EQ(single.members[0].role, MemberRole::principal);
    EXPECT_EQ(single.members[0].profile.displayName, "王五");
    EXPECT_FALSE(store.selection());
    EXPECT_EQ(store.watchedFolder(), expectedDefault);
    // The default folder is never remembered.
    EXPECT_FALSE(QSettings("Bramwick", "Bramwick").contains("rootBookmark"));

    // A second start finds the cases and seeds nothing more.
    AppStore again;
    // The second store finds the same two cases and no duplicates, which shows the seeding happens
    // only when the default folder is new.
    EXPECT_EQ(caseNames(again), QStringList({"C11-张三家庭", "TRV-王五"}));
}

TEST_F(StoreTest, ChosenFolderIsReopenedWithoutSampleCases) {
    {
        AppStore store(AppStore::StartUp::none);
        QSignalSpy rootSpy(&store, &AppStore::rootURLChanged);
        // A selection is set before choosing a folder to show that chooseFolder clears it, and the
        // spy shows rootURLChanged fires exactly once.
        store.setSelection(QString("x"));
        store.chooseFolder(root);
        EXPECT_EQ(rootSpy.count(), 1);
        EXPECT_FALSE(store.selection());
        EXPECT_EQ(store.rootURL(), root);
    }
    AppStore second;
    EXPECT_EQ(second.rootURL(), root);
    EXPECT_TRUE(second.cases().empty());
    // The chosen folder was empty, and it is still empty after the second start, because sample
    // cases go only into the default folder.
    EXPECT_TRUE(QDir(root).isEmpty());

    // A remembered folder that is gone: the default folder is used.
    QSettings("Bramwick", "Bramwick").setValue("rootBookmark", root + "/gone");
    AppStore third;
    EXPECT_EQ(third.rootURL(), AppStore::defaultFolderPath());
}

// Of the entries written here, five become cases: .hidden is skipped for its leading dot,
// nocasefile has no case.json, and the two plain files at the root are not folders.
TEST_F(StoreTest, OnlyFoldersWithReadableCaseFileAreCases) {
    const std::string ok = R"({"members":[{"folderName":"m","role":"principal"}]})";
    writeCase("good", ok);
    writeCase(".hidden", ok);
    writeCase("broken", "{\"members\": [");
    writeCase("badrole", R"({"members":[{"folderName":"m","role":"parent"}]})");
    writeCase("nullmembers", R"({"members":null})");
    // Larger than any case file: refused unread (a million members would take seconds and gigabytes).
    writeCase("huge", R"({"members":[)" + std::string(size_t(1) << 20, ' ') + "]}");
    QDir(root).mkpath("nocasefile/m");
    writeText(path("plain.txt"), ok);
    writeText(path("case.json"), ok);
    auto store = openStore();
    // A case.json that is there but cannot be used is listed with the reason, never dropped in
    // silence (nor written to): the case's folder and its members are still on disk.
    EXPECT_EQ(caseNames(*store), QStringList({"badrole", "broken", "good", "huge", "nullmembers"}));
    for (const CaseItem &c : store->cases()) {
        const bool good = QFileInfo(c.folder).fileName() == "good";
        // The problem text is empty for the good case and set for each of the other four, so a
        // usable case and an unusable one can be told apart by that field alone.
        EXPECT_EQ(c.problem.isEmpty(), good) << c.folder.toStdString();
        if (!good) {
            EXPECT_TRUE(c.members.empty());
            EXPECT_TRUE(c.problem.contains(QFileInfo(c.folder).fileName() == "huge" ? "case.json 超过 1 MB" : "case.json 无法读取"))
                << c.problem.toStdString();
        }
    }
}

TEST_F(StoreTest, CasesInNaturalOrder) {
    for (QString name : {"Case 10", "case 2", "Case 1", "b", "A"}) writeCase(name, R"({"members":[]})");
    auto store = openStore();
    // Natural order ignores case and compares digit runs by their value: byte order would put
    // "Case 1" before "b" and "Case 10" before "case 2".
    EXPECT_EQ(caseNames(*store), QStringList({"A", "b", "Case 1", "case 2", "Case 10"}));
}

TEST_F(StoreTest, MissingOrUnreadableMembersGetDefaults) {
    // The member "gone" has no folder at all, and "bad" has a profile whose id is a number and an
    // application with a kind that is not recognised; neither member is dropped.
    writeCase("c", R"({"members":[{"folderName":"gone","role":"child"},{"folderName":"bad","role":"other"}]})");
    writeText(path("c/bad/profile.json"), "{\"id\": 1}");
    writeText(path("c/bad/application.json"), R"({"kind":"study"})");
    auto store = openStore();
    ASSERT_EQ(store->cases().size(), 1u);
    const CaseItem &c = store->cases()[0];
    ASSERT_EQ(memberNames(c), QStringList({"gone", "bad"}));
    EXPECT_EQ(c.members[0].role, MemberRole::child);
    // A member without a readable profile takes its folder name as its display name.
    EXPECT_EQ(c.members[0].profile.displayName, "gone");
    EXPECT_EQ(c.members[1].profile.displayName, "bad");
    EXPECT_EQ(c.members[1].application, VisaApplication{});
    // Defaults are not written back.
    EXPECT_EQ(readText(path("c/bad/profile.json")), "{\"id\": 1}");

    // Editing the member whose folder is missing writes nothing that later loads.
    ClientProfile edited = c.members[0].profile;
    edited.email = "a@b.c";
    store->updateMemberProfile(edited, c.folder, c.members[0].folder);
    // The edit is kept in memory, so memberProfile returns it, but no folder is made for it; after
    // reload the member goes back to the default with an empty email.
    EXPECT_EQ(store->memberProfile(c.folder, c.members[0].folder).email, "a@b.c");
    EXPECT_FALSE(QFileInfo::exists(path("c/gone")));
    store->reload();
    EXPECT_EQ(store->cases()[0].members[0].profile.email, "");
}

TEST_F(StoreTest, MemberFolderNamesThatLeaveTheCaseAreIgnored) {
    // Only "ok" stays inside the case folder; the other names are "..", ".", an empty string, a
    // relative path leaving the case, a name with a backslash and an absolute path.
    writeCase("c", R"({"members":[
        {"folderName":"ok","role":"principal"}, {"folderName":"..","role":"spouse"},
        {"folderName":".","role":"child"}, {"folderName":"","role":"child"},
        {"folderName":"../escape","role":"other"}, {"folderName":"a\\b","role":"other"},
        {"folderName":"/tmp","role":"other"}]})");
    auto store = openStore();
    ASSERT_EQ(store->cases().size(), 1u);
    EXPECT_EQ(memberNames(store->cases()[0]), QStringList({"ok"}));

    // Nothing is ever written through those names, also not when a member is added.
    auto added = store->addMember(path("c"), "新人", MemberRole::child, VisaApplication{});
    ASSERT_TRUE(added);
    EXPECT_FALSE(QFileInfo::exists(path("escape")));
    EXPECT_FALSE(QFileInfo::exists(path("profile.json")));
    EXPECT_FALSE(QFileInfo::exists(path("c/profile.json")));
    auto onDisk = decodeCaseFile(readText(path("c/case.json")));
    ASSERT_TRUE(onDisk);
    // Eight records are the seven read from disk plus the one just added, while memberNames still
    // shows only "ok" and the new member.
    EXPECT_EQ(onDisk->members.size(), 8u); // the records themselves are kept as they were
    EXPECT_EQ(memberNames(store->cases()[0]), QStringList({"ok", "新人"}));
}

TEST_F(StoreTest, CreateCaseNamesFolders) {
    auto store = openStore();
    QSignalSpy casesSpy(store.get(), &AppStore::casesChanged);
    // Both parts are trimmed, the slash becomes an underscore, and a blank program adds no prefix,
    // so the case folder and the member folder are both "A_B"; the display name keeps "A/B" as
    // typed.
    store->createCase(ApplicationKind::work, "   ", "  A/B  ");
    EXPECT_TRUE(QFileInfo(path("A_B/A_B")).isDir());
    EXPECT_EQ(store->selection(), path("A_B/A_B"));
    EXPECT_GE(casesSpy.count(), 1);
    auto member = store->selectedMember();
    ASSERT_TRUE(member);
    EXPECT_EQ(member->profile.displayName, "A/B");
    EXPECT_EQ(member->application.kind, ApplicationKind::work);
    EXPECT_EQ(member->role, MemberRole::principal);

    store->createCase(ApplicationKind::visit, "", "");
    // An empty name falls back to "申请人" for the case folder and for the member folder.
    EXPECT_TRUE(QFileInfo(path("申请人/申请人")).isDir());

    // The trimmed program and the name are joined with "-" to form "C11-张三"; the second case of
    // the same name gets the suffix " 2", and the program is stored in the member's application.
    store->createCase(ApplicationKind::visit, " C11 ", "张三");
    store->createCase(ApplicationKind::visit, "C11", "张三");
    EXPECT_TRUE(QFileInfo(path("C11-张三/张三/profile.json")).isFile());
    EXPECT_TRUE(QFileInfo(path("C11-张三 2/张三/application.json")).isFile());
    EXPECT_EQ(store->selection(), path("C11-张三 2/张三"));
    // Latin names come before the CJK name in this listing order.
    EXPECT_EQ(caseNames(*store), QStringList({"A_B", "C11-张三", "C11-张三 2", "申请人"}));
    EXPECT_EQ(store->memberApplication(path("C11-张三"), path("C11-张三/张三")).program, "C11");

    // A name of only dots makes a folder of its own, not the parent.
    auto dots = store->createCase(ClientProfile{.displayName = ".."}, VisaApplication{}, false);
    ASSERT_TRUE(dots);
    EXPECT_EQ(*dots, path("__/__"));

    // A plain file of the same name also counts as taken.
    writeText(path("X"), "x");
    auto x = store->createCase(ClientProfile{.displayName = "X"}, VisaApplication{}, false);
    EXPECT_EQ(x, path("X 2/X"));

    AppStore noRoot(AppStore::StartUp::none);
    // Without a root, every way of creating a case or adding a member returns nothing.
    EXPECT_FALSE(noRoot.createCase(ClientProfile{}, VisaApplication{}, true));
    EXPECT_FALSE(noRoot.createCaseWithMembers("c", {}, true));
    EXPECT_FALSE(noRoot.addMember(root, "a", MemberRole::child, VisaApplication{}));
}

TEST_F(StoreTest, CreateCaseWithMembers) {
    auto store = openStore();
    ClientProfile a;
    a.displayName = "甲";
    ClientProfile b;
    b.displayName = "";
    // The colon in the case name becomes an underscore, the member with an empty name gets the
    // folder "申请人", and with the last argument true the first member is selected.
    auto caseFolder = store->createCaseWithMembers(
        "家庭:1", {{a, demoWorkApplication(), MemberRole::principal}, {b, VisaApplication{}, MemberRole::child}}, true);
    ASSERT_EQ(caseFolder, path("家庭_1"));
    const CaseItem *c = caseNamed(*store, "家庭_1");
    ASSERT_TRUE(c);
    EXPECT_EQ(memberNames(*c), QStringList({"甲", "申请人"}));
    EXPECT_EQ(c->members[1].role, MemberRole::child);
    EXPECT_EQ(c->members[0].application, store->memberApplication(c->folder, c->members[0].folder));
    EXPECT_EQ(store->selection(), path("家庭_1/甲"));
}

TEST_F(StoreTest, AddMemberKeepsExistingMembersAndOrder) {
    auto store = openStore();
    // The members are passed spouse first, and that order is kept in case.json rather than being
    // sorted by role.
    auto caseFolder = store->createCaseWithMembers(
        "c", {{ClientProfile{.displayName = "B"}, VisaApplication{}, MemberRole::spouse},
              {ClientProfile{.displayName = "A"}, VisaApplication{}, MemberRole::principal}}, false);
    ASSERT_TRUE(caseFolder);
    // A listed member whose folder is missing stays listed.
    QDir(path("c/A")).removeRecursively();
    store->reload();
    // The name is trimmed to "李四", so the second add with the same name gets "李四 2"; the record of
    // the missing folder "A" keeps its place in case.json.
    auto first = store->addMember(*caseFolder, " 李四 ", MemberRole::child, demoApplication());
    auto second = store->addMember(*caseFolder, "李四", MemberRole::other, VisaApplication{});
    EXPECT_EQ(first, path("c/李四"));
    EXPECT_EQ(second, path("c/李四 2"));
    auto onDisk = decodeCaseFile(readText(path("c/case.json")));
    ASSERT_TRUE(onDisk);
    const CaseFile expected{{{"B", MemberRole::spouse},
                             {"A", MemberRole::principal},
                             {"李四", MemberRole::child},
                             {"李四 2", MemberRole::other}}};
    EXPECT_EQ(*onDisk, expected);
    EXPECT_EQ(store->memberProfile(*caseFolder, *first).displayName, "李四");
    EXPECT_EQ(store->memberApplication(*caseFolder, *first), demoApplication());
    // Neither createCaseWithMembers with false nor addMember selected anything.
    EXPECT_FALSE(store->selection());
}

TEST_F(StoreTest, AddMemberReadsTheMemberListOnDisk) {
    auto store = openStore();
    // A case made by hand after the last reload: not in memory.
    writeCase("hand", R"({"members":[{"folderName":"x","role":"spouse"}]})");
    // addMember reads case.json from disk, so a case that is not in memory still keeps its member
    // "x" ahead of the new one.
    store->addMember(path("hand"), "y", MemberRole::child, VisaApplication{});
    auto onDisk = decodeCaseFile(readText(path("hand/case.json")));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(*onDisk, (CaseFile{{{"x", MemberRole::spouse}, {"y", MemberRole::child}}}));

    // case.json edited on disk since the last reload.
    writeCase("hand", R"({"members":[{"folderName":"x","role":"spouse"},{"folderName":"y","role":"child"},{"folderName":"z","role":"other"}]})");
    store->addMember(path("hand"), "w", MemberRole::principal, VisaApplication{});
    onDisk = decodeCaseFile(readText(path("hand/case.json")));
    ASSERT_TRUE(onDisk);
    ASSERT_EQ(onDisk->members.size(), 4u);
    EXPECT_EQ(onDisk->members[2].folderName, "z");
    EXPECT_EQ(onDisk->members[3], (MemberRecord{"w", MemberRole::principal}));

    // An unreadable case.json: the list as last loaded.
    writeCase("hand", "not json");
    // When case.json cannot be read, the list the store already holds is used: x, y, z and w from
    // the previous add, so "v" becomes the fifth record.
    store->addMember(path("hand"), "v", MemberRole::child, VisaApplication{});
    onDisk = decodeCaseFile(readText(path("hand/case.json")));
    ASSERT_TRUE(onDisk);
    ASSERT_EQ(onDisk->members.size(), 5u);
    EXPECT_EQ(onDisk->members[4].folderName, "v");
}

TEST_F(StoreTest, DeletingTheSelectedCaseClearsTheSelection) {
    auto store = openStore();
    auto m1 = store->createCase(ClientProfile{.displayName = "one"}, VisaApplication{}, false);
    auto m2 = store->createCase(ClientProfile{.displayName = "two"}, VisaApplication{}, false);
    ASSERT_TRUE(m1 && m2);
    store->setSelection(path("two"));
    // Deleting a case other than the selected one removes its folder and leaves the selection
    // alone.
    store->deleteCase(path("one"));
    EXPECT_FALSE(QFileInfo::exists(path("one")));
    EXPECT_EQ(caseNames(*store), QStringList({"two"}));
    EXPECT_EQ(store->selection(), path("two"));

    QSignalSpy selectionSpy(store.get(), &AppStore::selectionChanged);
    store->deleteCase(path("two"));
    EXPECT_FALSE(store->selection());
    // Deleting the selected case clears the selection with one selectionChanged.
    EXPECT_EQ(selectionSpy.count(), 1);
    EXPECT_TRUE(store->cases().empty());
}

TEST_F(StoreTest, DeletingTheCaseOfTheSelectedMemberLeavesANonMatchingSelection) {
    auto store = openStore();
    auto member = store->createCase(ClientProfile{.displayName = "one"}, VisaApplication{}, true);
    // The selection is the member folder "one/one", not the case folder, so deleting the case
    // leaves it unchanged; it then resolves to neither a member nor a case.
    store->deleteCase(path("one"));
    EXPECT_EQ(store->selection(), member);
    EXPECT_FALSE(store->selectedMember());
    EXPECT_FALSE(store->selectedCase());
}

TEST_F(StoreTest, SelectionQueriesAndMemberBinding) {
    auto store = openStore();
    store->seedSampleCases();
    EXPECT_FALSE(store->selection());
    const QString family = path("C11-张三家庭");
    const QString spouse = family + "/李梅";
    // A case folder as the selection resolves to the case only: there is no member and so no
    // binding.
    store->setSelection(family);
    ASSERT_TRUE(store->selectedCase());
    EXPECT_EQ(store->selectedCase()->folder, family);
    EXPECT_FALSE(store->selectedMember());
    EXPECT_FALSE(store->selectedMemberBinding());

    // A member folder as the selection resolves to both the member and the case that holds it.
    store->setSelection(spouse);
    EXPECT_EQ(store->selectedCase()->folder, family);
    ASSERT_TRUE(store->selectedMember());
    EXPECT_EQ(store->selectedMember()->role, MemberRole::spouse);
    auto binding = store->selectedMemberBinding();
    ASSERT_TRUE(binding);
    EXPECT_EQ(binding->caseFolder(), family);

    QSignalSpy casesSpy(store.get(), &AppStore::casesChanged);
    ClientProfile p = binding->profile();
    p.email = "new@example.com";
    // One setProfile emits casesChanged once, updates the in-memory member, and writes
    // profile.json straight away.
    binding->setProfile(p);
    EXPECT_EQ(casesSpy.count(), 1);
    EXPECT_EQ(store->selectedMember()->profile.email, "new@example.com");
    // Written at once, without a reload.
    EXPECT_EQ(decodeProfile(readText(spouse + "/profile.json")), p);

    VisaApplication a = binding->application();
    a.extraForms.push_back("IMM1295");
    binding->setApplication(a);
    EXPECT_EQ(decodeApplication(readText(spouse + "/application.json")), a);

    // Not found: a default record, and an update does nothing.
    EXPECT_EQ(store->memberApplication(family, family + "/nobody"), VisaApplication{});
    // An unknown case folder gives a default profile even when the member path exists, and an
    // update to it makes no folder.
    EXPECT_EQ(store->memberProfile(root + "/none", spouse).displayName, "");
    store->updateMemberProfile(p, root + "/none", spouse);
    EXPECT_FALSE(QFileInfo::exists(root + "/none"));

    // A binding outliving its store does nothing.
    store.reset();
    EXPECT_EQ(binding->profile().displayName, "");
    binding->setProfile(p);
}

// A case folder that is a link to a place outside the archive is listed with the reason and never
// read, written or trashed through; a link that stays inside the archive is an ordinary case.
TEST(ArchiveLinks, LinksLeavingTheArchiveAreListedButNotFollowed) {
    archive_test::app();
    QTemporaryDir archive, outside;
    // Elsewhere on the disk: a folder that looks like a case.
    const QString elsewhere = outside.filePath("其他案件");
    ASSERT_TRUE(QDir().mkpath(elsewhere + "/张三"));
    // saveCaseFile and saveProfile are static, so the outside case is written with no store
    // involved, and its profile text is kept to compare later.
    ASSERT_TRUE(AppStore::saveCaseFile(CaseFile{{MemberRecord{"张三", MemberRole::principal}}}, elsewhere));
    ASSERT_TRUE(AppStore::saveProfile(demoProfile(), elsewhere + "/张三"));
    const std::string profileBefore = archive_test::readText(elsewhere + "/张三/profile.json");
    ASSERT_TRUE(QFile::link(elsewhere, archive.filePath("链接案件")));
    // Inside the archive: a real case and a link to it.
    AppStore store(AppStore::StartUp::none);
    store.openFolder(archive.path());
    const QString inside = *store.createCaseWithMembers("本地案件", {NewMember{demoProfile(), VisaApplication{}, MemberRole::principal}}, false);
    ASSERT_TRUE(QFile::link(inside, archive.filePath("本地别名")));
    // The link to the local case was made after the store last read the folder, so reload is
    // needed before it is listed.
    store.reload();

    std::map<QString, const CaseItem *> byName;
    for (const CaseItem &c : store.cases()) byName[QFileInfo(c.folder).fileName()] = &c;
    // Three entries are listed: the link leaving the archive, the real local case, and the link to
    // it.
    ASSERT_EQ(byName.size(), 3u);
    const CaseItem &link = *byName.at("链接案件");
    EXPECT_TRUE(link.members.empty());
    // The reason names where the link leads, so the path outside the archive is visible in the
    // listing.
    EXPECT_TRUE(link.problem.contains(outside.path())) << link.problem.toStdString();
    EXPECT_TRUE(byName.at("本地别名")->problem.isEmpty());
    EXPECT_EQ(byName.at("本地别名")->members.size(), 1u);

    // Nothing is written through the link, and deleting removes the link only.
    EXPECT_EQ(store.addMember(link.folder, "新成员", MemberRole::child, VisaApplication{}), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(elsewhere + "/新成员"));
    store.deleteCase(link.folder);
    EXPECT_FALSE(QFileInfo(archive.filePath("链接案件")).isSymLink());
    EXPECT_EQ(archive_test::readText(elsewhere + "/张三/profile.json"), profileBefore);
    // After the delete, the local case and its link are still listed, and the profile outside the
    // archive has the same text as before.
    EXPECT_EQ(store.cases().size(), 2u);
}
