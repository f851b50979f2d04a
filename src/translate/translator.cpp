// SPDX-License-Identifier: MIT
#include "translate/translator.h"

#include "http/http_request.h"
#include "platform/code_page.h"
#include "script/json_object.h"
#include "translate/codecs.h"
#include "translate/digest.h"
#include "translate/escape_decoder.h"
#include "translate/non_ascii.h"
#include "translate/salt.h"
#include "translate/service_errors.h"
#include "translate/settings.h"

#include <string>

namespace quillmere {
namespace {

constexpr std::uint32_t kSaltMin = 10000;
constexpr std::uint32_t kSaltMax = 99999;
constexpr std::string_view kRateLimitedCode = "54000";

const Text& serverUnreachableText() {
  static const Text text = Utf8ToGbk("访问服务器失败");
  return text;
}

const Text& errorCodeSeparator() {
  static const Text text = Utf8ToGbk(",错误代码：");
  return text;
}

// The JSON reader resolves every escape of a well-formed answer itself; resolving them
// beforehand would break answers whose text holds a quote, a backslash, "%41" and the like.
// Only an answer the JSON reader rejects goes through the lenient escape decoder.
bool parseAnswer(JsonObject& answer, const Text& text) {
  return answer.Parse(text) || answer.Parse(DecodeUnicodeEscapes(text));
}

Text joinTranslations(JsonObject& answer) {
  Text translation;
  const int count = answer.Count("trans_result");
  for (int i = 0; i < count; ++i) {
    const Text dst = answer.GetText("trans_result[" + NumberToText(i) + "].dst");
    if (translation.empty()) {
      translation = dst;
    } else {
      translation.append("\r\n").append(dst);
    }
  }
  return translation;
}

bool readAnswer(const Bytes& body, Text& translation, Text& errorText, std::string& cause) {
  JsonObject answer;
  if (!parseAnswer(answer, Utf8BytesToAnsi(body))) {
    errorText = serverUnreachableText();
    cause = body.empty() ? "the service answered with nothing"
                         : "the service's answer is not in its format";
    return false;
  }
  if (answer.HasMember("error_code")) {
    const Text code = answer.GetText("error_code");
    cause = ServiceErrorCause(GbkToUtf8(code), GbkToUtf8(answer.GetText("error_msg")));
    if (CompareText(code, kRateLimitedCode) == 0) return true;
    errorText = answer.GetText("error_msg") + errorCodeSeparator() + code;
    return false;
  }
  // An answer without entries ("{}") is not one the service gives: it has no translation to
  // give, not an empty one.
  if (answer.Count("trans_result") == 0) {
    errorText = serverUnreachableText();
    cause = "the service's answer holds no translation";
    return false;
  }
  translation = joinTranslations(answer);
  cause.clear();
  return true;
}

}  // namespace

void InitializeTranslation() {
  InitializeHttp();
  // A first conversion opens the thread's converters; a first signature fetches the digest.
  GbkToUtf8(errorCodeSeparator());
  MakeSign({}, {}, {}, {});
}

TranslationService CompiledInService() {
  return {settings::kEndpoint, settings::kAppId, settings::kSecretKey};
}

bool TranslateText(const Text& source, Text& translation, Text& errorText) {
  return TranslateText(source, translation, errorText, CompiledInService());
}

bool TranslateText(const Text& source, Text& translation, Text& errorText,
                   const TranslationService& service, TranslationReport* report) {
  std::string failure;
  const Bytes body = HttpRequest({.url = Text(service.endpoint),
                                  .method = 1,
                                  .body = TranslationForm(service, source),
                                  .timeoutSeconds = service.timeoutSeconds,
                                  .failure = &failure,
                                  .verifyCertificates = true,
                                  .caFile = Text(service.caFile)});
  // A failed exchange fails the translation, an error status too whatever its body says
  // ("HTTP 502" from a gateway).
  std::string cause = failure;
  const bool translated = failure.empty() && readAnswer(body, translation, errorText, cause);
  if (!failure.empty()) errorText = serverUnreachableText();
  if (report != nullptr) {
    report->answeredBy = translated ? AnsweredBy::kService : AnsweredBy::kNone;
    report->cause = std::move(cause);
  }
  return translated;
}

Text TranslationForm(const TranslationService& service, const Text& source) {
  const bool fromChinese = ContainsNonAscii(source);
  const Text salt = NumberToText(static_cast<long long>(RandomInRange(kSaltMin, kSaltMax)));
  // The source's UTF-8 form serves both the query and the signature, so it is converted once:
  // this is MakeSign's digest of the joined texts, as no digit of the salt can complete a
  // double-byte character that the source leaves open.
  const Text utf8Source = AnsiToUtf8(source);
  const Text sign =
      Md5Hex(AnsiToUtf8(service.appId) + utf8Source + salt + AnsiToUtf8(service.secretKey));
  Text form;
  form.reserve(source.size() * 9 + 128);
  form.append("appid=").append(service.appId);
  form.append("&q=").append(UrlEncode(utf8Source));
  form.append("&from=").append(fromChinese ? "zh" : "en");
  form.append("&to=").append(fromChinese ? "en" : "zh");
  form.append("&salt=").append(salt);
  form.append("&sign=").append(sign);
  return form;
}

bool ReadTranslationAnswer(const Bytes& body, Text& translation, Text& errorText) {
  std::string cause;
  return readAnswer(body, translation, errorText, cause);
}

}  // namespace quillmere
