/*
 * Turns dotted field names, such as those changedFields returns, into the labels a consultant
 * reads. Each call splits the name at its dots. It looks up the first piece in a per-record table
 * of top-level fields and every later piece in a table of nested member names, then joins the
 * labels with " · ". A name with any unknown piece comes back unchanged, so an unlisted field
 * still shows something readable.
 */
#include "Import/RecordFieldLabels.h"

#include <QStringList>
#include <map>

namespace {

using Table = std::map<std::string, const char *>;

// The first part of the dotted name from `parts`, every further one from `leaves`.
QString lookup(const Table &parts, const Table &leaves, const std::string &dotted) {
    // An empty `words` marks the first piece, which is why it selects `parts`; after the first
    // match every piece comes from `leaves`. Example: "passport.expires" gives 护照 from parts and
    // 到期日 from leaves, so the result is "护照 · 到期日".
    QStringList words;
    std::size_t start = 0;
    while (true) {
        const auto dot = dotted.find('.', start);
        // With no further dot, the piece runs to the end of the name; otherwise it is the text
        // between `start` and the dot. An empty piece, from "a..b" or a trailing dot, is in no
        // table and so falls back to the whole name.
        const std::string piece = dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        const Table &table = words.isEmpty() ? parts : leaves;
        const auto it = table.find(piece);
        // Any unknown piece throws away the words found so far: "residence.foo" returns
        // "residence.foo", not a half-made label.
        if (it == table.end()) return QString::fromStdString(dotted);
        words << QString::fromUtf8(it->second);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return words.join(QStringLiteral(" · "));
}

}  // namespace

QString profileFieldLabel(const std::string &dottedName) {
    // Built once, on the first call, as function-local statics, and shared by every later call.
    static const Table parts = {
        {"id", "档案编号"},
        {"displayName", "展示名"},
        {"name", "姓名"},
        {"aliasName", "曾用名"},
        {"spouseName", "配偶姓名"},
        {"nameNative", "本国文字姓名"},
        {"uci", "UCI"},
        {"sex", "性别"},
        {"dob", "出生日期"},
        {"birthCity", "出生城市"},
        {"birthCountry", "出生国家"},
        {"citizenship", "国籍"},
        {"passport", "护照"},
        {"nationalID", "国民身份证"},
        {"usCard", "美国 PR 卡"},
        {"residence", "当前居住国"},
        {"previousResidences", "曾居住国家"},
        {"sameAsCOR", "与居住国相同"},
        {"applyingFrom", "申请所在国"},
        {"mailing", "邮寄地址"},
        {"residential", "居住地址"},
        {"residentialSameAsMailing", "居住地址与邮寄地址相同"},
        {"phone", "电话"},
        {"altPhone", "备用电话"},
        {"fax", "传真"},
        {"email", "电子邮箱"},
        {"maritalStatus", "婚姻状况"},
        {"dateOfMarriage", "结婚日期"},
        {"previousMarriage", "前段婚姻"},
        {"nativeLanguage", "母语"},
        {"ableToCommunicate", "可沟通语言"},
        {"mostAtEase", "最熟练语言"},
        {"serviceLanguage", "服务语言"},
        {"employment", "工作经历"},
        {"education", "教育经历"},
        {"background", "背景问题"},
    };
    // One leaves table serves every nested record of the profile, so a member name reads the same
    // wherever it occurs: "country" is 国家 under passport, residence and mailing alike.
    static const Table leaves = {
        {"family", "姓 Family name"}, {"given", "名 Given name"},
        {"number", "号码"}, {"country", "国家"}, {"issued", "签发日"}, {"expires", "到期日"},
        {"status", "身份 Status"}, {"from", "起"}, {"to", "止"},
        {"poBox", "邮政信箱"}, {"apt", "单元"}, {"streetNo", "门牌号"}, {"street", "街道"},
        {"city", "城市"}, {"province", "省/州"}, {"postalCode", "邮编"}, {"district", "区"},
        {"other", "其他说明"}, {"type", "类型"}, {"countryCode", "国家代码"}, {"ext", "分机"},
        {"name", "姓名"}, {"dob", "出生日期"}, {"relationship", "关系"},
        {"usedOtherName", "曾用其他姓名"}, {"livedOtherCountry", "曾在其他国家居住"},
        {"previouslyMarried", "曾有婚姻"}, {"languageTestTaken", "参加过语言考试"},
        {"hasNationalID", "有国民身份证"}, {"hasUSPRCard", "有美国 PR 卡"}, {"hasEducation", "有教育经历"},
        {"currentlyEmployed", "目前在职"}, {"military", "服过兵役"}, {"govPosition", "担任过政府职务"},
        {"criminal", "犯罪记录"}, {"medicalCondition", "健康问题"}, {"refusedVisa", "曾被拒签"},
        {"overstayed", "曾逾期居留"}, {"previouslyApplied", "曾申请过"},
        {"tuberculosisContact", "结核病接触"}, {"violentOrganisation", "参与暴力组织"},
        {"illTreatment", "虐待/亵渎行为"}, {"medicalDetails", "健康问题说明"},
        {"refusalDetails", "拒签/逾期/申请说明"}, {"criminalDetails", "犯罪记录说明"},
        {"militaryDetails", "兵役说明"},
    };
    return lookup(parts, leaves, dottedName);
}

QString applicationFieldLabel(const std::string &dottedName) {
    static const Table parts = {
        {"kind", "申请类别"},           {"program", "项目"},
        {"visaType", "签证类型"},       {"purpose", "访问目的"},
        {"purposeOther", "其他目的"},
        {"visitFrom", "访问开始"},      {"visitTo", "访问结束"},
        {"funds", "资金"},              {"contactName", "加拿大联系人"},
        {"contactRelationship", "联系人关系"},
        {"contactAddress", "联系人地址"},
        {"contact2Name", "第二联系人"}, {"contact2Relationship", "第二联系人关系"},
        {"contact2Address", "第二联系人地址"},
        {"workPermitType", "工签类型"},
        {"employerName", "雇主名称"},   {"employerAddress", "雇主地址"},
        {"workProvince", "工作省份"},   {"workCity", "工作城市"},
        {"workAddress", "工作地址"},    {"jobTitle", "职位"},
        {"jobDuties", "工作职责"},      {"workFrom", "工作开始"},
        {"workTo", "工作结束"},         {"lmia", "LMIA 编号"},
        {"extraForms", "附加表单"},
    };
    // With an empty leaves table only single-piece names get a label; any dotted application name
    // falls back to itself.
    return lookup(parts, {}, dottedName);
}
