/*
 * Compares respondent names with a member's name in two scripts. Latin text is reduced to
 * unaccented upper-case letters through compatibility decomposition, and Han text keeps only
 * ideographs after compatibility composition. compareWithMember tries the Latin form first, then
 * the Han form. namesDifferingFromMember runs it on each name that respondentNames collects.
 */
#include "Questionnaire/RespondentName.h"

#include <QList>
#include <QString>
#include <algorithm>

#include "Questionnaire/FreeReading.h"

namespace {

bool isHan(char32_t c) {
    // Extension A, the main unified block, and the ideograph blocks of planes 2 and 3.
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x20000 && c <= 0x3134F);
}

// The Latin letters of a name, upper case, accents taken off: "Wáng Xiao-ming" -> "WANGXIAOMING".
QString latinLetters(const std::string &text) {
    QString out;
    // Decomposition splits "á" into "a" plus a combining mark that is not a letter, so only the
    // base letter is kept; hyphens, spaces and digits drop out.
    for (QChar c : QString::fromStdString(text).normalized(QString::NormalizationForm_KD))
        if (c.isLetter() && c.script() == QChar::Script_Latin) out.append(c.toUpper());
    return out;
}

QString hanCharacters(const std::string &text) {
    QString out;
    // Converted to UCS-4 so that a plane-2 ideograph arrives as one code point rather than as a
    // surrogate pair.
    for (char32_t c : QString::fromStdString(text).normalized(QString::NormalizationForm_KC).toUcs4())
        if (isHan(c)) out.append(QString::fromUcs4(&c, 1));
    return out;
}

}  // namespace

NameComparison compareWithMember(const std::string &name, const ClientProfile &member) {
    bool compared = false;
    const QString letters = latinLetters(name);
    const QString family = latinLetters(member.name.family), given = latinLetters(member.name.given);
    if (!letters.isEmpty() && !(family.isEmpty() && given.isEmpty())) {
        compared = true;
        // Substring tests ignore order: "WEIZHANG" holds both "ZHANG" and "WEI". An empty given
        // name is contained in anything, so the family name alone decides.
        if (letters.contains(family) && letters.contains(given)) return NameComparison::same;
    }
    const QString han = hanCharacters(name), native = hanCharacters(member.nameNative);
    if (!han.isEmpty() && !native.isEmpty()) {
        compared = true;
        // Containment either way, so a two-character answer matches a longer native name that
        // holds it, and the reverse.
        if (han.contains(native) || native.contains(han)) return NameComparison::same;
    }
    // notComparable only when neither script had something on both sides.
    return compared ? NameComparison::different : NameComparison::notComparable;
}

std::vector<std::string> respondentNames(const Questionnaire &questionnaire) {
    std::vector<std::string> names;
    if (!questionnaire.respondent.empty()) names.push_back(questionnaire.respondent);
    for (const QItem &item : questionnaire.items)
        if (item.record == std::string(kNameRecord) && !item.clientAnswer.empty()) names.push_back(item.clientAnswer);
    return names;
}

std::vector<std::string> namesDifferingFromMember(const Questionnaire &questionnaire, const ClientProfile &member) {
    std::vector<std::string> differing;
    for (const std::string &name : respondentNames(questionnaire))
        if (compareWithMember(name, member) == NameComparison::different &&
            std::find(differing.begin(), differing.end(), name) == differing.end())
            differing.push_back(name);
    return differing;
}

std::string memberName(const ClientProfile &member) {
    std::string latin = member.name.family;
    if (!member.name.given.empty()) latin += (latin.empty() ? "" : " ") + member.name.given;
    std::string name = latin;
    // With only a native name recorded, the result is that name with no leading space.
    if (!member.nameNative.empty()) name += (name.empty() ? "" : " ") + member.nameNative;
    return name.empty() ? member.displayName : name;
}
