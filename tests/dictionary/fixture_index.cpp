// SPDX-License-Identifier: MIT
#include "fixture_index.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace quillmere::test {

IndexSources FixtureSources() {
  return {
      .cedict = R"(# CC-CEDICT
# fixture
獲取 获取 [huo4 qu3] /to obtain; to get/
用戶 用户 [yong4 hu4] /user; consumer/
用戶名 用户名 [yong4 hu4 ming2] /username; user ID/
名稱 名称 [ming2 cheng1] /name (of a thing); designation/
名 名 [ming2] /name/classifier for people/
研究 研究 [yan2 jiu1] /research; a study/to research/
研究生 研究生 [yan2 jiu1 sheng1] /graduate student/
生命 生命 [sheng1 ming4] /life (as the characteristic of living beings); living being/
命 命 [ming4] /life/fate/
生 生 [sheng1] /to be born/to give birth/
隊列 队列 [dui4 lie4] /formation (of troops)/alignment/(computing) queue/
列表 列表 [lie4 biao3] /list/
當前 当前 [dang1 qian2] /current; today's/
載入 载入 [zai4 ru4] /to load (data)/
加載 加载 [jia1 zai4] /to load (data, a program etc); to mount/
保存 保存 [bao3 cun2] /to conserve; to preserve; to keep; to save/
複製 复制 [fu4 zhi4] /to duplicate; to make a copy of; to copy/
停止 停止 [ting2 zhi3] /to stop; to halt; to cease/
盒子 盒子 [he2 zi5] /box; case/
盒 盒 [he2] /small box/case/
查詢 查询 [cha2 xun2] /to check/to inquire/inquiry/query/
喆 喆 [zhe2] /variant of 哲[zhe2]/
丞相 丞相 [cheng2 xiang4] /chancellor/
周 周 [Zhou1] /surname Zhou/
周 周 [zhou1] /week; weekly/circumference/
拜拜 拜拜 [bai2 bai2] /(loanword) bye-bye/(coll.) to end a relationship/
連接 连接 [lian2 jie1] /to link; to join; to connect/link; connection/
關閉 关闭 [guan1 bi4] /to close; to shut/
數據庫 数据库 [shu4 ju4 ku4] /database/
是否 是否 [shi4 fou3] /whether (or not); if; is or isn't/
群 群 [qun2] /group; crowd/
組 组 [zu3] /to form; to organize/group/
組成 组成 [zu3 cheng2] /to form; to make up/
員 员 [yuan2] /(bound form) member/
成員 成员 [cheng2 yuan2] /member/
群組 群组 [qun2 zu3] /group/cohort/
視頻 视频 [shi4 pin2] /video/
視頻會議 视频会议 [shi4 pin2 hui4 yi4] /videoconference/
會話 会话 [hui4 hua4] /session/conversation/
話 话 [hua4] /dialect/language; spoken words/
主鍵 主键 [zhu3 jian4] /primary key/
鍵值 键值 [jian4 zhi2] /key value/
主 主 [zhu3] /main/owner; master/
值 值 [zhi2] /value/(to be) worth/
應用程序接口 应用程序接口 [ying4 yong4 cheng2 xu4 jie1 kou3] /application programming interface/
)",
      .glossary =
          "# fixture glossary\n"
          "用户名\tuser name\n"
          "名称\tname\n"
          "查询\tquery\n"
          "获取\tget\n"
          "当前\tcurrent\n"
          "保存\tsave\n"
          "的\t-\tzh\n"
          "-\tthe\ten\n"
          "用户\tUser\n"
          "用户\tconsumer\ten\n"
          "不存在\tdoes not exist\n"
          "这行缺少英文\n"
          "连接\tconnect\n"
          "连接\tconnection\tnoun\n"
          "是否\tis\n"
          "群组\tgroup\n"
          "成员\tmember\n"
          "HTML\thtml\ten\n",
      .frequencies =
          "研究 12000 vn\n"
          "研究生 300 n\n"
          "生命 9000 n\n"
          "命 1500 n\n"
          "生 8000 v\n"
          "用户 7000 n\n"
          "用户名 30 n\n"
          "获取 800 v\n"
          "列表 480 n\n"
          "载入 40 v\n"
          "加载 300 v\n"
          "存在 9000 v\n"
          "不 300000 d\n"
          "周 5000 n\n"
          "群 8891 n\n"
          "组 4621 zg\n"
          "组成 20572 v\n"
          "员 5970 zg\n"
          "成员 4686 n\n"
          "群组 3 n\n"
          "视频 5000 n\n"
          "视频会议 3000 n\n"
          "会话 200 n\n"
          "话 50000 n\n"
          "的 3000000 uj\n"
          "其他 20000000 r\n",
      .learnedChinese = {},
      .learnedEnglish = {},
      .wordCounts = {},
  };
}

IndexSources LearnedFixtureSources() {
  IndexSources sources = FixtureSources();
  sources.cedict += R"(啟用 启用 [qi3 yong4] /to start using/to enable/
播放 播放 [bo1 fang4] /to broadcast/to play/
玩家 玩家 [wan2 jia1] /player/
分數 分数 [fen1 shu4] /fraction/score/
優化 优化 [you1 hua4] /to optimize/
器 器 [qi4] /device/tool/
發佈 发布 [fa1 bu4] /to release/to publish/
者 者 [zhe3] /one who/
刪除 删除 [shan1 chu2] /to delete/
被 被 [bei4] /quilt/by/
文件 文件 [wen2 jian4] /document/file/
登錄 登录 [deng1 lu4] /to register/to log in/
時 时 [shi2] /o'clock/time/
後 后 [hou4] /back/behind/
按 按 [an4] /to press/according to/
時間 时间 [shi2 jian1] /time/
排序 排序 [pai2 xu4] /to sort/
將 将 [jiang1] /will/shall/
轉換 转换 [zhuan3 huan4] /to change/to convert/
為 为 [wei2] /as/to act as/
字符串 字符串 [zi4 fu2 chuan4] /string/
數字 数字 [shu4 zi4] /numeral/digit/number/
在 在 [zai4] /(located) at/in/
中 中 [zhong1] /within/among/
查找 查找 [cha2 zhao3] /to search for/to look up/
可 可 [ke3] /can/may/
編輯 编辑 [bian1 ji2] /to edit/editor/
正在 正在 [zheng4 zai4] /in the process of/
要 要 [yao4] /to want/
方法 方法 [fang1 fa3] /method/
免費 免费 [mian3 fei4] /free (of charge)/
釋放 释放 [shi4 fang4] /to release/to set free/
按鈕 按钮 [an4 niu3] /button/
白 白 [bai2] /white/
名單 名单 [ming2 dan1] /list of names/
根據 根据 [gen1 ju4] /according to/basis/
判斷 判断 [pan4 duan4] /to judge/to determine/
進行 进行 [jin4 xing2] /to advance/to conduct/
檢查 检查 [jian3 cha2] /to inspect/to check/
密碼 密码 [mi4 ma3] /password/
下載 下载 [xia4 zai3] /to download/
向 向 [xiang4] /towards/to/
左 左 [zuo3] /left/
旋轉 旋转 [xuan2 zhuan3] /to rotate/
發送 发送 [fa1 song4] /to send/
上 上 [shang4] /on top/up/
讀取 读取 [du2 qu3] /to read/
行 行 [hang2] /row/line/
第 第 [di4] /(prefix indicating ordinal number)/order/but/
空 空 [kong1] /empty/
審判 审判 [shen3 pan4] /a trial/to try/
從 从 [cong2] /from/
到 到 [dao4] /to (a place)/until/
已 已 [yi3] /already/
叉 叉 [cha1] /fork/x/
字 字 [zi4] /letter/symbol/
全 全 [quan2] /all/whole/
未 未 [wei4] /not yet/
回調 回调 [hui2 diao4] /callback/
白字 白字 [bai2 zi4] /wrongly written or mispronounced character/
)";
  // The word list tags verbs, which the naming grammar asks after.
  sources.frequencies += "删除 5000 v\n发送 3000 v\n玩家 2000 n\n";
  // Two glossary lines for "player": the comments' usage chooses between them.
  sources.glossary += "播放器\tplayer\n玩家\tplayer\n到\tto\tzh\n";
  sources.learnedChinese =
      "玩家\tplayer\t8\t10\n"
      "启用\tenable\t6\t10\n"
      "启用\tenabled\t4\t10\n"
      "登录\tlogin\t9\t10\n"
      // A handler's name is no sense of the word.
      "登录\ton login\t5\t10\n"
      "查找\tfind\t6\t8\n"
      "播放\tplay\t5\t6\n"
      "文件\tfile\t9\t10\n"
      "发布\tpublish\t5\t8\n"
      "转换\tconvert\t5\t6\n"
      "数字\tnumber\t5\t6\n"
      "检查\tcheck\t5\t6\n"
      // A word that holds its 为, which comments mostly leave to mean "to".
      "转换为\tto\t6\t10\n"
      "转换为\tconvert\t4\t10\n"
      "转换\tto\t7\t10\n"
      "转换\tconvert\t3\t10\n"
      "可读\tread\t4\t5\n"
      // A word that identifiers leave out.
      "进行\t\t45\t50\n"
      "进行\tdo\t5\t50\n"
      // Seen too seldom to overrule CC-CEDICT.
      "删除\tremove\t1\t2\n"
      // The glossary says otherwise and stays first.
      "查询\tcheck\t9\t10\n"
      // A sense that only leaves out a word of the glossary's is none.
      "用户名\tname\t9\t10\n"
      // A phrase that code names with a word of its own becomes a word.
      "白名单\twhitelist\t5\t6\n"
      // One that says no more than its words does not, nor one whose identifiers left a word out.
      "玩家分数\tplayer score\t4\t5\n"
      "玩家登录\tlogin\t5\t6\n"
      "分数\tscore\t5\t6\n"
      // A word glued to the place word before it is none: the grammar reads the place.
      "中读取\tread\t5\t6\n"
      // A single character needs more evidence than a word.
      "时\ttime\t3\t5\n"
      "malformed line\n";
  sources.learnedEnglish =
      "player\t玩家\t8\t10\n"
      "free\t释放\t6\t8\n"
      "btn\t按钮\t5\t5\n"
      "by\t按\t5\t9\n"
      "find\t查找\t6\t8\n"
      "login\t登录\t9\t10\n"
      "score\t分数\t5\t6\n"
      "loot\t战利品\t1\t1\n"
      // Comments never write CC-CEDICT's 审判 for "try": a smaller share of them is enough.
      "try\t尝试\t7\t25\n"
      "try\t试\t5\t25\n"
      // Unless what they write is a phrase's: "white" is half of "white list".
      "white\t白名单\t7\t25\n"
      "white list\t白名单\t6\t8\n";
  sources.wordCounts =
      "^\t1000\n"
      "is\t300\nis enabled\t60\nis enable\t1\nenabled\t80\nenable\t50\n^ enable\t40\n"
      "is playing\t10\nplaying\t20\nplay\t40\n^ play\t30\n"
      "optimizer\t30\npublisher\t12\neditable\t10\nreadable\t9\n"
      "get\t400\n^ get\t380\nget $\t1\n"
      "sort\t50\n^ sort\t40\nsort $\t3\n"
      "convert\t30\n^ convert\t28\n"
      "find\t60\n^ find\t55\n"
      "user\t300\n^ user\t110\nuser $\t150\n"
      "deleted\t20\ndeleted file\t5\ndelete\t80\n^ delete\t70\ndelete file\t10\n"
      "file\t200\nlogin\t50\n^ login\t20\nlogin $\t20\n"
      "rotate\t20\n^ rotate\t15\nsend\t40\n^ send\t35\nsending\t8\nread\t90\n^ read\t70\n";
  return sources;
}

TemporaryFile::TemporaryFile(const std::string& name) {
  const char* directory = std::getenv("TMPDIR");
  path_ = std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") +
          "/quillmere-" + std::to_string(::getpid()) + "-" + name;
}

TemporaryFile::~TemporaryFile() { std::remove(path_.c_str()); }

void TemporaryFile::write(const std::string& bytes) const {
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace quillmere::test
