// Where the programs find their resources, and the blank forms an installation does not ship.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "Forms/BlankForms.h"
#include "Model/AppResources.h"

TEST(BlankForms, TakenFromAFolderIntoTheUsersFormsFolderAndFoundThere) {
    archive_test::app();
    QTemporaryDir resources;  // an installation's resources: the mappings, no forms
    for (const QString map : {"IMM5257.map.json", "IMM1295.map.json"})
        ASSERT_TRUE(QFile::copy(resourcePath(map), resources.filePath(map))) << map.toStdString();
    const QByteArray saved = qgetenv("BRAMWICK_RESOURCES");
    qputenv("BRAMWICK_RESOURCES", resources.path().toUtf8());
    QDir(userFormsFolder()).removeRecursively();

    EXPECT_FALSE(resourcePath("IMM5257.map.json").isEmpty());
    EXPECT_TRUE(resourcePath("forms/imm5257e.pdf").isEmpty());
    EXPECT_EQ(resourceSearchFolders(), QStringList{resources.path()});

    QTemporaryDir empty;
    EXPECT_TRUE(takeBlankFormsFrom(empty.path()).taken.empty());
    QStringList taken;
    for (const auto &form : takeBlankFormsFrom(BW_FORMS_DIR).taken) taken << form.name;
    EXPECT_EQ(taken, (QStringList{"imm5257e.pdf", "imm1295e.pdf"}));
    const QString found = resourcePath("forms/imm5257e.pdf");
    EXPECT_EQ(found, QDir(userFormsFolder()).filePath("imm5257e.pdf"));
    EXPECT_EQ(QFile(found).size(), QFile(QString(BW_FORMS_DIR) + "/imm5257e.pdf").size());
    EXPECT_FALSE(QFile::exists(found + ".part"));
    // Only form files are taken from the forms folder; other resources are not looked for there.
    EXPECT_TRUE(resourcePath("imm5257e.pdf").isEmpty());

    QDir(userFormsFolder()).removeRecursively();
    if (saved.isEmpty()) qunsetenv("BRAMWICK_RESOURCES");
    else qputenv("BRAMWICK_RESOURCES", saved);
}
