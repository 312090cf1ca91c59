/*
 * Supplies the choices a record field offers, taken from the option list of the form field fed by
 * the same concept key, with Chinese words put before known English labels. recordChoices looks in
 * the form of the application's kind and falls back to the other form. It keeps non-empty results
 * per key and kind under a lock. choiceCodeForText maps typed text back to a choice's code through
 * optionValueForText.
 */
#include "Forms/RecordChoices.h"

#include <map>
#include <mutex>

#include "Forms/FormCatalog.h"
#include "Forms/OptionText.h"
#include "Forms/SchemaCache.h"

namespace {

const char *formFor(ApplicationKind kind) { return kind == ApplicationKind::work ? "IMM1295" : "IMM5257"; }

std::vector<BWFieldOption> formOptions(const char *formId, const std::string &conceptKey) {
    const FormMapping *form = catalogForm(formId);
    // An id the catalogue lacks gives no options.
    if (!form) return {};
    for (const auto &[path, key] : form->fields) {
        if (key != conceptKey) continue;
        // For each mapped field with the key, the schema is scanned for the same path; the first
        // spec carrying options wins.
        for (const BWFieldSpec &spec : SchemaCache::lookup(formId))
            if (spec.path == path && spec.options) return *spec.options;
    }
    return {};
}

}  // namespace

std::string chineseChoiceWords(const std::string &englishLabel) {
    static const std::map<std::string, std::string> words = {
        {"Male", "男"}, {"M Male", "男"}, {"Female", "女"}, {"F Female", "女"}, {"Unknown", "未知"},
        {"U Unknown", "未知"}, {"X Another gender", "其他性别"},
        {"Married", "已婚"}, {"Single", "未婚"}, {"Common-Law", "同居伴侣"}, {"Divorced", "离婚"},
        {"Legally Separated", "分居"}, {"Separated", "分居"}, {"Widowed", "丧偶"}, {"Annulled Marriage", "婚姻无效"},
        {"Citizen", "公民"}, {"Permanent resident", "永久居民"}, {"Visitor", "访客"}, {"Worker", "工作者"},
        {"Student", "学生"}, {"Other", "其他"}, {"Protected Person", "受保护人士"}, {"Refugee Claimant", "难民申请人"},
        {"Foreign National", "外国公民"},
        {"Residence", "住宅"}, {"Cellular", "手机"}, {"Business", "商务"},
        {"English", "英语"}, {"French", "法语"}, {"Both", "英法皆可"}, {"Neither", "都不会"},
        {"Visitor Visa", "访问签证"}, {"Transit", "过境签证"},
        {"Tourism", "旅游"}, {"Short-Term Studies", "短期学习"}, {"Returning Student", "返校学生"},
        {"Returning Worker", "返岗工作"}, {"Super Visa: For Parents or Grandparents", "超级签证（父母/祖父母）"},
        {"Family Visit", "探亲"}, {"Visit", "访问"},
    };
    auto it = words.find(englishLabel);
    // Only exact labels match; anything else gives an empty string, and the caller then shows the
    // English label alone.
    return it == words.end() ? std::string() : it->second;
}

std::vector<RecordChoice> recordChoices(const std::string &conceptKey, ApplicationKind kind) {
    static std::mutex lock;
    static std::map<std::pair<std::string, ApplicationKind>, std::vector<RecordChoice>> kept;
    // The cache is a static shared by all callers, so it is locked, and the lock is held through
    // the schema lookups.
    const std::lock_guard guard(lock);
    auto found = kept.find({conceptKey, kind});
    if (found != kept.end()) return found->second;
    std::vector<BWFieldOption> options = formOptions(formFor(kind), conceptKey);
    // A key that only the other kind's form maps still gets choices from that form.
    if (options.empty())
        options = formOptions(formFor(kind == ApplicationKind::work ? ApplicationKind::visit : ApplicationKind::work),
                              conceptKey);
    std::vector<RecordChoice> out;
    for (const BWFieldOption &o : options) {
        if (o.value.empty()) continue;  // the forms' blank first entry
        const std::string chinese = chineseChoiceWords(o.label);
        // A known label is shown as "男 Male"; an unknown one as its English label alone.
        out.push_back({o.value, chinese.empty() ? o.label : chinese + " " + o.label, o.label});
    }
    // An empty result is not kept, so a later call looks again.
    if (!out.empty()) kept[{conceptKey, kind}] = out;
    return out;
}

std::string choiceCodeForText(const std::vector<RecordChoice> &choices, const std::string &text) {
    if (text.empty()) return text;
    std::vector<BWFieldOption> options;
    options.reserve(choices.size());
    for (const RecordChoice &c : choices) options.push_back({c.code, c.english});
    // The choices are rebuilt as options, with the code as value and the English label as label;
    // text that matches none comes back unchanged.
    return optionValueForText(options, text).value_or(text);
}
