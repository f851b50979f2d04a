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
          "成员\tmember\n",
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
  };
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
