#include "Import/ImportPrompt.h"

namespace {

constexpr std::string_view kPrompt = R"PROMPT(你是移民资料整理助手。把我随后给你的【客户原始信息】整理成一段严格的 JSON，用于导入填表系统。

规则：
- 只输出 JSON 本身，不要任何解释文字，不要 ``` 代码块标记。
- 严格使用下面模板里的字段名，不要增删字段。
- 不知道的值：字符串留空 ""，是/否类留 false。不要编造、不要猜。
- 日期一律 ISO "YYYY-MM-DD"（只知道年月用 "YYYY-MM"）。
- 姓名用拉丁字母拼写填 familyName / givenName；中文原名放 nameNative。
- 性别填 "M Male" 或 "F Female"。婚姻状况如 "Single" / "Married"。
- employment 是数组，可多条工作经历。

JSON 模板（按此结构填）：
{
  "familyName": "", "givenName": "", "nameNative": "", "uci": "",
  "sex": "", "dob": "", "birthCity": "", "birthCountry": "", "citizenship": "",
  "maritalStatus": "",
  "nativeLanguage": "", "ableToCommunicate": "", "serviceLanguage": "",
  "passport": { "number": "", "country": "", "issued": "", "expires": "" },
  "residence": { "country": "", "status": "" },
  "mailing": { "street": "", "city": "", "country": "" },
  "employment": [ { "occupation": "", "employer": "", "city": "", "country": "", "from": "" } ],
  "background": {
    "usedOtherName": false, "livedOtherCountry": false, "previouslyMarried": false,
    "languageTestTaken": false, "hasNationalID": false, "hasUSPRCard": false,
    "hasEducation": false, "currentlyEmployed": true, "military": false,
    "govPosition": false, "criminal": false, "medicalCondition": false,
    "refusedVisa": false, "overstayed": false, "previouslyApplied": false
  },
  "application": {
    "visaType": "", "purpose": "", "visitFrom": "", "visitTo": "",
    "funds": "", "contactName": "", "contactAddress": ""
  }
}

【客户原始信息】：
（把客户发来的资料粘在这里）)PROMPT";

}  // namespace

std::string_view importPrompt() { return kPrompt; }
