#include "Questionnaire/QuestionText.h"

#include "Questionnaire/LineCleaning.h"
#include "Questionnaire/QuestionBlocks.h"

#include <algorithm>
#include <vector>

namespace {

bool isHan(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x3134F);
}

bool isHan(QChar c) { return isHan(char32_t(c.unicode())); }

// What a key's characters are, for where a match may end: a match ends inside a word when the
// characters on both sides are letters or digits, or both Chinese.
enum class CharClass { word, han, other };
CharClass classOf(QChar c) {
    if (isHan(c)) return CharClass::han;
    if (c.isLetterOrNumber()) return CharClass::word;
    return CharClass::other;
}

}  // namespace

QString questionKey(const QString &text) {
    const QString normal = foldRadicals(text).normalized(QString::NormalizationForm_KC);
    QString key;
    key.reserve(normal.size());
    for (QChar c : normal)
        if (!c.isSpace() && c != u'*') key.append(c.toLower());
    return key;
}

QString headingQuestion(const QString &headingLine) {
    QString q = headingLine;
    if (questionNumber(q)) q = q.mid(q.indexOf(u'.') + 1);
    q = trimSpacesAndTabs(q);
    while (q.endsWith(u'*')) q = trimSpacesAndTabs(q.chopped(1));
    return q;
}

QString joinWrapped(const QString &first, const QString &second) {
    if (first.isEmpty()) return second;
    if (second.isEmpty()) return first;
    if (isHan(first.back()) && isHan(second.front())) return first + second;
    return first + u' ' + second;
}

std::pair<QString, QString> splitLanguages(const QString &question) {
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < question.size(); ++i)
        if (isHan(question[i])) {
            if (first < 0) first = i;
            last = i;
        }
    if (first < 0) return {QString(), trimSpacesAndTabs(question)};
    // Closing brackets and stops that end the Chinese part stay with it: "姓名（拼音）".
    static const QString closers = QStringLiteral(")）]】」』,，.。:：?？!！");
    while (last + 1 < question.size() && closers.contains(question[last + 1])) ++last;
    // An opening bracket right before it too.
    static const QString openers = QStringLiteral("(（[【「『");
    while (first > 0 && openers.contains(question[first - 1])) --first;
    const QString zh = trimSpacesAndTabs(question.mid(first, last - first + 1));
    const QString en = trimSpacesAndTabs(trimSpacesAndTabs(question.left(first)) + u' ' + question.mid(last + 1));
    return {zh, en};
}

bool beginsWithQuestion(const QStringList &printed, const QString &question) {
    const QString want = questionKey(question);
    if (want.isEmpty()) return false;
    QString have;
    std::vector<qsizetype> lineEnds;  // key positions where a printed line ends
    for (const QString &line : printed) {
        have += questionKey(line);
        lineEnds.push_back(have.size());
    }
    if (!have.startsWith(want)) return false;
    const qsizetype end = want.size();
    if (end == have.size() || std::find(lineEnds.begin(), lineEnds.end(), end) != lineEnds.end()) return true;
    const CharClass before = classOf(have[end - 1]), after = classOf(have[end]);
    return before == CharClass::other || before != after;
}

bool continuesQuestion(const QString &soFar, const QString &line, const QString &questionZH,
                       const QString &questionEN) {
    const QString next = questionKey(soFar) + questionKey(line);
    if (next.isEmpty() || questionKey(line).isEmpty()) return false;
    const QString zh = questionKey(questionZH), en = questionKey(questionEN);
    for (const QString &form : {zh, en, zh + en, en + zh})
        if (!form.isEmpty() && form.startsWith(next)) return true;
    // The other language's question on its own line, after the first has been printed whole.
    const QString key = questionKey(line);
    return (!zh.isEmpty() && key == zh) || (!en.isEmpty() && key == en);
}
