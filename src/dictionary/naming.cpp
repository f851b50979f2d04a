// SPDX-License-Identifier: MIT
#include "dictionary/naming.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

namespace quillmere {
namespace {

// A sense after the preferred one costs this much more per place, in the language model's units
// (ln of a probability): the model must find it that much likelier where it stands.
constexpr double kRankCost = 2.0;
// A word form the grammar offers beside the word's own costs this much more.
constexpr double kFormCost = 0.5;
// A derived word form is offered only when this many identifiers have it.
constexpr double kMinFormCount = 3.0;
// A run of more words is text, not a name: its words are read one by one, without the naming
// grammar, whose rules look across the run and would take time in proportion to its square.
constexpr std::size_t kMaxNameWords = 64;

struct Choice {
  std::string english;
  double cost = 0.0;
  std::string verb;  // where `english` is a noun form, the verb it was made from
};

// One word of the run, or one the grammar put in, and what it may be written as.
struct Slot {
  std::string_view chinese;
  std::vector<Choice> choices;  // the preferred first; an empty English writes nothing
  bool verb = false;            // the word list tags the Chinese word as a verb
};

using Slots = std::vector<Slot>;

Slot fixed(std::string_view chinese, std::string english) {
  return {chinese, {{std::move(english), 0.0, {}}}};
}

bool is(const Slot& slot, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), slot.chinese) != words.end();
}

std::string_view firstWord(std::string_view english) {
  return english.substr(0, english.find(' '));
}

const std::string& preferred(const Slot& slot) { return slot.choices.front().english; }

// Whether English ends in a word after which a verb stays a verb: "is", "not", "auto".
bool isAuxiliary(std::string_view english) {
  static constexpr std::string_view kAuxiliaries[] = {
      "is",   "are",    "be",    "has",     "have",  "can",      "could", "should",  "must",
      "may",  "will",   "not",   "no",      "never", "need",     "auto",  "already", "being",
      "to",   "and",    "or",    "then",    "also",  "again",    "only",  "please",  "cannot",
      "do",   "does",   "did",   "whether", "if",    "just",     "first", "re",      "batch",
      "bulk", "manual", "force", "async",   "quick", "directly", "all",   "each",    "fully"};
  const std::string_view last = english.substr(english.rfind(' ') + 1);
  return std::find(std::begin(kAuxiliaries), std::end(kAuxiliaries), last) !=
         std::end(kAuxiliaries);
}

// A sense as the phrase needs it: the noun form, where it has one, when the word follows a word
// that names something ("数据库连接": "database connection", "关闭连接": "close connection"),
// else its first rendering ("连接数据库": "connect database", "是否连接": "is connect").
std::string_view rendering(std::string_view sense, bool nounForm) {
  const std::size_t separator = sense.find(index::kNounFormSeparator);
  if (separator == std::string_view::npos) return sense;
  return nounForm ? sense.substr(separator + 1) : sense.substr(0, separator);
}

// The words with their senses; `complete` is cleared for a word with no translation.
Slots wordSlots(const MappedIndex& index, const std::vector<NamingWord>& words, bool& complete) {
  Slots slots;
  std::string_view previous;
  for (const NamingWord& word : words) {
    const std::string_view chinese = word.text;
    if (!word.entry) {
      slots.push_back(fixed(word.ascii ? std::string_view() : chinese, std::string(chinese)));
      complete = complete && word.ascii;
      previous = {};
      continue;
    }
    complete = complete && (word.entry->weight & index::kReadingBit) == 0;
    const bool nounForm = !previous.empty() && !isAuxiliary(previous);
    Slot slot{chinese, {}, (word.entry->weight & index::kVerbBit) != 0};
    std::string_view value = index.value(*word.entry);
    for (double cost = 0.0;; cost += kRankCost) {
      const std::size_t end = value.find(index::kSenseSeparator);
      const std::string_view sense = value.substr(0, end);
      const std::string_view english = rendering(sense, nounForm);
      const std::string_view verb = rendering(sense, false);
      slot.choices.push_back(
          {std::string(english), cost, english == verb ? std::string() : std::string(verb)});
      if (end == std::string_view::npos) break;
      value.remove_prefix(end + 1);
    }
    if (!preferred(slot).empty()) previous = preferred(slot);
    slots.push_back(std::move(slot));
  }
  return slots;
}

// --- Word forms -------------------------------------------------------------------------------

bool endsWith(std::string_view word, std::string_view tail) {
  return word.size() > tail.size() && word.substr(word.size() - tail.size()) == tail;
}

bool isVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// The forms a word may take with a suffix: as it is, without a final "e" or "y" (with "i" for
// the "y"), or with its last consonant doubled.
std::vector<std::string> suffixed(std::string_view word, std::initializer_list<const char*> tails) {
  std::vector<std::string> forms;
  if (word.size() < 2 || word.find(' ') != std::string_view::npos) return forms;
  const std::string stem(word);
  const char last = stem.back();
  for (const std::string_view tail : tails) {
    forms.push_back(stem + std::string(tail));
    if (last == 'e' && isVowel(tail.front()))
      forms.push_back(stem.substr(0, stem.size() - 1) + std::string(tail));
    if (last == 'y' && !isVowel(stem[stem.size() - 2]) && tail.front() != 'i') {
      forms.push_back(stem.substr(0, stem.size() - 1) + "i" + std::string(tail));
    }
    if (!isVowel(last) && last != 'w' && last != 'x' && last != 'y' &&
        isVowel(stem[stem.size() - 2]) && isVowel(tail.front())) {
      forms.push_back(stem + last + std::string(tail));
    }
  }
  return forms;
}

// Of `forms`, those identifiers use, the most used first.
std::vector<std::string> knownForms(const WordModel& model, std::vector<std::string> forms) {
  std::vector<std::pair<double, std::string>> known;
  for (std::string& form : forms) {
    const double count = model.count(form);
    if (count >= kMinFormCount) known.emplace_back(count, std::move(form));
  }
  std::stable_sort(known.begin(), known.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> result;
  for (auto& [count, form] : known) {
    if (std::find(result.begin(), result.end(), form) == result.end()) {
      result.push_back(std::move(form));
    }
  }
  return result;
}

enum class Form { kParticiple, kProgressive, kAgent, kAble, kQuality, kVerbOf };

// The past participle of an irregular verb that programs name things with; empty for a verb
// whose participle ends in -ed.
std::string_view irregularParticiple(std::string_view verb) {
  static constexpr std::pair<std::string_view, std::string_view> kIrregular[] = {
      {"be", "been"},
      {"begin", "begun"},
      {"bind", "bound"},
      {"break", "broken"},
      {"bring", "brought"},
      {"build", "built"},
      {"buy", "bought"},
      {"catch", "caught"},
      {"choose", "chosen"},
      {"cut", "cut"},
      {"do", "done"},
      {"draw", "drawn"},
      {"drive", "driven"},
      {"fall", "fallen"},
      {"feed", "fed"},
      {"find", "found"},
      {"forbid", "forbidden"},
      {"forget", "forgotten"},
      {"freeze", "frozen"},
      {"give", "given"},
      {"go", "gone"},
      {"grow", "grown"},
      {"hide", "hidden"},
      {"hit", "hit"},
      {"hold", "held"},
      {"keep", "kept"},
      {"log", "logged"},
      {"login", "logged in"},
      {"logout", "logged out"},
      {"know", "known"},
      {"leave", "left"},
      {"lose", "lost"},
      {"make", "made"},
      {"meet", "met"},
      {"override", "overridden"},
      {"pay", "paid"},
      {"put", "put"},
      {"read", "read"},
      {"rebuild", "rebuilt"},
      {"reset", "reset"},
      {"rewrite", "rewritten"},
      {"run", "run"},
      {"say", "said"},
      {"see", "seen"},
      {"seek", "sought"},
      {"sell", "sold"},
      {"send", "sent"},
      {"set", "set"},
      {"shoot", "shot"},
      {"show", "shown"},
      {"shut", "shut"},
      {"sleep", "slept"},
      {"speak", "spoken"},
      {"spend", "spent"},
      {"split", "split"},
      {"stand", "stood"},
      {"steal", "stolen"},
      {"stick", "stuck"},
      {"take", "taken"},
      {"teach", "taught"},
      {"tell", "told"},
      {"think", "thought"},
      {"throw", "thrown"},
      {"undo", "undone"},
      {"unbind", "unbound"},
      {"unhide", "unhidden"},
      {"upset", "upset"},
      {"wake", "woken"},
      {"win", "won"},
      {"withdraw", "withdrawn"},
      {"write", "written"},
  };
  for (const auto& [base, participle] : kIrregular) {
    if (base == verb) return participle;
  }
  return {};
}

std::vector<std::string> forms(const WordModel& model, std::string_view word, Form form) {
  switch (form) {
    case Form::kParticiple:
      if (const std::string_view irregular = irregularParticiple(word); !irregular.empty()) {
        return {std::string(irregular)};
      }
      return knownForms(model, suffixed(word, {"ed", "d"}));
    case Form::kProgressive:
      return knownForms(model, suffixed(word, {"ing"}));
    case Form::kAgent:
      return knownForms(model, suffixed(word, {"er", "or", "r"}));
    case Form::kAble:
      return knownForms(model, suffixed(word, {"able", "ible"}));
    case Form::kQuality:
      if (endsWith(word, "able") || endsWith(word, "ible")) {
        return knownForms(model, {std::string(word.substr(0, word.size() - 2)) + "ility"});
      }
      return knownForms(model, suffixed(word, {"ity", "ness"}));
    case Form::kVerbOf:
      break;
  }
  return knownForms(model, suffixed(word, {"ize", "ise"}));
}

// Offers the word forms beside each single-word sense of the slot, for the model to weigh.
void offerForms(const WordModel& model, Slot& slot, Form form) {
  std::vector<Choice> offered;
  for (const Choice& choice : slot.choices) {
    for (std::string& english : forms(model, choice.english, form)) {
      offered.push_back({std::move(english), choice.cost + kFormCost, {}});
    }
  }
  for (Choice& choice : offered) slot.choices.push_back(std::move(choice));
}

// The slot's senses as verbs: "create" where the phrase would have had the noun form "creation".
Slot asVerb(Slot slot) {
  for (Choice& choice : slot.choices) {
    if (!choice.verb.empty()) choice.english = std::exchange(choice.verb, {});
  }
  return slot;
}

// Replaces the slot's senses with the derived forms of them identifiers use; false when there
// are none, and the slot is left as it was.
bool derive(const WordModel& model, Slot& slot, Form form) {
  std::vector<Choice> derived;
  for (const Choice& choice : slot.choices) {
    for (std::string& english : forms(model, choice.english, form)) {
      derived.push_back({std::move(english), choice.cost, {}});
    }
  }
  if (derived.empty()) return false;
  slot.choices = std::move(derived);
  return true;
}

// --- Rules ------------------------------------------------------------------------------------

// Words that only carry the sentence: 要 before a verb ("要删除的文件"), 去 before a verb
// ("需要子类去实现"), a leading 以下为 ("以下为模型的配置"), the ordinal 第 ("第几行"),
// a closing 方法 or 函数 that says the comment is on a function, a leading 判断 before a 是否
// question, and a 为 or 是 after 是否 ("是否为空": "is empty").
void dropFillers(Slots& slots) {
  if (slots.size() > 1 && is(slots.back(), {"方法", "函数"})) slots.pop_back();
  if (slots.size() > 2 && is(slots.front(), {"判断"}) &&
      std::any_of(slots.begin() + 1, slots.end(), [](const Slot& s) {
        return s.chinese.starts_with("是否") || s.chinese.starts_with("能否");
      })) {
    slots.erase(slots.begin());
  }
  if (slots.size() > 2 && is(slots[0], {"以下"}) && is(slots[1], {"为", "是"})) {
    slots.erase(slots.begin(), slots.begin() + 2);
  }
  bool asked = false;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (i + 1 < slots.size() &&
        (is(slots[i], {"要", "第"}) || (is(slots[i], {"去"}) && slots[i + 1].verb))) {
      slots[i] = fixed(slots[i].chinese, "");
    }
    if (i + 2 < slots.size() && is(slots[i], {"是否"}) && is(slots[i + 1], {"为", "是"})) {
      slots.erase(slots.begin() + static_cast<long>(i) + 1);
    }
    // Once 是否 has asked, a later 为 or 是 says "is" again: "是否全为汉字" "is all chinese".
    if (asked && is(slots[i], {"为", "是"})) {
      slots[i] = fixed(slots[i].chinese, "");
    }
    asked = asked || is(slots[i], {"是否"});
  }
}

// Place words after a thing: inside it or under it ("in"), or on it ("on").
bool isInside(const Slot& slot) {
  return is(slot, {"中", "里", "内", "之中", "当中", "里面", "下", "之下"});
}
bool isOnTop(const Slot& slot) { return is(slot, {"上", "上面", "之上"}); }
bool isLocative(const Slot& slot) { return isInside(slot) || isOnTop(slot); }

// The first slot after `from` that is a verb: a Chinese verb, or a word with a sense that begins
// as identifiers begin with a verb (not "is" or "can"); that sense, as a verb, becomes the slot's
// only one.
std::size_t verbAfter(const WordModel& model, Slots& slots, std::size_t from) {
  for (std::size_t v = from; v < slots.size(); ++v) {
    for (const Choice& choice : slots[v].choices) {
      const std::string& verb = choice.verb.empty() ? choice.english : choice.verb;
      const std::string_view first = firstWord(verb);
      if (!first.empty() && !isAuxiliary(first) && (slots[v].verb || model.leads(first))) {
        slots[v] = fixed(slots[v].chinese, verb);
        return v;
      }
    }
  }
  return slots.size();
}

// Whether the slot names a thing: an ASCII word, or a word whose English identifiers do not
// begin with as they begin with a verb.
bool namesThing(const WordModel& model, const Slot& slot) {
  const std::string& english = preferred(slot);
  if (english.empty()) return false;
  return slot.chinese.empty() || (!model.leads(firstWord(english)) && !isAuxiliary(english));
}

// Whether a word before `end` already says where: 到, 从, 向, or a verb that ends in one (加入到,
// 写入), which the English says with its own preposition.
bool placeSaid(const Slots& slots, std::size_t end) {
  return std::any_of(slots.begin(), slots.begin() + static_cast<long>(end), [](const Slot& s) {
    return is(s, {"到", "至", "从", "自", "向", "往", "进"}) || s.chinese.ends_with("到") ||
           s.chinese.ends_with("入");
  });
}

// 是否 before a verb and the things it acts on to the end asks about those things: "是否显示操作
// 按钮" "is action button shown". False, with nothing changed, where the verb has no participle
// that identifiers use or what follows it does not name things.
bool askAfterObject(const WordModel& model, Slots& slots, std::size_t question) {
  const std::size_t verb = question + 1;
  if (verb + 1 >= slots.size() || !slots[verb].verb ||
      !std::all_of(slots.begin() + static_cast<long>(verb) + 1, slots.end(),
                   [&](const Slot& s) { return namesThing(model, s); })) {
    return false;
  }
  Slot participle = asVerb(slots[verb]);
  if (!derive(model, participle, Form::kParticiple)) return false;
  slots.erase(slots.begin() + static_cast<long>(verb));
  slots.push_back(std::move(participle));
  return true;
}

// A verb that opens a phrase, or follows 所有 or a place, before 的 and a thing tells what was
// done to the thing: "创建的节点" "created node", "所有上传的文件" "all uploaded file". A verb
// with its doer or another verb before it keeps its form ("用户登录的时间" "user login time",
// "执行加载的操作" "execute load operation"), and so does one before an action
// ("归档的实现" "archive implementation").
void describeByVerbs(const WordModel& model, Slots& slots) {
  for (std::size_t v = 0; v + 2 < slots.size(); ++v) {
    const Slot& thing = slots[v + 2];
    if (!slots[v].verb || !is(slots[v + 1], {"的"}) || !namesThing(model, thing) || thing.verb ||
        (v > 0 && !is(slots[v - 1], {"所有", "全部", "被", "已", "已经", "新", "中", "里", "内",
                                     "上", "之中", "里面"}))) {
      continue;
    }
    Slot participle = asVerb(slots[v]);
    if (derive(model, participle, Form::kParticiple)) {
      slots[v] = std::move(participle);
    }
  }
}

// 是否 asks for a participle ("is enabled") where the model finds it likelier, and 已 is one
// ("已注册的通道" "registered channel") where identifiers have the form, as is the verb after
// 未 ("未实现" "not implemented"); 正在 makes the word an -ing form ("is playing"), the passive
// 被 a participle ("deleted file"), where identifiers have the form, and 被 is never a word of
// its own.
void voiceAndAspect(const WordModel& model, Slots& slots) {
  for (std::size_t i = 0; i + 1 < slots.size(); ++i) {
    Slot& next = slots[i + 1];
    if (is(slots[i], {"是否", "是否已", "是否已经"})) {
      if (askAfterObject(model, slots, i)) return;
      // A question that ends in a verb asks whether it was done: "是否显示" "is shown".
      Slot participle = asVerb(next);
      if (next.verb && i + 2 == slots.size() && derive(model, participle, Form::kParticiple)) {
        next = std::move(participle);
      } else {
        offerForms(model, next, Form::kParticiple);
      }
    } else if (is(slots[i], {"已", "已经"})) {
      if (derive(model, next, Form::kParticiple)) slots[i] = fixed(slots[i].chinese, "");
    } else if (is(slots[i], {"未", "尚未", "没有", "没", "还未", "并未"}) && next.verb) {
      if (Slot participle = asVerb(next); derive(model, participle, Form::kParticiple)) {
        next = std::move(participle);
      }
    } else if (is(slots[i], {"正在"})) {
      const bool asked = i > 0 && preferred(slots[i - 1]) == "is";
      slots[i] = fixed(slots[i].chinese, asked ? "" : "is");
      derive(model, next, Form::kProgressive);
    } else if (i + 2 == slots.size() && slots[i].verb && is(next, {"中", "当中"}) &&
               !placeSaid(slots, i)) {
      // A verb that ends in 中 is still going on: "传输中" "transferring"; after 到 or 从 the
      // word is a place ("保存到缓存中").
      if (Slot going = asVerb(slots[i]); derive(model, going, Form::kProgressive)) {
        slots[i] = std::move(going);
        next = fixed(next.chinese, "");
      }
    } else if (is(slots[i], {"被"})) {
      if (Slot participle = asVerb(next); derive(model, participle, Form::kParticiple)) {
        next = std::move(participle);
      }
      slots[i] = fixed(slots[i].chinese, "");
    }
  }
  describeByVerbs(model, slots);
}

// The agent noun of a verb by the rule, for where identifiers do not tell: "optimize"
// "optimizer", "iterate" "iterator", "publish" "publisher".
std::string agentByRule(std::string_view verb) {
  if (endsWith(verb, "ate")) return std::string(verb.substr(0, verb.size() - 1)) + "or";
  if (endsWith(verb, "e")) return std::string(verb) + "r";
  return std::string(verb) + "er";
}

// 发布者 "publisher", 优化器 "optimizer", 可用性 "availability", 可编辑的 "editable",
// 序列化 "serialize": the suffix joins the word before it when identifiers have the form; an
// agent suffix joins a single word by the rule when they have none.
void derivations(const WordModel& model, Slots& slots) {
  for (std::size_t i = 1; i < slots.size(); ++i) {
    const Slot& suffix = slots[i];
    const bool agent = is(suffix, {"者", "器"});
    const std::optional<Form> form = agent                ? Form::kAgent
                                     : is(suffix, {"性"}) ? Form::kQuality
                                     : is(suffix, {"化"}) ? std::optional(Form::kVerbOf)
                                                          : std::nullopt;
    Slot& word = slots[i - 1];
    if (form && derive(model, word, *form)) {
      slots[i] = fixed(suffix.chinese, "");
    } else if (agent && preferred(word).size() > 2 &&
               preferred(word).find(' ') == std::string::npos) {
      word = fixed(word.chinese, agentByRule(preferred(word)));
      slots[i] = fixed(suffix.chinese, "");
    }
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (i + 1 < slots.size() && is(slots[i], {"可", "可被"}) &&
        derive(model, slots[i + 1], Form::kAble)) {
      slots[i] = fixed(slots[i].chinese, "");
    } else if (slots[i].chinese.size() > std::string_view("可").size() &&
               slots[i].chinese.starts_with("可") && !preferred(slots[i]).ends_with("able") &&
               !preferred(slots[i]).ends_with("ible")) {
      derive(model, slots[i], Form::kAble);
    }
  }
}

Slots joined(std::initializer_list<std::pair<Slots::const_iterator, Slots::const_iterator>> parts) {
  Slots result;
  for (const auto& [begin, end] : parts) result.insert(result.end(), begin, end);
  return result;
}

// The verb without the "to" its 为 gave it ("change to" of 改为), which the grammar puts after
// the object instead.
Slot withoutTo(Slot verb) {
  std::string& english = verb.choices.front().english;
  if (english.ends_with(" to")) english.resize(english.size() - 3);
  return verb;
}

// Whether the verb at `v` holds its 为 (转换为) or the word after it is one: "X 转换为 Y".
bool verbTakesTo(const Slots& slots, std::size_t v, bool& within) {
  within = slots[v].chinese.ends_with("为") || slots[v].chinese.ends_with("成");
  return within ||
         (v + 1 < slots.size() && is(slots[v + 1], {"为", "成", "到", "至", "给", "成为"}));
}

// Whether the words from `begin` to `end` are one direction on its own: 左, 上, 前, ….
bool isDirection(const Slots& slots, std::size_t begin, std::size_t end) {
  return end == begin + 1 && is(slots[begin], {"左", "右", "上", "下", "前", "后"});
}

// 根据/通过/按 X 获取 Y: "get Y by X"; 向/往 X 发送 Y, or a leading 为/给 X 发送 Y: "send Y to
// X", 向左旋转: "rotate left"; 从 X 读取 Y: "read Y from X"; 将/把 X 转换为 Y, or X 转换为 Y:
// "convert X to Y"; 将 X 保存: "save X"; 对 X 进行渲染: "render X".
void prepositions(const WordModel& model, Slots& slots) {
  const auto at = [&](std::size_t i) { return slots.cbegin() + static_cast<long>(i); };
  for (std::size_t p = 0; p + 1 < slots.size(); ++p) {
    const bool by = is(slots[p], {"根据", "通过", "按", "按照", "依据", "基于", "依照"});
    const bool toward = is(slots[p], {"向", "往", "朝"}) || (p == 0 && is(slots[p], {"为", "给"}));
    const bool from = is(slots[p], {"从", "自"});
    // 对 X 进行 V: the verb follows 进行.
    const auto doing = !is(slots[p], {"对"})
                           ? slots.end()
                           : std::find_if(slots.begin() + static_cast<long>(p) + 1, slots.end(),
                                          [](const Slot& s) { return is(s, {"进行"}); });
    const bool about = doing != slots.end();
    const bool object = is(slots[p], {"将", "把"}) || about;
    if (!by && !toward && !from && !object) continue;
    // A place word closes what 从 or 向 governs ("从 HTTP 请求中提取"): the verb comes after it.
    std::size_t place = p + 1;
    while ((from || toward) && place < slots.size() && !isLocative(slots[place])) ++place;
    const std::size_t v =
        about ? verbAfter(model, slots, static_cast<std::size_t>(doing - slots.begin()) + 1)
              : verbAfter(model, slots, place < slots.size() ? place + 1 : p + 2);
    if (v == slots.size()) {
      slots[p] = fixed(slots[p].chinese, by ? "by" : from ? "from" : "");
      continue;
    }
    if (by || toward || from) {
      const char* word = by ? "by" : from ? "from" : isDirection(slots, p + 1, v) ? "" : "to";
      const Slots wordBefore{fixed(slots[p].chinese, word)};
      slots = joined({{at(0), at(p)},
                      {at(v), slots.cend()},
                      {wordBefore.begin(), wordBefore.end()},
                      {at(p + 1), at(v)}});
      return;
    }
    bool within = false;
    const bool to = verbTakesTo(slots, v, within);
    const bool after = to && !within;
    const Slots toWord{fixed(slots[p].chinese, to ? "to" : "")};
    const Slots verb{to ? withoutTo(slots[v]) : slots[v]};
    slots = joined({{at(0), at(p)},
                    {verb.begin(), verb.end()},
                    {at(p + 1), at(v)},
                    {toWord.begin(), toWord.end()},
                    {at(after ? v + 2 : v + 1), slots.cend()}});
    return;
  }
  for (std::size_t v = 1; v + 1 < slots.size(); ++v) {
    bool within = false;
    if (!verbTakesTo(slots, v, within)) continue;
    Slots verb{slots[v]};
    // A word that holds its 为 is a verb by how identifiers use it ("转换为"), not by a tag that
    // nouns such as 行为 have too.
    if (verbAfter(model, verb, 0) != 0 ||
        (within && !model.leads(firstWord(preferred(verb.front()))))) {
      continue;
    }
    verb.front() = withoutTo(verb.front());
    const Slots toWord{fixed(slots[v].chinese, "to")};
    slots = joined({{verb.begin(), verb.end()},
                    {at(0), at(v)},
                    {toWord.begin(), toWord.end()},
                    {at(within ? v + 1 : v + 2), slots.cend()}});
    return;
  }
}

// 在 X 中 "in X", 在 X 上 or 在 X 时 "on X", before what is done there ("在列表中查找用户": "find
// user in list"); a 时, 后 or 前 after the words of an event likewise: "登录时检查" "check on
// login", "下载完成后" "after download complete".
void placeAndTime(Slots& slots) {
  const auto at = [&](std::size_t i) { return slots.cbegin() + static_cast<long>(i); };
  for (std::size_t p = 0; p + 2 < slots.size(); ++p) {
    if (!is(slots[p], {"在", "当"})) continue;
    for (std::size_t c = p + 2; c < slots.size(); ++c) {
      const bool in = isInside(slots[c]);
      const bool on = isOnTop(slots[c]) || is(slots[c], {"时", "时候", "的时候"});
      if (!in && !on) continue;
      const Slots word{fixed(slots[p].chinese, in ? "in" : "on")};
      slots = joined({{at(0), at(p)},
                      {at(c + 1), slots.cend()},
                      {word.begin(), word.end()},
                      {at(p + 1), at(c)}});
      return;
    }
  }
  for (std::size_t t = 1; t < slots.size(); ++t) {
    const char* word = is(slots[t], {"时", "时候", "的时候"}) ? "on"
                       : is(slots[t], {"后", "之后", "以后"}) ? "after"
                       : is(slots[t], {"前", "之前", "以前"}) ? "before"
                                                              : nullptr;
    if (word == nullptr) continue;
    const Slots event{fixed(slots[t].chinese, word)};
    slots = joined({{at(t + 1), slots.cend()}, {event.begin(), event.end()}, {at(0), at(t)}});
    return;
  }
}

// A place after the words of a thing where no 在 opened it: "模型数组中的模型类型" "model type in
// model array", "列表里查找" "find in list", "任务上的进度" "progress on task". Where a word
// before it already says where, or nothing follows it, the place word goes: "加入到队列中" "add to
// queue".
void placesAfterThings(const WordModel& model, Slots& slots) {
  const auto at = [&](std::size_t i) { return slots.cbegin() + static_cast<long>(i); };
  for (std::size_t t = 1; t < slots.size(); ++t) {
    if (!isLocative(slots[t]) || !namesThing(model, slots[t - 1])) continue;
    const bool followedByDe = t + 1 < slots.size() && is(slots[t + 1], {"的"});
    const std::size_t rest = followedByDe ? t + 2 : t + 1;
    // 上 and 下 after a verb are its direction ("点击下"), not a place.
    if (is(slots[t], {"上", "下"}) && slots[t - 1].verb) continue;
    if (rest >= slots.size() || placeSaid(slots, t)) {
      slots[t] = fixed(slots[t].chinese, "");
      continue;
    }
    std::size_t thing = t - 1;
    while (thing > 0 && namesThing(model, slots[thing - 1])) --thing;
    const bool on = isOnTop(slots[t]);
    const Slots word{fixed(slots[t].chinese, on ? "on" : "in")};
    slots = joined({{at(0), at(thing)},
                    {at(rest), slots.cend()},
                    {word.begin(), word.end()},
                    {at(thing), at(t)}});
    return;
  }
}

// --- Choice -----------------------------------------------------------------------------------

struct Step {
  double score = -std::numeric_limits<double>::infinity();
  std::string_view last;
  std::size_t back = 0;
};

// The choice of each slot that makes the likeliest identifier, less the senses' costs.
std::vector<std::size_t> choose(const WordModel& model, const Slots& slots) {
  std::vector<std::size_t> chosen(slots.size(), 0);
  const bool choosing =
      !model.empty() &&
      std::any_of(slots.begin(), slots.end(), [](const Slot& s) { return s.choices.size() > 1; });
  if (!choosing) return chosen;
  std::vector<std::vector<Step>> steps(slots.size());
  std::vector<Step> start{{0.0, index::kStartWord, 0}};
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const std::vector<Step>& before = i == 0 ? start : steps[i - 1];
    for (const Choice& choice : slots[i].choices) {
      Step best;
      for (std::size_t b = 0; b < before.size(); ++b) {
        std::string_view last = before[b].last;
        const double score =
            before[b].score - choice.cost + model.phrase(before[b].last, choice.english, last);
        if (score > best.score) best = {score, last, b};
      }
      steps[i].push_back(best);
    }
  }
  std::size_t c = 0;
  for (std::size_t k = 1; k < steps.back().size(); ++k) {
    if (steps.back()[k].score > steps.back()[c].score) c = k;
  }
  for (std::size_t i = slots.size(); i-- > 0;) {
    chosen[i] = c;
    c = steps[i][c].back;
  }
  return chosen;
}

}  // namespace

NamedRun NameWords(const MappedIndex& index, const WordModel& model,
                   const std::vector<NamingWord>& words) {
  NamedRun named;
  Slots slots = wordSlots(index, words, named.complete);
  if (slots.size() <= kMaxNameWords) {
    dropFillers(slots);
    derivations(model, slots);
    voiceAndAspect(model, slots);
    prepositions(model, slots);
    placeAndTime(slots);
    placesAfterThings(model, slots);
  }
  const std::vector<std::size_t> chosen = choose(model, slots);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const std::string& english = slots[i].choices[chosen[i]].english;
    if (english.empty()) continue;
    if (!named.text.empty()) named.text += ' ';
    named.text += english;
  }
  return named;
}

}  // namespace quillmere
