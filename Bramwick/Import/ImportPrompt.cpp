/*
 * Holds a fixed Chinese instruction text for an assistant. It asks the assistant to turn a
 * client's raw information into strict JSON following an embedded template. importPrompt returns
 * the text unchanged. The rules set the shape of the requested JSON: null for unknown values and
 * unsettled yes/no questions, ISO dates (year and month only when the day is unknown), "M Male" or
 * "F Female" for sex, and numbered codes for phone type, previous relationship and language of
 * ease.
 */
#include "Import/ImportPrompt.h"

namespace {

// A raw string literal with its own delimiter, so the template's quotes, braces and backticks need
// no escaping. In the template, "" marks a text field and null marks a yes/no question, but the
// rules ask for null for any unknown value, so text fields may come back as null too. The text
// ends with the slot where the client's data is pasted.
constexpr std::string_view kPrompt = R"PROMPT(你是移民资料整理助手。把我随后给你的【客户原始信息】整理成一段严格的 JSON，用于导入填表系统。

规则：
- 只输出 JSON 本身，不要任何解释文字，不要 ``` 代码块标记。
- 严格使用下面模板里的字段名，不要增删字段。模板里 "" 处填文字，null 处是是/否题。
- 资料里没有、不确定的值一律填 null：不要留 ""，不要填 false，不要编造、不要猜。
- 是/否题只有客户资料明确说了才填 true 或 false，否则填 null。
- 日期一律 ISO "YYYY-MM-DD"（只知道年月用 "YYYY-MM"）。
- 姓名用拉丁字母拼写填 familyName / givenName；中文原名放 nameNative。
- 性别填 "M Male" 或 "F Female"。婚姻状况如 "Single" / "Married"。
- 电话的 type 填 "01" 住宅、"02" 手机或 "03" 工作；countryCode 填国际区号，如 "86"。
- previousMarriage.relationship 填 "01" 婚姻或 "03" 同居；mostAtEase 填 "01" 英语或 "02" 法语。
- sameAsCOR：是否在现居住国递交申请，否时填 applyingFrom。residentialSameAsMailing：居住地址是否同邮寄地址，否时填 residential。
- background 里的 …Details 写对应问题答“是”时的说明。
- previousResidences、employment、education 是数组，可多条。

JSON 模板（按此结构填）：
{
  "familyName": "", "givenName": "", "nameNative": "", "uci": "",
  "aliasName": { "family": "", "given": "" },
  "sex": "", "dob": "", "birthCity": "", "birthCountry": "", "citizenship": "",
  "email": "",
  "phone": { "type": "", "countryCode": "", "number": "", "ext": "" },
  "altPhone": { "type": "", "countryCode": "", "number": "", "ext": "" },
  "fax": { "type": "", "countryCode": "", "number": "", "ext": "" },
  "maritalStatus": "", "dateOfMarriage": "",
  "spouseName": { "family": "", "given": "" },
  "previousMarriage": {
    "name": { "family": "", "given": "" }, "dob": "", "relationship": "", "from": "", "to": ""
  },
  "nativeLanguage": "", "ableToCommunicate": "", "mostAtEase": "", "serviceLanguage": "",
  "passport": { "number": "", "country": "", "issued": "", "expires": "" },
  "nationalID": { "number": "", "country": "", "issued": "", "expires": "" },
  "usCard": { "number": "", "expires": "" },
  "residence": { "country": "", "status": "", "other": "" },
  "previousResidences": [ { "country": "", "status": "", "from": "", "to": "", "other": "" } ],
  "sameAsCOR": null,
  "applyingFrom": { "country": "", "status": "", "from": "", "to": "", "other": "" },
  "mailing": {
    "poBox": "", "apt": "", "streetNo": "", "street": "", "city": "", "district": "",
    "province": "", "postalCode": "", "country": ""
  },
  "residentialSameAsMailing": null,
  "residential": {
    "apt": "", "streetNo": "", "street": "", "city": "", "district": "",
    "province": "", "postalCode": "", "country": ""
  },
  "employment": [ {
    "occupation": "", "employer": "", "city": "", "province": "", "country": "", "from": "", "to": ""
  } ],
  "education": [ {
    "field": "", "school": "", "city": "", "province": "", "country": "", "from": "", "to": ""
  } ],
  "background": {
    "usedOtherName": null, "livedOtherCountry": null, "previouslyMarried": null,
    "languageTestTaken": null, "hasNationalID": null, "hasUSPRCard": null,
    "hasEducation": null, "currentlyEmployed": null, "military": null,
    "govPosition": null, "criminal": null, "medicalCondition": null,
    "refusedVisa": null, "overstayed": null, "previouslyApplied": null,
    "tuberculosisContact": null, "violentOrganisation": null, "illTreatment": null,
    "medicalDetails": "", "refusalDetails": "", "criminalDetails": "", "militaryDetails": ""
  },
  "application": {
    "visaType": "", "purpose": "", "purposeOther": "", "visitFrom": "", "visitTo": "", "funds": "",
    "contactName": "", "contactRelationship": "", "contactAddress": "",
    "contact2Name": "", "contact2Relationship": "", "contact2Address": "",
    "workPermitType": "", "employerName": "", "employerAddress": "",
    "workProvince": "", "workCity": "", "workAddress": "",
    "jobTitle": "", "jobDuties": "", "workFrom": "", "workTo": "", "lmia": ""
  }
}

【客户原始信息】：
（把客户发来的资料粘在这里）)PROMPT";

}  // namespace

// The view refers to a string literal with static storage, so it stays valid for the whole
// program, and no copy is made.
std::string_view importPrompt() { return kPrompt; }
